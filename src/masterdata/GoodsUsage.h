#pragma once

#include <QString>

namespace qimora {

class Database;

// Where an article is used, for the delete check of the goods window: the first of purchase
// receipt lines ("入库单"), sales lines ("销售单") and stock-take lines ("盘点单") that names the
// code; empty when none does. Return lines do not count.
QString goodsUsedIn(Database &db, const QString &code);

}  // namespace qimora
