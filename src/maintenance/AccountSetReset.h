#pragma once

#include "data/Database.h"

#include <QStringList>

namespace qimora {

// Empties an account set for a fresh start. Two fixed lists of statements: the business
// documents only (stock set to zero, master data and the running totals of customers and
// suppliers kept), or the documents together with goods, categories, suppliers and customers;
// the default customer of the company row is then made again, so the next sale has its customer.
// Neither touches the recharges czd_zb, the points redemptions djf_zb, the employees, the income
// and expense items, the company row, the print formats, gg_xtb or BM_JP.
//
// A list runs in one transaction: a failing statement rolls the whole list back, so an account
// set is either emptied as asked or left as it was.
namespace AccountSetReset {

enum class Scope { Documents, AllData };

QStringList statements(Scope scope);
// Throws DbError with the engine's reason; nothing is changed then.
void run(Database &db, Scope scope);

}  // namespace AccountSetReset

}  // namespace qimora
