#include "core/Settings.h"

#include "core/Log.h"
#include "core/ProgramFolder.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace K = DefaultIni;

namespace {
const QString kHeldTime = u"yyyy-MM-dd hh:mm:ss"_s;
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

bool Settings::value(const Setting<bool> &s) const {
    return m_file.flag(s.section.toString(), s.key.toString(), s.fallback);
}

int Settings::value(const Setting<int> &s) const {
    return m_file.intValue(s.section.toString(), s.key.toString(), s.fallback);
}

QString Settings::value(const Setting<QStringView> &s) const {
    return m_file.value(s.section.toString(), s.key.toString(), s.fallback.toString());
}

QString Settings::trimmed(const Setting<QStringView> &s) const {
    return m_file.value(s.section.toString(), s.key.toString()).trimmed();
}

QString Settings::trimmedOrDefault(const Setting<QStringView> &s) const {
    const QString text = trimmed(s);
    return text.isEmpty() ? s.fallback.toString() : text;
}

void Settings::setValue(const Setting<bool> &s, bool on) {
    m_file.setFlag(s.section.toString(), s.key.toString(), on);
}

void Settings::setValue(const Setting<int> &s, int number) {
    m_file.setValue(s.section.toString(), s.key.toString(), QString::number(number));
}

void Settings::setValue(const Setting<QStringView> &s, const QString &text) {
    m_file.setValue(s.section.toString(), s.key.toString(), text);
}

QString Settings::loginName() const {
    return value(K::loginName);
}

void Settings::setLoginName(const QString &name) {
    setValue(K::loginName, name);
}

bool Settings::hasStoredPassword() const {
    return m_file.contains(K::storedPassword.section.toString(), K::storedPassword.key.toString());
}

QString Settings::storedPassword() const {
    return value(K::storedPassword);
}

void Settings::setStoredPassword(const QString &sealed) {
    setValue(K::storedPassword, sealed);
}

bool Settings::rememberPassword() const {
    return value(K::rememberPassword);
}

void Settings::setRememberPassword(bool on) {
    setValue(K::rememberPassword, on);
}

bool Settings::birthdayReminder() const {
    return value(K::birthdayReminder);
}

void Settings::setBirthdayReminder(bool on) {
    setValue(K::birthdayReminder, on);
}

int Settings::signInCount() const {
    return value(K::signInCount);
}

void Settings::setSignInCount(int count) {
    setValue(K::signInCount, count);
}

bool Settings::useNamedDatabase() const {
    return value(K::useNamedDatabase);
}

QString Settings::namedDatabase() const {
    return value(K::namedDatabase);
}

bool Settings::printWithoutPreview() const {
    return value(K::printWithoutPreview);
}

void Settings::setPrintWithoutPreview(bool on) {
    setValue(K::printWithoutPreview, on);
}

bool Settings::printAfterPayment() const {
    return value(K::printAfterPayment);
}

void Settings::setPrintAfterPayment(bool on) {
    setValue(K::printAfterPayment, on);
}

bool Settings::printReceiptFormat() const {
    return value(K::printReceiptFormat);
}

void Settings::setPrintReceiptFormat(bool on) {
    setValue(K::printReceiptFormat, on);
}

QString Settings::receiptPort() const {
    return trimmedOrDefault(K::receiptPort);
}

void Settings::setReceiptPort(const QString &port) {
    setValue(K::receiptPort,
             port.trimmed().isEmpty() ? K::receiptPort.fallback.toString() : port.trimmed());
}

QString Settings::transferFolder() const {
    const QString folder = trimmed(K::transferFolder);
    return folder.isEmpty() ? ProgramFolder::file(K::transferFolder.fallback.toString()) : folder;
}

void Settings::setTransferFolder(const QString &folder) {
    setValue(K::transferFolder, folder);
}

int Settings::exitBackupDays() const {
    return qMax(1, value(K::exitBackupDays));
}

bool Settings::reorderReminder() const {
    return value(K::reorderReminder);
}

void Settings::setReorderReminder(bool on) {
    setValue(K::reorderReminder, on);
}

QDate Settings::reorderReminderDay() const {
    return QDate::fromString(value(K::reorderReminderDay), Qt::ISODate);
}

void Settings::setReorderReminderDay(const QDate &day) {
    setValue(K::reorderReminderDay, day.toString(Qt::ISODate));
}

bool Settings::quantityPrefix() const {
    return value(K::quantityPrefix);
}

void Settings::setQuantityPrefix(bool on) {
    setValue(K::quantityPrefix, on);
}

bool Settings::mergeRepeatedScans() const {
    return value(K::mergeRepeatedScans);
}

void Settings::setMergeRepeatedScans(bool on) {
    setValue(K::mergeRepeatedScans, on);
}

QString Settings::quantityKey() const {
    return trimmedOrDefault(K::quantityKey);
}

void Settings::setQuantityKey(const QString &key) {
    setValue(K::quantityKey, key);
}

bool Settings::scaleLabels() const {
    return value(K::scaleLabels);
}

void Settings::setScaleLabels(bool on) {
    setValue(K::scaleLabels, on);
}

QString Settings::scaleFlags() const {
    return value(K::scaleFlags);
}

void Settings::setScaleFlags(const QString &flags) {
    setValue(K::scaleFlags, flags);
}

QString Settings::scaleLengths() const {
    return value(K::scaleLengths);
}

void Settings::setScaleLengths(const QString &lengths) {
    setValue(K::scaleLengths, lengths);
}

bool Settings::scaleLabelsHoldPrice() const {
    return value(K::scaleValue).trimmed() == u"je"_s;
}

void Settings::setScaleLabelsHoldPrice(bool price) {
    setValue(K::scaleValue, price ? u"je"_s : u"zl"_s);
}

bool Settings::askWalkInDebt() const {
    return value(K::askWalkInDebt);
}

void Settings::setAskWalkInDebt(bool on) {
    setValue(K::askWalkInDebt, on);
}

bool Settings::cashDrawer() const {
    return value(K::cashDrawer);
}

void Settings::setCashDrawer(bool on) {
    setValue(K::cashDrawer, on);
}

bool Settings::receiptOnApproval() const {
    return value(K::receiptOnApproval);
}

void Settings::setReceiptOnApproval(bool on) {
    setValue(K::receiptOnApproval, on);
}

Settings::ReceiptWidth Settings::receiptWidth() const {
    const QString width = value(K::receiptWidth).trimmed();
    return width == u"58"_s   ? ReceiptWidth::Mm58
           : width == u"80"_s ? ReceiptWidth::Mm80
                              : ReceiptWidth::Layout;
}

void Settings::setReceiptWidth(ReceiptWidth width) {
    setValue(K::receiptWidth, width == ReceiptWidth::Mm58   ? u"58"_s
                              : width == ReceiptWidth::Mm80 ? u"80"_s
                                                            : QString());
}

bool Settings::receiptInitAndCut() const {
    return value(K::receiptInitAndCut);
}

void Settings::setReceiptInitAndCut(bool on) {
    setValue(K::receiptInitAndCut, on);
}

bool Settings::bigFigures() const {
    return value(K::bigFigures);
}

void Settings::setBigFigures(bool on) {
    setValue(K::bigFigures, on);
}

bool Settings::heldSalesOn() const {
    return value(K::heldSalesOn);
}

void Settings::setHeldSalesOn(bool on) {
    setValue(K::heldSalesOn, on);
}

bool Settings::offlineSelling() const {
    return value(K::offlineSelling);
}

void Settings::setOfflineSelling(bool on) {
    setValue(K::offlineSelling, on);
}

QString Settings::offlineSeries() const {
    return trimmed(K::offlineSeries);
}

void Settings::setOfflineSeries(const QString &series) {
    setValue(K::offlineSeries, series.trimmed());
}

int Settings::offlineRefreshMinutes() const {
    const int minutes = value(K::offlineRefreshMinutes);
    return minutes >= 1 && minutes <= 1440 ? minutes : K::offlineRefreshMinutes.fallback;
}

void Settings::setOfflineRefreshMinutes(int minutes) {
    setValue(K::offlineRefreshMinutes, std::clamp(minutes, 1, 1440));
}

QList<Settings::HeldEntry> Settings::heldSales() const {
    QList<HeldEntry> out;
    for (const QString &entry : value(K::heldSales).split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u'|');
        if (!parts.value(0).trimmed().isEmpty())
            out.append({parts.value(0).trimmed(),
                        QDateTime::fromString(parts.value(1).trimmed(), kHeldTime)});
    }
    return out;
}

void Settings::setHeldSales(const QList<HeldEntry> &entries) {
    QStringList parts;
    for (const auto &[id, when] : entries)
        parts << id + u'|' + when.toString(kHeldTime);
    setValue(K::heldSales, parts.join(u';'));
}

}  // namespace qimora
