/*
 * Turns the till's stored settings into a plain value and back. read() passes a fresh Settings
 * through from(), which drops scale flags that do not fit the lengths; write() takes another fresh
 * Settings, lets store() put the fields into it and saves it. The scale lengths travel as one
 * comma-separated text, which parseLengths() and lengthsText() convert.
 */
#include "documents/sales/TillSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

bool TillSettings::parseLengths(const QString &text, ScaleLayout *layout) {
    const QStringList parts = text.split(u',');
    // Exactly three numbers, with spaces around them allowed: "2, 5,5" passes, "2,5" stops here
    // and "2,,5" fails at toInt().
    if (parts.size() != 3)
        return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // The lengths are tried on a copy, so *layout keeps its old values unless the whole layout is
    // valid. from() relies on this: a bad stored text leaves the default lengths in place.
    ScaleLayout probe = *layout;
    probe.flagLength = n[0];
    probe.codeLength = n[1];
    probe.valueLength = n[2];
    if (!probe.isValid())
        return false;
    *layout = probe;
    return true;
}

QString TillSettings::lengthsText(const ScaleLayout &layout) {
    return u"%1,%2,%3"_s.arg(layout.flagLength).arg(layout.codeLength).arg(layout.valueLength);
}

QString TillSettings::layoutFile(ReceiptWidth width) {
    switch (width) {
        case ReceiptWidth::Mm58:
            return u"xpjlt58.piv"_s;
        case ReceiptWidth::Mm80:
            return u"xpjlt80.piv"_s;
        case ReceiptWidth::Layout:
            break;
    }
    // Layout ends here, as would a value outside the enumeration.
    return u"xpjlt.piv"_s;
}

TillSettings TillSettings::read() {
    return from(Settings());
}

TillSettings TillSettings::from(const Settings &settings) {
    TillSettings s;
    s.port = settings.receiptPort();
    s.quantityPrefix = settings.quantityPrefix();
    s.mergeRepeats = settings.mergeRepeatedScans();
    s.quantityKey = settings.quantityKey();
    s.scaleLabels = settings.scaleLabels();
    // An empty parse result keeps the default flags.
    if (const QStringList flags = ScaleLayout::parseFlags(settings.scaleFlags()); !flags.isEmpty())
        s.scale.flags = flags;
    parseLengths(settings.scaleLengths(), &s.scale);
    // A flag of another length than the layout's never matches; keep those that fit.
    QStringList fitting;
    // This has to follow parseLengths(), since the flag length may just have changed: with lengths
    // 2,5,5 the flags 20 and 211 leave only 20. The list can end up empty.
    for (const QString &f : std::as_const(s.scale.flags))
        if (f.size() == s.scale.flagLength)
            fitting << f;
    s.scale.flags = fitting;
    s.scale.value =
        settings.scaleLabelsHoldPrice() ? ScaleLayout::Value::Price : ScaleLayout::Value::Weight;
    s.askWalkInDebt = settings.askWalkInDebt();
    s.drawer = settings.cashDrawer();
    s.receiptOnApproval = settings.receiptOnApproval();
    s.receiptWidth = settings.receiptWidth();
    s.initAndCut = settings.receiptInitAndCut();
    s.bigDisplay = settings.bigFigures();
    s.heldSales = settings.heldSalesOn();
    s.offlineSelling = settings.offlineSelling();
    s.offlineSeries = settings.offlineSeries();
    s.refreshMinutes = settings.offlineRefreshMinutes();
    return s;
}

bool TillSettings::write(QString *error) const {
    Settings settings;
    store(settings);
    return settings.save(error);
}

void TillSettings::store(Settings &settings) const {
    settings.setReceiptPort(port);
    settings.setQuantityPrefix(quantityPrefix);
    settings.setMergeRepeatedScans(mergeRepeats);
    settings.setQuantityKey(quantityKey);
    settings.setScaleLabels(scaleLabels);
    settings.setScaleFlags(ScaleLayout::flagsText(scale.flags));
    settings.setScaleLengths(lengthsText(scale));
    settings.setScaleLabelsHoldPrice(scale.value == ScaleLayout::Value::Price);
    settings.setAskWalkInDebt(askWalkInDebt);
    settings.setCashDrawer(drawer);
    settings.setReceiptOnApproval(receiptOnApproval);
    settings.setReceiptWidth(receiptWidth);
    settings.setReceiptInitAndCut(initAndCut);
    settings.setBigFigures(bigDisplay);
    settings.setHeldSalesOn(heldSales);
    // The offline keys are written once they differ from what the file says, so a file of an
    // earlier version keeps its keys as they were.
    if (settings.offlineSelling() != offlineSelling)
        settings.setOfflineSelling(offlineSelling);
    // Compared without surrounding spaces, so that spaces alone do not count as a change.
    if (settings.offlineSeries() != offlineSeries.trimmed())
        settings.setOfflineSeries(offlineSeries);
    if (settings.offlineRefreshMinutes() != refreshMinutes)
        settings.setOfflineRefreshMinutes(refreshMinutes);
}

}  // namespace qimora
