#pragma once

#include "data/Database.h"

#include <QString>

namespace qimora {

// The data analysis tool without its window: the operator's text run on the one connection,
// outside any transaction, its answer as plain text.
//
// The kind of a text follows from plain substring tests on its upper-case form: without any of
// SELECT, UPDATE, DELETE, INSERT, ALTER it is an expression ("select " is put before it and the
// first column of the answer is its value); with SELECT but none of the others it is a query,
// shown as a fixed-width table; anything else is a change, executed as it is.
//
// Running the operator's text is the tool's whole job, so it is open only to an operator who may
// change every right anyway: one who holds the right of "权限设置".
//
// Whatever its kind, a text runs as exactly one statement: a second one after a ';' is refused,
// and so are the statements that would change the connection rather than the data (transaction
// control, ATTACH, PRAGMA, SET, VACUUM, COPY), which the rest of the run would inherit. An
// expression or a query runs read-only (SQLite: PRAGMA query_only; PostgreSQL: a READ ONLY
// transaction with a statement timeout, rolled back afterwards), so a text that only looks like a
// query ("drop table bm_xm -- select") changes nothing. A change runs in a transaction of its own.
//
// Whatever the kind, a statement that names a server function reaching outside the account set
// (the server's files: pg_read_file, lo_export, pg_ls_dir ...; other databases: dblink) or running
// a text as a statement (query_to_xml, ts_stat, DO), or that creates functions, extensions,
// languages or foreign servers, or changes the server's settings file (ALTER SYSTEM), is refused:
// quoted names count as the names they are, literals and comments do not.
namespace SqlTool {

enum class Kind { Expression, Query, Change };
Kind kind(const QString &text);

struct Result {
    enum Outcome { Appended, NoRows, Changed, Failed };
    Outcome outcome = Failed;
    QString block;           // Appended: the lines to add to the result box
    QString error;           // Failed: the engine's reason (the window says only "命令有误！")
    bool refused = false;    // Failed before reaching the engine; error says why
    bool truncated = false;  // a query with more rows than maxRows: only the first are shown
};

// A query shows at most this many rows.
inline constexpr int maxRows = 10000;

// A query or an expression is stopped after this long on a server.
inline constexpr int statementTimeoutMs = 30000;

Result run(Database &db, const QString &text);

// Why the text may not run (empty when it may): more than one statement, or one the tool never
// runs. Literals, quoted names and comments are read as the engine reads them.
QString refusal(const QString &sql, Engine engine);

// The result box's text with the block added: an empty line first unless the box is empty.
QString appended(const QString &box, const QString &block);

// Whether the operator (by employee code) may use the tool.
bool mayUse(Database &db, const QString &operatorCode);

}  // namespace SqlTool

}  // namespace qimora
