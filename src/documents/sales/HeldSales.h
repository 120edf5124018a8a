#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace qimora {

class Database;

// Sales held at this till (挂单): saved, not approved, and listed in this till's Default.ini
// (section "sy", key "gdlb", entries "number|yyyy-MM-dd hh:mm:ss" joined by ";"), so each till
// sees its own and they survive a restart. Nothing of a held sale is posted before its approval.
struct HeldSale {
    QString id;
    QDateTime held;
    QString customer;
    double amount = 0;
};

namespace HeldSales {

// The held sales still saved and not approved, oldest first; entries of sales deleted or approved
// meanwhile are dropped from the list.
QList<HeldSale> list(Database &db);
void add(const QString &id, const QDateTime &when = QDateTime::currentDateTime());
void remove(const QString &id);

}  // namespace HeldSales

}  // namespace qimora
