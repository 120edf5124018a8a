#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QList>
#include <QSqlRecord>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace qimora {

// A failing statement: what() and message() carry the engine's error text, code() the engine's
// own error code (PostgreSQL's SQLSTATE, SQLite's extended result code) when it gave one.
class DbError : public std::runtime_error {
public:
    // A full disk and a server out of reach are said in the shop's language before the engine's
    // own text (diskFullText(), unreachableText()), so every window that shows the failure says
    // why, and what to do, in one message.
    explicit DbError(const QString &message, const QString &code = {}, bool unreachable = false)
        : std::runtime_error(withCause(message, code, unreachable).toStdString()),
          m_message(withCause(message, code, unreachable)),
          m_code(code),
          m_unreachable(unreachable) {}
    QString message() const { return m_message; }
    QString code() const { return m_code; }

    // A transaction that failed only because another connection got in its way: a deadlock
    // (40P01), a serialization failure (40001), an SQLite file that stayed busy or locked. Run
    // again from its start it may well succeed.
    bool isTransient() const;
    // A unique or primary key that already holds the value (23505, SQLITE_CONSTRAINT_PRIMARYKEY,
    // SQLITE_CONSTRAINT_UNIQUE).
    bool isDuplicateKey() const;
    // The disk (or the file's size limit) is full: SQLITE_FULL, PostgreSQL's disk_full (53100).
    bool isDiskFull() const { return isDiskFull(m_code); }
    static bool isDiskFull(const QString &code);
    // The sentence a full disk puts first in every message of the failure.
    static QString diskFullText();
    // The server cannot be reached: the connection was lost or could not be opened again (a
    // stopped server, a dropped network, a closed socket), SQLSTATE class 08 or a server that
    // shuts down (57P0x). Any other failure (a refused statement, a key, a check) is not.
    bool isUnreachable() const;
    // The sentence a server out of reach puts first in its message.
    static QString unreachableText();

private:
    static bool isUnreachableCode(const QString &code);
    static QString withCause(const QString &message, const QString &code, bool unreachable);

    QString m_message;
    QString m_code;
    bool m_unreachable = false;
};

enum class Engine { SQLite, PostgreSQL };

// The pieces of SQL that differ between the two engines. Statements are otherwise written once.
class Dialect {
public:
    explicit Dialect(Engine engine = Engine::SQLite) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // "mm-dd" of a date column, for birthday ranges.
    QString monthDay(const QString &column) const;
    // Literals for a yes/no column.
    QString trueLiteral() const;
    QString falseLiteral() const;
    // Column types of the schema.
    QString decimalType() const;  // exact, at least four decimals
    QString dateType() const;
    QString boolType() const;
    QString textType(int width) const;  // width 0: unbounded
    // Codes and login names that people type compare without regard to case, on both engines
    // alike: caseless(x) is the expression compared ("lower(x)"), served by the schema's
    // expression index on it; caselessEquals(x) the condition with one bound value
    // ("lower(x)=lower(?)"). Stored values keep their case as typed.
    QString caseless(const QString &column) const;
    QString caselessEquals(const QString &column) const;

private:
    Engine m_engine;
};

// The one connection of the program. Every statement binds its values: sql text carries '?'
// placeholders, values fill them in order. Errors are thrown as DbError.
//
// Statements with values that exec(), scalar() and records() run are prepared once per
// connection and kept by their text (at most maxKeptStatements, then the keep starts over): the
// same statement run again only binds and executes. Each is done (reset) before it is handed
// back, so a kept statement holds no rows, locks or read transaction between runs; a schema
// change through this connection, a reconnection and close() drop them all, and a kept
// statement that fails is dropped (on PostgreSQL, one whose plan another connection's schema
// change outdated is prepared again and run once more outside a transaction). query() prepares
// every time: its caller holds the rows for as long as it likes.
class Database {
public:
    Database();
    ~Database();
    Q_DISABLE_COPY_MOVE(Database)

