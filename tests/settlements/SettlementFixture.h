#pragma once

// Helpers of the settlement tests (included, not a test of its own).

#include "core/DocumentKinds.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/OpenDocuments.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>

#include <sqlite3.h>

namespace qimora::test {

inline const DocumentKind &kind(const char *code) {
    return DocumentKinds::get(QString::fromLatin1(code));
}

inline void addCustomer(Database &db, const QString &bm, double zhqk = 0, double zhye = 0,
                        double syjf = 0, double dxjf = 0, double zjf = 0) {
    db.exec(QStringLiteral("insert into bm_kh (bm,mc,zhqk,zhye,syjf,dxjf,zjf) "
                           "values (?,?,?,?,?,?,?)"),
            {bm, QStringLiteral("客户") + bm, zhqk, zhye, syjf, dxjf, zjf});
}

// A stored goods document (xsd, xtd, rkd, thd) of a party with its total, what was paid at once
// and the open amount; approved unless told (the mark is set directly: no posting).
inline void addPartyDocument(Database &db, const char *code, const QString &id,
                             const QString &party, double total, double paid, double open,
                             bool approved = true) {
    const DocumentKind &k = kind(code);
    QVariantMap h{{QStringLiteral("ID"), id},
                  {QStringLiteral("RQ"), QDate(2024, 3, 5)},
                  {k.partyCodeColumn, party},
                  {k.partyNameColumn, QStringLiteral("名称")},
                  {QStringLiteral("JBR"), QStringLiteral("经办")},
                  {QStringLiteral("ZDR"), QStringLiteral("制单")},
                  {QStringLiteral("ZSL"), 3.0},
                  {QStringLiteral("ZJE"), total},
                  {k.paymentColumn, paid},
                  {QStringLiteral("QK"), open},
                  {QStringLiteral("BZ"), QStringLiteral("备注") + id}};
    DocumentStore(db, k).save(h, {});
    db.exec(QStringLiteral("update ") + k.headerTable + QStringLiteral(" set sh=? where id=?"),
            {approved ? QStringLiteral("T") : QStringLiteral("F"), id});
}

// A receipt (skd) or payment (fkd) of the party listing its open documents; bcsk overrides the
// BCSK of the listed lines by settled document number; stored value: CS instead of SS.
inline QList<QVariantMap> saveSettlement(Database &db, const char *code, const QString &id,
                                         const QString &party,
                                         const QHash<QString, double> &bcsk = {},
                                         bool storedValue = false) {
    const DocumentKind &k = kind(code);
    QList<QVariantMap> lines = OpenDocuments::list(db, k, party);
    for (QVariantMap &l : lines) {
        const QString doc = l.value(QStringLiteral("DJ_ID")).toString();
        if (bcsk.contains(doc))
            l.insert(QStringLiteral("BCSK"), bcsk.value(doc));
    }
    const double total = OpenDocuments::settledTotal(lines);
    QVariantMap h{{QStringLiteral("ID"), id},
                  {QStringLiteral("RQ"), QDate(2024, 3, 6)},
                  {k.partyCodeColumn, party},
                  {k.partyNameColumn, QStringLiteral("名称")},
                  {QStringLiteral("SS"), storedValue ? 0.0 : total}};
    if (code == QStringLiteral("skd"))
        h.insert(QStringLiteral("CS"), storedValue ? total : 0.0);
    DocumentStore(db, k).save(h, lines);
    return lines;
}

// Makes the first update of table (one row) fail the way a deadlock with another till does
// (PostgreSQL: 40P01; SQLite: a busy file); every later update passes. Returns how often the
// trigger has run so far, so a test can tell that the failure was met and the work ran again.
inline std::function<int()> failFirstUpdateTransiently(Database &db, const QString &table) {
    const QString trigger = QStringLiteral("transient_") + table;
    if (db.dialect().isPostgres()) {
        // A sequence stands outside every transaction: the failed attempt's rollback keeps it.
        db.exec(QStringLiteral("create sequence if not exists qimora_transient_runs"));
        db.exec(QStringLiteral("select setval('qimora_transient_runs', 1, false)"));
        db.exec(QStringLiteral(
            "create or replace function qimora_transient() returns trigger language plpgsql as "
            "$$ begin if nextval('qimora_transient_runs') = 1 then raise exception "
            "'deadlock detected' using errcode = '40P01'; end if; return new; end $$"));
        db.exec(QStringLiteral("create trigger ") + trigger + QStringLiteral(" before update on ") +
                table + QStringLiteral(" for each row execute function qimora_transient()"));
        return [&db] {
            return db.scalar(QStringLiteral("select last_value from qimora_transient_runs"))
                .toInt();
        };
    }
    // SQLite: a function of this connection that answers SQLITE_BUSY on its first call.
    static int runs = 0;
    runs = 0;
    const QVariant handle = db.handle().driver()->handle();
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_create_function(
        connection, "qimora_transient", 0, SQLITE_UTF8, &runs,
        [](sqlite3_context *context, int, sqlite3_value **) {
            int *count = static_cast<int *>(sqlite3_user_data(context));
            if ((*count)++ == 0)
                sqlite3_result_error_code(context, SQLITE_BUSY);
            else
                sqlite3_result_null(context);
        },
        nullptr, nullptr);
    db.exec(QStringLiteral("create trigger ") + trigger + QStringLiteral(" before update on ") +
            table + QStringLiteral(" begin select qimora_transient(); end"));
    return [] { return runs; };
}

inline double figure(Database &db, const QString &table, const QString &column, const QString &id) {
    return db
        .scalar(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                    QStringLiteral(" where id=?"),
                {id})
        .toDouble();
}

// The goods documents whose open and settled amounts do not add up to what the document leaves
// unpaid (QK + HK = ZJE - SS for a sale, and likewise with each kind's payment column), as
// "table id: QK + HK, expected"; empty when every one adds up.
inline QStringList openAmountMismatches(Database &db) {
    QStringList out;
    for (const char *code : {"xsd", "xtd", "rkd", "thd"}) {
        const DocumentKind &k = kind(code);
        QSqlQuery q =
            db.query(QStringLiteral("select id, coalesce(zje,0), ") + k.paymentColumn.toLower() +
                     QStringLiteral(", coalesce(qk,0), coalesce(hk,0) from ") + k.headerTable +
                     QStringLiteral(" order by id"));
        while (q.next()) {
            const std::optional<double> paid =
                q.value(2).isNull() ? std::nullopt : std::optional<double>(q.value(2).toDouble());
            const double want = DocumentStore::unpaid(k, q.value(1).toDouble(), paid);
            const double have = q.value(3).toDouble() + q.value(4).toDouble();
            if (qAbs(have - want) >= 0.005)
                out << QStringLiteral("%1 %2: %3, expected %4")
                           .arg(k.headerTable, q.value(0).toString())
                           .arg(have)
                           .arg(want);
        }
    }
    return out;
}

// Every row of the tables as text (numbers to four decimals), for before/after comparisons.
inline QStringList snapshot(Database &db, const QStringList &tables) {
    QStringList out;
    for (const QString &t : tables) {
        QSqlQuery q =
            db.query(QStringLiteral("select * from ") + t + QStringLiteral(" order by 1"));
        while (q.next()) {
            QStringList row{t};
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                const QVariant v = q.value(i);
                bool isNumber = false;
                const double d = v.toDouble(&isNumber);
                row << (isNumber ? QString::number(d, 'f', 4) : v.toString());
            }
            out << row.join(u'|');
        }
    }
    return out;
}

}  // namespace qimora::test
