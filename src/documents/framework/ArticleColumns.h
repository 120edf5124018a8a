#pragma once

#include "data/RowSetModel.h"

#include <QList>
#include <QStringList>

namespace qimora {

// The columns of bm_sp as the goods lists show them ("商品编码", "库存数量", "零售价" "#0.00",
// ...), in the order the fields are given.
QList<RowSetColumn> articleColumns(const QStringList &fields);

}  // namespace qimora
