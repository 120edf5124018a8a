#include "core/Settings.h"

#include "core/Log.h"
#include "core/ProgramFolder.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
const QString dl = u"dl"_s;
const QString dbdz = u"dbdz"_s;
const QString xsd = u"xsd"_s;
const QString dc = u"dc"_s;
const QString kc = u"kc"_s;
}  // namespace

Settings::Settings() {
    QString error;
    if (!m_file.load(filePath(), &error))
        qCWarning(lcSettings) << "Default.ini not read, using the defaults:" << error;
}

Settings::Settings(IniFile file) : m_file(std::move(file)) {}

QString Settings::filePath() {
    return ProgramFolder::file(u"Default.ini"_s);
}

bool Settings::save(QString *error) const {
    QString reason;
    const bool ok =
        m_file.path().isEmpty() ? m_file.saveAs(filePath(), &reason) : m_file.save(&reason);
    if (!ok)
        qCWarning(lcSettings) << "Default.ini not written:" << reason;
    if (error)
        *error = reason;
    return ok;
}

QString Settings::loginName() const {
    return m_file.value(dl, u"user"_s, u"sa"_s);
}

void Settings::setLoginName(const QString &name) {
    m_file.setValue(dl, u"user"_s, name);
}

bool Settings::hasStoredPassword() const {
    return m_file.contains(dl, u"mm"_s);
}

QString Settings::storedPassword() const {
    return m_file.value(dl, u"mm"_s);
}

void Settings::setStoredPassword(const QString &sealed) {
    m_file.setValue(dl, u"mm"_s, sealed);
}

bool Settings::rememberPassword() const {
    return m_file.flag(dl, u"bcmm"_s, true);
}

void Settings::setRememberPassword(bool on) {
    m_file.setFlag(dl, u"bcmm"_s, on);
}

bool Settings::birthdayReminder() const {
    return m_file.flag(dl, u"srtx"_s, true);
}

void Settings::setBirthdayReminder(bool on) {
    m_file.setFlag(dl, u"srtx"_s, on);
}

int Settings::signInCount() const {
    return m_file.intValue(dl, u"cs"_s, 0);
}

void Settings::setSignInCount(int count) {
    m_file.setValue(dl, u"cs"_s, QString::number(count));
}

bool Settings::useNamedDatabase() const {
    return m_file.flag(dbdz, u"sfdz"_s, false);
}

QString Settings::namedDatabase() const {
    return m_file.value(dbdz, u"Tdbdz"_s, u"T"_s);
}

bool Settings::printWithoutPreview() const {
    return m_file.flag(xsd, u"yl"_s, true);
}

void Settings::setPrintWithoutPreview(bool on) {
    m_file.setFlag(xsd, u"yl"_s, on);
}

bool Settings::printAfterPayment() const {
    return m_file.flag(xsd, u"skdy"_s, true);
}

void Settings::setPrintAfterPayment(bool on) {
    m_file.setFlag(xsd, u"skdy"_s, on);
}

bool Settings::printReceiptFormat() const {
    return m_file.flag(xsd, u"gdxp"_s, true);
}

void Settings::setPrintReceiptFormat(bool on) {
    m_file.setFlag(xsd, u"gdxp"_s, on);
}

QString Settings::receiptPort() const {
    const QString port = m_file.value(xsd, u"port"_s).trimmed();
    return port.isEmpty() ? u"LPT1"_s : port;
}

QString Settings::transferFolder() const {
    const QString folder = m_file.value(dc, u"tlj"_s).trimmed();
    return folder.isEmpty() ? ProgramFolder::file(u"backup"_s) : folder;
}

void Settings::setTransferFolder(const QString &folder) {
    m_file.setValue(dc, u"tlj"_s, folder);
}

bool Settings::reorderReminder() const {
    return m_file.flag(kc, u"zdtx"_s, true);
}

void Settings::setReorderReminder(bool on) {
    m_file.setFlag(kc, u"zdtx"_s, on);
}

QDate Settings::reorderReminderDay() const {
    return QDate::fromString(m_file.value(kc, u"zdtxrq"_s), Qt::ISODate);
}

void Settings::setReorderReminderDay(const QDate &day) {
    m_file.setValue(kc, u"zdtxrq"_s, day.toString(Qt::ISODate));
}

}  // namespace qimora
