#include "core/Log.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Q_LOGGING_CATEGORY(lcQimora, "qimora")
Q_LOGGING_CATEGORY(lcDb, "qimora.db")
Q_LOGGING_CATEGORY(lcPrint, "qimora.print")
Q_LOGGING_CATEGORY(lcSettings, "qimora.settings")

QString Log::withoutSecrets(const QString &text) {
    // scheme://user:secret@host -> scheme://user:***@host; also password=... in a query part.
    static const QRegularExpression userInfo(
        u"(\\b[a-zA-Z][a-zA-Z0-9+.-]*://[^:/@\\s]*:)[^@\\s]*@"_s);
    static const QRegularExpression keyword(u"(\\bpassword=)[^&;\\s]*"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(userInfo, u"\\1***@"_s);
    out.replace(keyword, u"\\1***"_s);
    return out;
}

}  // namespace qimora
