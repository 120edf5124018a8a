#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace qimora {

// The sentence a full disk puts first in every message of a failure: it names the failure
// itself, so it replaces the general sentence ("保存失败！") instead of following it.
QString diskFullText();

// "读取失败！" followed by the engine's reason on its own line (or the full disk's sentence
// alone). Every failure the operator sees says in the shop's language what failed, first.
QString withReason(const QString &text, const QString &reason);

// What a step ended with. Whether it succeeded (ok) is separate from what the operator is told
// and how the box looks (message): a check that refuses is a failure shown as a plain message,
// a save that succeeded may say so or say nothing.
struct Outcome {
    enum class Message {
        None,     // nothing to show
        Success,  // "保存成功！" and the like: caption "提示", OK only, no icon
        Failure,  // checks and failures: caption "提示", information icon
        Plain     // a plain message: the application's title
    };
    bool ok = true;
    Message message = Message::None;
    QString text;
    // The engine's reason where the text must stay the shop's own sentence alone (a numbered
    // approval failure): logged, and shown by lists that keep failures (the refused offline
    // sales).
    QString detail;

    bool hasMessage() const { return message != Message::None; }
    static Outcome done() { return {}; }
    static Outcome success(const QString &text) { return {true, Message::Success, text}; }
    static Outcome failure(const QString &text) { return {false, Message::Failure, text}; }
    // A failure that says what failed and then the engine's reason.
    static Outcome failure(const QString &text, const QString &reason) {
        return failure(withReason(text, reason));
    }
    static Outcome plain(const QString &text, bool ok = false) {
        return {ok, Message::Plain, text};
    }
};

// A value, or the failure that says why there is none. Look-ups that may also find nothing
// return Result<std::optional<T>>: "not found" and "could not be read" never look alike.
template <typename T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}  // NOLINT: a value converts implicitly
    Result(Outcome failure) : m_failure(std::move(failure)) {  // NOLINT
        m_failure.ok = false;
        if (m_failure.message == Outcome::Message::None)
            m_failure.message = Outcome::Message::Failure;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // Why there is no value (ok() is false); an empty success when there is one.
    const Outcome &failure() const { return m_failure; }

private:
    std::optional<T> m_value;
    Outcome m_failure;
};

// A step that gives no value: success, or why it failed.
using Status = Result<std::monostate>;

}  // namespace qimora
