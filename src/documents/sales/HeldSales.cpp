/*
 * Keeps the list of held sales in the settings and checks it against the sales table when it is
 * listed. Every operation reads the stored list afresh and writes it back whole, so nothing is
 * cached between calls.
 */
#include "documents/sales/HeldSales.h"

#include "core/Settings.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::HeldSales {

namespace {

QList<std::pair<QString, QDateTime>> entries() {
    return Settings().heldSales();
}

void write(const QList<std::pair<QString, QDateTime>> &list) {
    Settings settings;
    settings.setHeldSales(list);
    settings.save();
}

}  // namespace

QList<HeldSale> list(Database &db) {
    const QList<std::pair<QString, QDateTime>> all = entries();
    QList<std::pair<QString, QDateTime>> kept;
    QList<HeldSale> out;
    for (const auto &[id, when] : all) {
        QSqlQuery q = db.query(u"select KHMC, ZJE, SH from xsd_zb where ID=?"_s, {id});
        // A missing row means the sale was deleted, and SH "T" that it was approved; either way
        // the entry is left out of kept.
        if (!q.next() || q.value(2).toString().trimmed() == u"T")
            continue;
        kept.append({id, when});
        out.append({id, when, q.value(0).toString(), q.value(1).toDouble()});
    }
    // The settings are saved only when an entry was dropped.
    if (kept.size() != all.size())
        write(kept);
    return out;
}

void add(const QString &id, const QDateTime &when) {
    QList<std::pair<QString, QDateTime>> all = entries();
    // Holding a sale again replaces its entry and moves it to the end, so a number appears once.
    all.removeIf([&](const auto &e) { return e.first == id; });
    all.append({id, when});
    write(all);
}

void remove(const QString &id) {
    QList<std::pair<QString, QDateTime>> all = entries();
    if (all.removeIf([&](const auto &e) { return e.first == id; }) > 0)
        write(all);
}

}  // namespace qimora::HeldSales