    // target: a path to an SQLite file, or a postgresql:// URL
    // (postgresql://user:password@host:port/dbname?host=/socket/dir&schema=name).
    // password: the installation's database password, used where the engine has one.
    // Returns false with the engine's reason in lastError(); an SQLite file is created only when
    // createIfMissing is set.
    bool open(const QString &target, const QString &password = {}, bool createIfMissing = false);
    void close();
    bool isOpen() const;

    QString target() const { return m_target; }
    Engine engine() const { return m_dialect.engine(); }
    const Dialect &dialect() const { return m_dialect; }
    // The SQLite file in use, or empty on a server.
    QString sqliteFile() const;
    QString lastError() const { return m_lastError; }

    // A server connection that was lost (the server restarted, the network dropped) is opened
    // again before the next statement that runs outside a transaction. The statement that met
    // the loss fails, as does the rest of a transaction it was part of: nothing is retried, so
    // nothing is written twice or half. (inTransaction() runs a whole unit again only after a
    // deadlock, a serialization failure or a busy file, which roll the unit back entirely.)
    // After an attempt to open it again failed, statements fail at once (DbError::isUnreachable)
    // for a short pause before the next attempt.

    // Transactions nest: an inner begin is a savepoint.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Runs a statement; returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &values = {});
    // Runs a query and returns it positioned before the first row.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or fallback when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {},
                    const QVariant &fallback = {});
    // The rows of a query (at most limit when limit > 0), read to the end.
    QList<QSqlRecord> records(const QString &sql, const QVariantList &values = {}, int limit = 0);
    // Runs several statements separated by ';' (schema scripts; no bound values).
    void execScript(const QString &script);

    // Runs work in one transaction and commits it. A transaction that fails by a transient error
    // (DbError::isTransient: a deadlock, a serialization failure, a busy file) is rolled back
    // and run again from its start, at most attempts times in all, before the error is thrown.
    // Inside an open transaction work simply runs: only the outermost one can start over.
    void inTransaction(const std::function<void()> &work, int attempts = defaultAttempts);
    static constexpr int defaultAttempts = 8;

    bool tableExists(const QString &table);
    QStringList columns(const QString &table);

    QSqlDatabase handle() const;

    static constexpr int maxKeptStatements = 200;
    int keptStatements() const { return int(m_kept.size()); }

    // Opens another Database on the same target with the same credentials (a connection of its
    // own for a background thread: call it on the thread that uses the connection). Holds the
    // password only in memory, as the connection itself does.
    using Opener = std::function<bool(Database &)>;
    Opener opener() const;

private:
    void setUpSession();
    void reconnectIfLost();
    // Throws DbError ("数据库未连接") unless the connection is open.
    void requireOpen();
    // Whether error lost the server connection (it is then closed, to be opened again).
    bool noteLostConnection(const QSqlError &error);
    QSqlQuery prepare(const QString &sql, const QVariantList &values);
    QSqlQuery run(const QString &sql, const QVariantList &values);
    // Runs a statement through its kept prepared form; read(q) takes what the caller needs
    // before the statement is done.
    void runKept(const QString &sql, const QVariantList &values,
                 const std::function<void(QSqlQuery &)> &read);
    QSqlQuery &kept(const QString &sql);
    void dropKept();
    [[noreturn]] void fail(const QSqlQuery &q, const QString &sql);
    [[noreturn]] void fail(const QSqlError &err, const QString &sql);

    QString m_connectionName;
    QString m_target;
    QString m_lastError;
    QString m_schema;  // search path on a server
    Dialect m_dialect;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_kept;  // prepared, by their text
    std::unique_ptr<QSqlQuery> m_schemaVersion;  // SQLite: the schema the kept ones were made under
    qint64 m_keptSchema = -1;
    int m_depth = 0;
    QElapsedTimer m_reopenFailed;  // since the last failed attempt to open a lost connection
    static constexpr qint64 reopenPauseMs = 2000;
};

// Commits on commit(); rolls back when destroyed uncommitted (an exception passing through).
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Q_DISABLE_COPY_MOVE(Transaction)
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

}  // namespace qimora
