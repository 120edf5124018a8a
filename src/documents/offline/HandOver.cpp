#include "documents/offline/HandOver.h"

#include "core/DocumentKinds.h"
#include "data/Database.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/LineDocument.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::HandOver {

namespace {

// A sale the server refused: thrown out of the transaction so it is rolled back.
struct Refusal {
    QString reason;
};

const DocumentKind &sales() {
    return DocumentKinds::get(u"xsd"_s);
}

bool postedAlready(Database &server, const QString &saleId) {
    return server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE LXID = ?"_s, {saleId}, 0).toInt() > 0;
}

// The number to store the sale under: its own, or the next one of its series and day when
// another sale holds it.
QString freeNumber(Database &server, const QString &number) {
    if (server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE ID = ?"_s, {number}, 0).toInt() == 0)
        return number;
    const QString prefix = number.left(10);  // "X", the series and the day
    const QString last = server
                             .scalar(u"SELECT MAX(ID) FROM xsd_zb WHERE ID >= ? AND ID < ?"_s,
                                     {prefix, prefix + u'~'})
                             .toString();
    bool ok = false;
    const int sequence = last.mid(10).toInt(&ok);
    return prefix + QString::number(ok ? sequence + 1 : 1).rightJustified(6, u'0');
}

// The sale was begun online and the server went away while it was approved there: when the
// server committed that approval after all, it holds the sale under its online number; a save
// that got through left it there unapproved. Returns whether the server holds the sale
// approved; an unapproved copy is deleted, the sale is posted under its offline number instead.
bool approvedOnline(Database &server, const OfflineSale &sale) {
    const QString origin = sale.origin();
    if (origin.isEmpty())
        return false;
    QSqlQuery q = server.query(
        u"SELECT SH, ZJE, (SELECT COUNT(*) FROM xsd_mx WHERE xsd_mx.ID = xsd_zb.ID) FROM xsd_zb "
        u"WHERE ID = ? AND LXID IS NULL"_s,
        {origin});
    if (!q.next())
        return false;
    const bool approved = q.value(0).toString().trimmed() == u"T";
    // The same sale: its amount and its lines as the till sold it.
    const bool same =
        qAbs(q.value(1).toDouble() - sale.header.value(u"ZJE"_s).toDouble()) < 0.005 &&
        q.value(2).toInt() == sale.lines.size();
    q.finish();
    if (!same)
        return false;
    if (approved)
        return true;
    DocumentStore(server, sales()).remove(origin);
    return false;
}

void post(Database &server, const OfflineSale &sale) {
    const QString number = freeNumber(server, sale.number);
    LineDocument doc(server, sales());
    // A number nothing is stored under loads as a new, empty sale.
    if (Outcome o = doc.load(number); !o.ok)
        throw DbError(o.text);
    for (const QVariantMap &values : sale.lines) {
        const int row = doc.newLine();
        QVariantMap line = values;
        line.insert(u"ID"_s, number);
        doc.setLineMap(row, line);
    }
    // The header as sold, set after the lines so that nothing is figured again.
    for (auto it = sale.header.constBegin(); it != sale.header.constEnd(); ++it) {
        if (it.key() == u"ID" || it.key() == u"SH" || !sales().headerColumns.contains(it.key()))
            continue;
        doc.setHeaderValue(it.key(), it.value(), true);
    }
    const Outcome approved = doc.approve();
    if (!approved.ok)
        throw Refusal{withReason(approved.text, approved.detail)};
    server.exec(u"UPDATE xsd_zb SET LXID = ? WHERE ID = ?"_s, {sale.saleId, doc.number()});
}

}  // namespace

bool reachable(Database &server) {
    try {
        server.scalar(u"SELECT 1"_s);
        return true;
    } catch (const DbError &e) {
        qCDebug(lcDocuments).noquote() << "hand-over: server not reached" << e.message();
        return false;
    }
}

Delivery send(Database &server, const OfflineSale &sale, QString *reason) {
    const auto because = [reason](const QString &text) {
        if (reason)
            *reason = text;
    };
    try {
        bool already = false;
        server.inTransaction([&] {
            already = postedAlready(server, sale.saleId) || approvedOnline(server, sale);
            if (!already)
                post(server, sale);
        });
        return already ? Delivery::AlreadyPosted : Delivery::Posted;
    } catch (const Refusal &r) {
        // The document reports a lost server as a failed step too: only a server that answers
        // has refused the sale.
        if (!reachable(server)) {
            because(r.reason);
            return Delivery::Unreachable;
        }
        because(r.reason);
        return Delivery::Refused;
    } catch (const DbError &e) {
        because(e.message());
        if (e.isUnreachable() || !reachable(server))
            return Delivery::Unreachable;
        // Run again from its start a few times already (Database::inTransaction): the next
        // round tries once more.
        if (e.isTransient())
            return Delivery::TryLater;
        // Another hand-over of the same sale got in first: the server holds it once.
        if (e.isDuplicateKey() && postedAlready(server, sale.saleId))
            return Delivery::AlreadyPosted;
        return Delivery::Refused;
    }
}

Summary run(Database &server, Outbox &outbox,
           const std::function<void(const OfflineSale &, Delivery)> &done) {
    Summary result;
    for (const OfflineSale &sale : outbox.waiting()) {
        QString reason;
        const Delivery outcome = send(server, sale, &reason);
        switch (outcome) {
            case Delivery::Posted:
                ++result.posted;
                outbox.remove(sale.saleId);
                break;
            case Delivery::AlreadyPosted:
                ++result.alreadyPosted;
                outbox.remove(sale.saleId);
                break;
            case Delivery::Refused:
                ++result.refused;
                qCWarning(lcDocuments).noquote()
                    << "hand-over: sale" << sale.number << "refused:" << reason;
                outbox.refuse(sale.saleId, reason);
                break;
            case Delivery::Unreachable:
                result.unreachable = true;
                result.error = reason;
                return result;
            case Delivery::TryLater:
                qCInfo(lcDocuments).noquote()
                    << "hand-over: sale" << sale.number << "waits for the next round:" << reason;
                result.busy = true;
                result.error = reason;
                return result;
        }
        if (done)
            done(sale, outcome);
    }
    return result;
}

}  // namespace qimora::HandOver
