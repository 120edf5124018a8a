#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qimora {

// The till's own copy of what selling needs, so the counter goes on selling while the shop
// server is out of reach. It is an SQLite file of the program folder with the account set's
// schema (so the same document, scan and look-ups run on it), holding copies of:
//   bm_sp    the articles, every column: code, bar code, short spelling, name, unit, the price
//            levels, stock as last read (the scan offers stocked goods as online)
//   bm_splb  the categories of the goods list
//   bm_kh    the customers with their terms (price type, discount, points, balances as read)
//   bm_gsxx  the company row: the walk-in customer, the points rate
//   bm_yg    the employees' code, name and login name only: no password hash, no rights
//   gg_dj    the print formats (the receipt layout files themselves are in PrintFormat)
// Its documents tables stay empty: an offline sale is approved into the Outbox, never here.
//
// A refresh replaces every copied row in one transaction on a connection of its own; the file
// is in WAL mode, so the counter reading it goes on reading the rows before until the refresh
// commits, and a sale being entered keeps the lines it has.
namespace LocalCopy {

// data/offline-copy.db of the program folder.
QString defaultFile();

// The tables copied and, where not every column is, the columns.
QStringList tables();
QStringList columnsOf(const QString &table);

// Reads the rows from the server and writes them into the file at path (made with the schema
// when missing, upgraded when older), replacing what it held, and stamps the time. Run it on
// the thread that owns both connections. Throws DbError (server unreachable included).
void refresh(Database &server, const QString &path);

// Opens the file for selling on copy. False with the reason when it cannot be opened or was
// never filled (no refresh yet).
bool open(Database &copy, const QString &path, QString *error = nullptr);

// When the copy was last refreshed (local time); invalid when never. Throws DbError.
QDateTime refreshedAt(Database &copy);

// How old the copy is, as the counter says it: "本地资料 3 分钟前更新", "本地资料尚未下载".
QString ageText(const QDateTime &refreshed, const QDateTime &now = QDateTime::currentDateTime());

}  // namespace LocalCopy

}  // namespace qimora
