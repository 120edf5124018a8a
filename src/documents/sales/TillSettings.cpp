#include "documents/sales/TillSettings.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
const QString kSection = u"sy"_s;
}

bool TillSettings::parseLengths(const QString &text, ScaleLayout *layout) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 3)
        return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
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
    return u"xpjlt.piv"_s;
}

TillSettings TillSettings::read() {
    const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    TillSettings s;
    const QString port = ini.value(u"xsd"_s, u"port"_s).trimmed();
    if (!port.isEmpty())
        s.port = port;
    s.quantityPrefix = ini.flag(kSection, u"slcm"_s, s.quantityPrefix);
    s.mergeRepeats = ini.flag(kSection, u"hbsm"_s, s.mergeRepeats);
    const QString key = ini.value(kSection, u"sljian"_s).trimmed();
    if (!key.isEmpty())
        s.quantityKey = key;
    s.scaleLabels = ini.flag(kSection, u"cztm"_s, s.scaleLabels);
    if (ini.contains(kSection, u"czbz"_s)) {
        const QStringList flags = ScaleLayout::parseFlags(ini.value(kSection, u"czbz"_s));
        if (!flags.isEmpty())
            s.scale.flags = flags;
    }
    parseLengths(ini.value(kSection, u"czcd"_s), &s.scale);
    // A flag of another length than the layout's never matches; keep those that fit.
    QStringList fitting;
    for (const QString &f : std::as_const(s.scale.flags))
        if (f.size() == s.scale.flagLength)
            fitting << f;
    s.scale.flags = fitting;
    s.scale.value = ini.value(kSection, u"czlx"_s).trimmed() == u"je"_s
                        ? ScaleLayout::Value::Price
                        : ScaleLayout::Value::Weight;
    s.askWalkInDebt = ini.flag(kSection, u"qkxw"_s, s.askWalkInDebt);
    s.drawer = ini.flag(kSection, u"qx"_s, s.drawer);
    const QString width = ini.value(kSection, u"xpkd"_s).trimmed();
    s.receiptWidth = width == u"58"_s   ? ReceiptWidth::Mm58
                     : width == u"80"_s ? ReceiptWidth::Mm80
                                        : ReceiptWidth::Layout;
    s.initAndCut = ini.flag(kSection, u"qdqd"_s, s.initAndCut);
    s.bigDisplay = ini.flag(kSection, u"dxs"_s, s.bigDisplay);
    s.heldSales = ini.flag(kSection, u"gdqd"_s, s.heldSales);
    return s;
}

bool TillSettings::write(QString *error) const {
    IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    ini.setValue(u"xsd"_s, u"port"_s, port.trimmed().isEmpty() ? u"LPT1"_s : port.trimmed());
    ini.setFlag(kSection, u"slcm"_s, quantityPrefix);
    ini.setFlag(kSection, u"hbsm"_s, mergeRepeats);
    ini.setValue(kSection, u"sljian"_s, quantityKey);
    ini.setFlag(kSection, u"cztm"_s, scaleLabels);
    ini.setValue(kSection, u"czbz"_s, ScaleLayout::flagsText(scale.flags));
    ini.setValue(kSection, u"czcd"_s, lengthsText(scale));
    ini.setValue(kSection, u"czlx"_s, scale.value == ScaleLayout::Value::Price ? u"je"_s : u"zl"_s);
    ini.setFlag(kSection, u"qkxw"_s, askWalkInDebt);
    ini.setFlag(kSection, u"qx"_s, drawer);
    ini.setValue(kSection, u"xpkd"_s,
                 receiptWidth == ReceiptWidth::Mm58   ? u"58"_s
                 : receiptWidth == ReceiptWidth::Mm80 ? u"80"_s
                                                      : QString());
    ini.setFlag(kSection, u"qdqd"_s, initAndCut);
    ini.setFlag(kSection, u"dxs"_s, bigDisplay);
    ini.setFlag(kSection, u"gdqd"_s, heldSales);
    return ini.save(error);
}

}  // namespace qimora
