#include "core/ReceiptTemplate.h"

#include "core/Gbk.h"
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// A damaged layout with an absurd Count must not run away.
constexpr int kMaxLines = 1000;

QStringList readSection(const IniFile &ini, const QString &section, const QString &prefix) {
    QStringList lines;
    const int count = std::clamp(ini.intValue(section, u"Count"_s, 0), 0, kMaxLines);
    for (int i = 0; i < count; ++i)
        lines.append(ini.value(section, prefix + QString::number(i)));
    return lines;
}

QVariant lookup(const QVariantMap &map, const QString &key) {
    auto it = map.constFind(key);
    if (it != map.constEnd())
        return *it;
    for (it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

double toNumber(const QVariant &v) {
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

QString twoDecimals(const QVariant &v) {
    return QString::number(toNumber(v), 'f', 2);
}

QString general(const QVariant &v) {
    const double d = toNumber(v);
    if (d == 0)
        return u"0"_s;
    QString s = QString::number(d, 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString text(const QVariant &v) {
    if (v.typeId() == QMetaType::Double)
        return general(v);
    return v.toString();
}

// The value of a placeholder name; false when the name is not known.
bool valueOf(const QString &name, const ReceiptData &d, const QVariantMap &line, QString *value,
             bool *right) {
    *right = false;
    if (name == u"id"_s)
        *value = text(lookup(d.header, u"ID"_s));
    else if (name == u"now"_s)
        *value = (d.now.isValid() ? d.now : QDateTime::currentDateTime())
                     .toString(u"yyyy-MM-dd hh:mm:ss"_s);
    else if (name == u"czybm"_s)
        *value = d.operatorCode;
    else if (name == u"khbm"_s)
        *value = text(lookup(d.header, u"KHBM"_s));
    else if (name == u"khmc"_s)
        *value = text(lookup(d.header, u"KHMC"_s));
    else if (name == u"zje"_s || name == u"ss"_s || name == u"QK"_s) {
        *value = twoDecimals(lookup(d.header, name));
        *right = true;
    } else if (name == u"JF"_s)
        *value = text(lookup(d.header, u"JF"_s));
    else if (name == u"spbm"_s || name == u"spmc"_s || name == u"bz"_s)
        *value = text(lookup(line, name));
    else if (name == u"sl"_s) {
        *value = general(lookup(line, name));
        *right = true;
    } else if (name == u"dj"_s || name == u"je"_s) {
        *value = twoDecimals(lookup(line, name));
        *right = true;
    } else
        return false;
    return true;
}

}  // namespace

bool ReceiptTemplate::load(const QString &path) {
    titleLines.clear();
    dataLines.clear();
    footerLines.clear();
    if (!QFile::exists(path))
        return false;
    IniFile ini;
    if (!ini.load(path))
        return false;
    titleLines = readSection(ini, u"Title"_s, u"T"_s);
    dataLines = readSection(ini, u"Data"_s, u"D"_s);
    footerLines = readSection(ini, u"Footer"_s, u"F"_s);
    return true;
}

ReceiptTemplate ReceiptTemplate::fromText(const QString &iniText) {
    ReceiptTemplate t;
    QTemporaryFile file;
    if (file.open()) {
        file.write(iniText.toUtf8());
        file.close();
        t.load(file.fileName());
    }
    return t;
}

QString ReceiptTemplate::fit(const QString &value, int width, bool alignRight) {
    if (width <= 0)
        return value;
    QString kept;
    int used = 0;
    if (!alignRight) {
        for (qsizetype i = 0; i < value.size();) {
            const qsizetype n = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
            const QString ch = value.mid(i, n);
            const int w = Gbk::width(ch);
            if (used + w > width)
                break;
            kept += ch;
            used += w;
            i += n;
        }
        return kept + QString(width - used, u' ');
    }
    for (qsizetype i = value.size(); i > 0;) {
        const qsizetype n = value[i - 1].isLowSurrogate() && i >= 2 ? 2 : 1;
        const QString ch = value.mid(i - n, n);
        const int w = Gbk::width(ch);
        if (used + w > width)
            break;
        kept.prepend(ch);
        used += w;
        i -= n;
    }
    return QString(width - used, u' ') + kept;
}

QString ReceiptTemplate::expandLine(const QString &line, const ReceiptData &data,
                                    const QVariantMap &current) {
    QString out;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = line.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', pos);
        // A "]" before the "[" or no "]" at all: the rest prints as it is.
        if (close < 0 || close < open)
            break;
        out += QStringView(line).mid(pos, open - pos);
        const QString inner = line.mid(open + 1, close - open - 1).trimmed();
        QString name = inner;
        int width = 0;
        const qsizetype comma = inner.indexOf(u',');
        if (comma >= 0) {
            name = inner.left(comma).trimmed();
            bool ok = false;
            width = inner.mid(comma + 1).trimmed().toInt(&ok);
            if (!ok || width < 0)
                width = 0;
            width = std::min(width, 1000);
        }
        QString value;
        bool right = false;
        if (valueOf(name, data, current, &value, &right))
            out += fit(value, width, right);
        else
            out += name;
        pos = close + 1;
    }
    out += QStringView(line).mid(pos);
    return out;
}

QByteArray ReceiptTemplate::build(const ReceiptData &data) const {
    QByteArray bytes("\x1C\x26", 2);
    const QVariantMap first = data.lines.isEmpty() ? QVariantMap() : data.lines.first();
    const QVariantMap current = data.currentLine >= 0 && data.currentLine < data.lines.size()
                                    ? data.lines.at(data.currentLine)
                                    : first;
    auto put = [&](const QString &line, const QVariantMap &current) {
        bytes += Gbk::encode(expandLine(line, data, current));
        bytes += "\r\n";
    };
    for (const QString &l : titleLines)
        put(l, current);
    for (const QVariantMap &goods : data.lines) {
        for (const QString &l : dataLines)
            put(l, goods);
    }
    for (const QString &l : footerLines)
        put(l, first);
    bytes += QByteArray("\x1C\x2E", 2);
    return bytes;
}

}  // namespace qimora
