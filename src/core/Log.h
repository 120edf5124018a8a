#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qimora {

// The program's logging categories. Every failure a catch handles is logged through one of them
// before it is shown (or deliberately passed over), so nothing fails unseen:
//   lcQimora   "qimora"           start-up, windows, anything without a category of its own
//   lcDb       "qimora.db"        statements, transactions, connections, account sets
//   lcPrint    "qimora.print"     templates, previews, printers, exports
//   lcSettings "qimora.settings"  Default.ini and Install.ini
// QT_LOGGING_RULES="qimora.*.debug=true" turns the debug output on.
Q_DECLARE_LOGGING_CATEGORY(lcQimora)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace Log {
// The text with the password of every "scheme://user:password@" address replaced by "***", so
// a connection address in an engine's message never reaches a log in the clear.
QString withoutSecrets(const QString &text);
}  // namespace Log

}  // namespace qimora
