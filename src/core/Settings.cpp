#include "core/Settings.h"

#include "core/Log.h"
#include "core/ProgramFolder.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
const QString dl = u"dl"_s;
const QString dbdz = u"dbdz"_s;
const QString xsd = u"xsd"_s;
const QString dc = u"dc"_s;
const QString kc = u"kc"_s;
const QString sy = u"sy"_s;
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

void Settings::setReceiptPort(const QString &port) {
    m_file.setValue(xsd, u"port"_s, port.trimmed().isEmpty() ? u"LPT1"_s : port.trimmed());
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

bool Settings::quantityPrefix() const {
    return m_file.flag(sy, u"slcm"_s, true);
}

void Settings::setQuantityPrefix(bool on) {
    m_file.setFlag(sy, u"slcm"_s, on);
}

bool Settings::mergeRepeatedScans() const {
    return m_file.flag(sy, u"hbsm"_s, false);
}

void Settings::setMergeRepeatedScans(bool on) {
    m_file.setFlag(sy, u"hbsm"_s, on);
}

QString Settings::quantityKey() const {
    const QString key = m_file.value(sy, u"sljian"_s).trimmed();
    return key.isEmpty() ? u"F4"_s : key;
}

void Settings::setQuantityKey(const QString &key) {
    m_file.setValue(sy, u"sljian"_s, key);
}

bool Settings::scaleLabels() const {
    return m_file.flag(sy, u"cztm"_s, true);
}

void Settings::setScaleLabels(bool on) {
    m_file.setFlag(sy, u"cztm"_s, on);
}

QString Settings::scaleFlags() const {
    return m_file.value(sy, u"czbz"_s, u"20-29"_s);
}

void Settings::setScaleFlags(const QString &flags) {
    m_file.setValue(sy, u"czbz"_s, flags);
}

QString Settings::scaleLengths() const {
    return m_file.value(sy, u"czcd"_s, u"2,5,5"_s);
}

void Settings::setScaleLengths(const QString &lengths) {
    m_file.setValue(sy, u"czcd"_s, lengths);
}

bool Settings::scaleLabelsHoldPrice() const {
    return m_file.value(sy, u"czlx"_s).trimmed() == u"je"_s;
}

void Settings::setScaleLabelsHoldPrice(bool price) {
    m_file.setValue(sy, u"czlx"_s, price ? u"je"_s : u"zl"_s);
}

bool Settings::askWalkInDebt() const {
    return m_file.flag(sy, u"qkxw"_s, true);
}

void Settings::setAskWalkInDebt(bool on) {
    m_file.setFlag(sy, u"qkxw"_s, on);
}

bool Settings::cashDrawer() const {
    return m_file.flag(sy, u"qx"_s, false);
}

void Settings::setCashDrawer(bool on) {
    m_file.setFlag(sy, u"qx"_s, on);
}

Settings::ReceiptWidth Settings::receiptWidth() const {
    const QString width = m_file.value(sy, u"xpkd"_s).trimmed();
    return width == u"58"_s   ? ReceiptWidth::Mm58
           : width == u"80"_s ? ReceiptWidth::Mm80
                              : ReceiptWidth::Layout;
}

void Settings::setReceiptWidth(ReceiptWidth width) {
    m_file.setValue(sy, u"xpkd"_s,
                    width == ReceiptWidth::Mm58   ? u"58"_s
                    : width == ReceiptWidth::Mm80 ? u"80"_s
                                                  : QString());
}

bool Settings::receiptInitAndCut() const {
    return m_file.flag(sy, u"qdqd"_s, false);
}

void Settings::setReceiptInitAndCut(bool on) {
    m_file.setFlag(sy, u"qdqd"_s, on);
}

bool Settings::bigFigures() const {
    return m_file.flag(sy, u"dxs"_s, true);
}

void Settings::setBigFigures(bool on) {
    m_file.setFlag(sy, u"dxs"_s, on);
}

bool Settings::heldSalesOn() const {
    return m_file.flag(sy, u"gdqd"_s, true);
}

void Settings::setHeldSalesOn(bool on) {
    m_file.setFlag(sy, u"gdqd"_s, on);
}

bool Settings::offlineSelling() const {
    return m_file.flag(sy, u"lxxs"_s, true);
}

void Settings::setOfflineSelling(bool on) {
    m_file.setFlag(sy, u"lxxs"_s, on);
}

QString Settings::offlineSeries() const {
    return m_file.value(sy, u"lxxl"_s).trimmed();
}

void Settings::setOfflineSeries(const QString &series) {
    m_file.setValue(sy, u"lxxl"_s, series.trimmed());
}

int Settings::offlineRefreshMinutes() const {
    const int minutes = m_file.intValue(sy, u"lxsx"_s, 5);
    return minutes >= 1 && minutes <= 1440 ? minutes : 5;
}

void Settings::setOfflineRefreshMinutes(int minutes) {
    m_file.setValue(sy, u"lxsx"_s, QString::number(std::clamp(minutes, 1, 1440)));
}

QList<Settings::HeldEntry> Settings::heldSales() const {
    QList<HeldEntry> out;
    for (const QString &entry : m_file.value(sy, u"gdlb"_s).split(u';', Qt::SkipEmptyParts)) {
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
    m_file.setValue(sy, u"gdlb"_s, parts.join(u';'));
}

}  // namespace qimora
