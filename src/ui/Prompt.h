#pragma once

#include <QMessageBox>
#include <QString>

namespace qimora {

// One message or question as shown to the operator.
struct PromptRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows the request and returns the button chosen. Tests install a scripted one.
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual QMessageBox::StandardButton show(const PromptRequest &request) = 0;
};

// Every message box of the program goes through here: a modal QMessageBox whose window title is
// the caption and whose text is the message.
class Prompt {
public:
    static QString defaultCaption();  // "提示"
    // The application's title.
    static QString appTitle();
    static void setAppTitle(const QString &title);

    static void info(const QString &text, const QString &caption = defaultCaption());
    static void warning(const QString &text, const QString &caption = defaultCaption());
    static void error(const QString &text, const QString &caption = defaultCaption());
    // A plain message (a success): the caption of the others, no icon.
    static void plain(const QString &text);
    // A question; returns the button chosen.
    static QMessageBox::StandardButton ask(
        const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        const QString &caption = defaultCaption(),
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static bool yes(const QString &text, const QString &caption = defaultCaption()) {
        return ask(text, QMessageBox::Yes | QMessageBox::No, caption) == QMessageBox::Yes;
    }

    static QMessageBox::StandardButton show(const PromptRequest &request);
    // Gives the box the request's default button, Chinese button texts and a width that shows
    // the whole caption.
    static void prepare(QMessageBox &box, const PromptRequest &request);

    // nullptr restores the real message boxes.
    static void setHandler(PromptHandler *handler);
};

}  // namespace qimora
