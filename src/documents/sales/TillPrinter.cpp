#include "documents/sales/TillPrinter.h"

#include "core/ProgramFolder.h"
#include "core/ReceiptTemplate.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/printing/ReceiptPrinter.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace qimora::TillPrinter {

namespace {

QVariant headerValue(const QVariantMap &header, const QString &key) {
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

// A value put into a line before the layout's own names are replaced must not be read as a name.
QString inert(QString value) {
    value.replace(u'[', u'［');
    value.replace(u']', u'］');
    return value;
}

// Replaces the till's names ("[gsmc]", "[czymc,10]", "[zl,23]") in one layout line.
QString expandExtras(const QString &line, const QVariantMap &header, const Extras &extras) {
    if (!line.contains(u'['))
        return line;
    static const QRegularExpression name(
        u"\\[\\s*(gsmc|czymc|zl)\\s*(?:,\\s*(\\d{1,4})\\s*)?\\]"_s);
    QString out;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = name.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(pos, m.capturedStart() - pos);
        const QString which = m.captured(1);
        const int width = m.captured(2).toInt();
        if (which == u"gsmc")
            out += ReceiptTemplate::fit(inert(extras.shopName), width, false);
        else if (which == u"czymc")
            out += ReceiptTemplate::fit(inert(extras.cashierName), width, false);
        else
            out += ReceiptTemplate::fit(
                QString::number(headerValue(header, u"ZL"_s).toDouble(), 'f', 2), width, true);
        pos = m.capturedEnd();
    }
    out += QStringView(line).mid(pos);
    return out;
}

void expandAll(QStringList &lines, const QVariantMap &header, const Extras &extras) {
    for (QString &l : lines)
        l = expandExtras(l, header, extras);
}

QByteArray framed(QByteArray bytes, const TillSettings &settings) {
    if (settings.initAndCut)
        bytes = initialise() + bytes + cut();
    return bytes;
}

}  // namespace

QByteArray drawerPulse() {
    return QByteArray("\x1B\x70\x00\x19\xFA", 5);
}

QByteArray initialise() {
    return QByteArray("\x1B\x40", 2);
}

QByteArray cut() {
    return QByteArray("\x1D\x56\x42\x00", 4);
}

Extras currentExtras(Database &db) {
    Extras e;
    try {
        e.shopName = db.scalar(u"select GSMC from bm_gsxx"_s).toString().trimmed();
    } catch (const DbError &) {
        // The receipt still prints; the shop's name line stays empty.
    }
    if (Session::exists())
        e.cashierName = Session::current().operatorName();
    return e;
}

QString layoutPath(const TillSettings &settings) {
    return ProgramFolder::file(u"PrintFormat/"_s + TillSettings::layoutFile(settings.receiptWidth));
}

QByteArray receipt(const QVariantMap &header, const QList<QVariantMap> &lines,
                   const TillSettings &settings, const Extras &extras, int currentLine) {
    ReceiptTemplate layout;
    layout.load(layoutPath(settings));
    expandAll(layout.titleLines, header, extras);
    expandAll(layout.dataLines, header, extras);
    expandAll(layout.footerLines, header, extras);
    ReceiptData data;
    data.header = header;
    data.lines = lines;
    data.currentLine = currentLine;
    data.now = QDateTime::currentDateTime();
    if (Session::exists())
        data.operatorCode = Session::current().operatorCode();
    return framed(layout.build(data), settings);
}

QByteArray testPage(const TillSettings &settings, const Extras &extras) {
    ReceiptTemplate page;
    page.titleLines = {extras.shopName, u"收银打印测试"_s,
                       QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s),
                       u"收银员:"_s + extras.cashierName, QString()};
    return framed(page.build(ReceiptData{}), settings);
}

bool send(const QByteArray &bytes, const QString &port, QString *error) {
    const std::unique_ptr<ReceiptTransport> transport = ReceiptTransport::forPort(port);
    QString why;
    if (!transport || !transport->send(bytes, &why)) {
        if (error)
            *error = why.isEmpty() ? u"无法打开打印端口"_s : why;
        return false;
    }
    return true;
}

}  // namespace qimora::TillPrinter
