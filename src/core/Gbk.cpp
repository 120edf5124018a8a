/*
 * Converts between UTF-16 and GBK through an ICU converter that a thread opens on first use and
 * keeps. Each direction resets its half of the converter, sizes the output for the longest
 * possible result, and returns an empty one when the conversion fails. The checks for encodability
 * and width run encode() itself, so they agree with what it leaves out.
 */
#include "core/Gbk.h"

#include <unicode/ucnv.h>

#include <memory>

namespace qimora::Gbk {

namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per thread; ICU converters keep state and are not thread-safe.
UConverter *converter() {
    thread_local Converter conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open("windows-936-2000", &status));
        if (U_FAILURE(status)) {
            // ICU functions return at once when the status passed in already holds a failure, so
            // it is cleared before the second name is tried.
            status = U_ZERO_ERROR;
            c.reset(ucnv_open("GBK", &status));
        }
        if (c) {
            // Unencodable characters are skipped, not replaced by '?' or a substitution byte.
            status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr,
                                  &status);
        }
        return c;
    }();
    return conv.get();
}

}  // namespace

QByteArray encode(const QString &text) {
    if (text.isEmpty())
        return {};
    UConverter *conv = converter();
    if (!conv)
        return text.toLatin1();
    ucnv_resetFromUnicode(conv);
    // A UTF-16 unit takes at most two bytes in GBK; the spare bytes leave room for the terminator.
    QByteArray out(int(text.size()) * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar *>(text.utf16()),
                                      int32_t(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.truncate(n);
    return out;
}

QString decode(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    UConverter *conv = converter();
    if (!conv)
        return QString::fromLatin1(bytes);
    ucnv_resetToUnicode(conv);
    QString out(int(bytes.size()) + 4, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.truncate(n);
    return out;
}

bool encodable(char32_t c) {
    // A character above U+FFFF becomes a surrogate pair here. encode() skips what GBK lacks, so no
    // bytes means not encodable.
    const QString s = QString::fromUcs4(&c, 1);
    return !encode(s).isEmpty();
}

int width(const QString &text) {
    return int(encode(text).size());
}

}  // namespace qimora::Gbk
