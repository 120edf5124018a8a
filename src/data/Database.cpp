#include "data/Database.h"

#include "core/Log.h"
#include "core/Outcome.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

QString Dialect::monthDay(const QString &column) const {
    return isPostgres() ? u"to_char(%1,'MM-DD')"_s.arg(column)
                        : u"strftime('%m-%d',%1)"_s.arg(column);
}

QString Dialect::trueLiteral() const {
    return u"true"_s;
}
QString Dialect::falseLiteral() const {
    return u"false"_s;
}
QString Dialect::decimalType() const {
    return u"NUMERIC(18,4)"_s;
}
QString Dialect::dateType() const {
    return isPostgres() ? u"DATE"_s : u"DATE"_s;
}
QString Dialect::boolType() const {
    return u"BOOLEAN"_s;
}

QString Dialect::textType(int width) const {
    if (width <= 0)
        return u"TEXT"_s;
    return isPostgres() ? u"VARCHAR(%1)"_s.arg(width) : u"VARCHAR(%1)"_s.arg(width);
}

QString Dialect::caseless(const QString &column) const {
    return u"lower(%1)"_s.arg(column);
}

QString Dialect::caselessEquals(const QString &column) const {
    return caseless(column) + u"=lower(?)"_s;
}

bool DbError::isTransient() const {
    // PostgreSQL: deadlock_detected, serialization_failure. SQLite: SQLITE_BUSY and SQLITE_LOCKED
    // with their extended codes (the low byte is the primary code).
    if (m_code == u"40P01"_s || m_code == u"40001"_s)
        return true;
    bool numeric = false;
    const int sqlite = m_code.toInt(&numeric);
    return numeric && ((sqlite & 0xff) == 5 || (sqlite & 0xff) == 6);
}

bool DbError::isUnreachable() const {
    return m_unreachable || isUnreachableCode(m_code);
}

bool DbError::isUnreachableCode(const QString &code) {
    return code.startsWith(u"08"_s) || code.startsWith(u"57P0"_s);
}

QString DbError::unreachableText() {
    return u"与数据库服务器的连接已断开，请检查网络或服务器后重试。"_s;
}

bool DbError::isDuplicateKey() const {
    if (m_code == u"23505"_s)
        return true;
    bool numeric = false;
    const int sqlite = m_code.toInt(&numeric);
    return numeric && (sqlite == 1555 || sqlite == 2067);
}

bool DbError::isDiskFull(const QString &code) {
    if (code == u"53100"_s)
        return true;
    bool numeric = false;
    const int sqlite = code.toInt(&numeric);
    return numeric && (sqlite & 0xff) == 13;
}

QString DbError::diskFullText() {
    return qimora::diskFullText();
}

QString DbError::withCause(const QString &message, const QString &code, bool unreachable) {
    QString cause;
    if (isDiskFull(code))
        cause = diskFullText();
    else if (unreachable || isUnreachableCode(code))
        cause = unreachableText();
    if (cause.isEmpty() || message.startsWith(cause))
        return message;
    return cause + u'\n' + message;
}

namespace {
QAtomicInt connectionCounter;
}

Database::Database()
    : m_connectionName(u"qimora-%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    close();
}

bool Database::open(const QString &target, const QString &password, bool createIfMissing) {
    close();
    m_reopenFailed.invalidate();
    m_lastError.clear();
    m_target = target;
    const bool server =
        target.startsWith(u"postgresql://"_s) || target.startsWith(u"postgres://"_s);
    QString schema;
    {
        QSqlDatabase db;
        if (server) {
            if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s)) {
                m_lastError = u"PostgreSQL 驱动不可用 (QPSQL)"_s;
                return false;
            }
            const QUrl url(target);
            const QUrlQuery params(url);
            db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_connectionName);
            QString host = url.host();
            if (params.hasQueryItem(u"host"_s))
                host = params.queryItemValue(u"host"_s, QUrl::FullyDecoded);
            if (!host.isEmpty())
                db.setHostName(host);
            if (url.port() > 0)
                db.setPort(url.port());
            db.setDatabaseName(url.path().mid(1));
            if (!url.userName().isEmpty())
                db.setUserName(url.userName(QUrl::FullyDecoded));
            const QString urlPassword = url.password(QUrl::FullyDecoded);
            db.setPassword(urlPassword.isEmpty() ? password : urlPassword);
            schema = params.queryItemValue(u"schema"_s, QUrl::FullyDecoded);
            // A server out of reach fails within seconds instead of freezing the window that
            // waits for it: opening the connection (again) gives up after a few seconds, and a
            // connection whose network went away is found dead by the keep-alive probes and by
            // data the server no longer acknowledges.
            db.setConnectOptions(
                u"connect_timeout=5;keepalives_idle=30;keepalives_interval=10;keepalives_count=3;"
                u"tcp_user_timeout=30000"_s);
            m_dialect = Dialect(Engine::PostgreSQL);
        } else {
            const QFileInfo info(target);
            if (!createIfMissing && !info.exists()) {
                m_lastError = u"数据库文件不存在：%1"_s.arg(target);
                QSqlDatabase::removeDatabase(m_connectionName);
                return false;
            }
            db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
            db.setDatabaseName(target);
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
            m_dialect = Dialect(Engine::SQLite);
        }
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.open()) {
            m_lastError = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
    }
    m_schema = schema;
    try {
        setUpSession();
    } catch (const DbError &e) {
        m_lastError = e.message();
        qCWarning(lcDb) << "session set-up failed:" << Log::withoutSecrets(e.message());
        close();
        m_target = target;
        return false;
    }
    return true;
}

void Database::setUpSession() {
    if (m_dialect.isPostgres()) {
        exec(u"SET client_min_messages TO warning"_s);
        if (!m_schema.isEmpty()) {
            const QString quoted = u"\""_s + QString(m_schema).replace(u'"', u"\"\""_s) + u'"';
            exec(u"SET search_path TO "_s + quoted);
        }
    } else {
        // A file that is not a database fails here rather than at the first statement.
        query(u"PRAGMA schema_version"_s);
        query(u"PRAGMA journal_mode=WAL"_s);
        exec(u"PRAGMA synchronous=NORMAL"_s);
    }
}

void Database::reconnectIfLost() {
    // Only a server connection can be lost while its handle stays registered; a closed
    // database has no handle and stays closed.
    if (!m_dialect.isPostgres() || m_depth > 0 || !QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = handle();
    if (db.isOpen())
        return;
    // A server that could not be reached a moment ago is not asked again for every statement:
    // each attempt may wait for the network, and a counter must not freeze statement by
    // statement. The statements of the pause fail at once, as out of reach.
    if (m_reopenFailed.isValid() && !m_reopenFailed.hasExpired(reopenPauseMs))
        throw DbError(m_lastError, {}, true);
    dropKept();
    db.close();
    if (!db.open()) {
        m_lastError = u"无法重新连接：%1"_s.arg(db.lastError().text().trimmed());
        m_reopenFailed.start();
        throw DbError(m_lastError, {}, true);
    }
    m_reopenFailed.invalidate();
    setUpSession();
}

bool Database::noteLostConnection(const QSqlError &error) {
    if (!m_dialect.isPostgres())
        return false;
    // Class 08 is a connection exception, 57P0x a server that shuts down or restarts.
    const QString code = error.nativeErrorCode();
    QSqlDatabase db = handle();
    if (db.isOpen() && !code.startsWith(u"08"_s) && !code.startsWith(u"57P0"_s))
        return false;
    m_lastError = m_lastError.trimmed();
    // Closed but kept: the next statement outside a transaction opens it again.
    dropKept();
    db.close();
    return true;
}

void Database::close() {
    dropKept();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_depth = 0;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString Database::sqliteFile() const {
    return m_dialect.engine() == Engine::SQLite ? m_target : QString();
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connectionName, false);
}

Database::Opener Database::opener() const {
    const QString target = m_target;
    const QString password = isOpen() ? handle().password() : QString();
    return [target, password](Database &other) { return other.open(target, password); };
}

void Database::begin() {
    if (m_depth == 0) {
        reconnectIfLost();
        if (m_dialect.engine() == Engine::SQLite) {
            // Take the write lock at the start, waiting out another till's write within the
            // busy time-out. A deferred transaction that reads first fails at its first write,
            // without waiting, once another connection has written meanwhile.
            exec(u"BEGIN IMMEDIATE"_s);
            ++m_depth;
            return;
        }
        QSqlDatabase db = handle();
        if (!db.transaction()) {
            m_lastError = db.lastError().text();
            const bool lost = noteLostConnection(db.lastError());
            throw DbError(m_lastError, db.lastError().nativeErrorCode(), lost);
        }
    } else {
        exec(u"SAVEPOINT sp%1"_s.arg(m_depth));
    }
    ++m_depth;
}

void Database::commit() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        QSqlDatabase db = handle();
        if (!db.commit()) {
            const QSqlError error = db.lastError();
            m_lastError = error.text();
            db.rollback();
            m_depth = 0;
            const bool lost = noteLostConnection(error);
            throw DbError(m_lastError, error.nativeErrorCode(), lost);
        }
        m_depth = 0;
        return;
    }
    --m_depth;
    exec(u"RELEASE SAVEPOINT sp%1"_s.arg(m_depth));
}

void Database::rollback() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        m_depth = 0;
        handle().rollback();
        return;
    }
    --m_depth;
    try {
        exec(u"ROLLBACK TO SAVEPOINT sp%1"_s.arg(m_depth));
        exec(u"RELEASE SAVEPOINT sp%1"_s.arg(m_depth));
    } catch (const DbError &e) {
        // The outer transaction is rolled back by its owner.
        qCWarning(lcDb) << "savepoint not rolled back:" << e.message();
    }
}

void Database::requireOpen() {
    if (isOpen())
        return;
    m_lastError = u"数据库未连接"_s;
    // A server connection whose handle stays registered was lost (inside a transaction, where it
    // is not opened again): the server is out of reach, not the statement wrong.
    throw DbError(m_lastError, {},
                  m_dialect.isPostgres() && QSqlDatabase::contains(m_connectionName));
}

QSqlQuery Database::prepare(const QString &sql, const QVariantList &values) {
    reconnectIfLost();
    requireOpen();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q;
}

void Database::fail(const QSqlQuery &q, const QString &sql) {
    fail(q.lastError(), sql);
}

void Database::fail(const QSqlError &err, const QString &sql) {
    m_lastError = err.databaseText().isEmpty() ? err.text() : err.databaseText();
    if (m_lastError.trimmed().isEmpty())
        m_lastError = u"SQL 执行失败：%1"_s.arg(sql);
    const bool lost = noteLostConnection(err);
    throw DbError(m_lastError, err.nativeErrorCode(), lost);
}

namespace {
// A statement that changes the schema: kept statements may read other columns after it.
bool changesSchema(const QString &sql) {
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1StringView word : {"create"_L1, "alter"_L1, "drop"_L1}) {
        if (text.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
}  // namespace

void Database::dropKept() {
    m_kept.clear();
    m_schemaVersion.reset();
    m_keptSchema = -1;
}

QSqlQuery &Database::kept(const QString &sql) {
    auto it = m_kept.find(sql);
    if (it != m_kept.end())
        return *it->second;
    if (m_kept.size() >= maxKeptStatements)
        m_kept.clear();
    auto q = std::make_unique<QSqlQuery>(handle());
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        fail(*q, sql);
    return *m_kept.emplace(sql, std::move(q)).first->second;
}

void Database::runKept(const QString &sql, const QVariantList &values,
                       const std::function<void(QSqlQuery &)> &read) {
    reconnectIfLost();
    requireOpen();
    if (!m_dialect.isPostgres()) {
        // SQLite prepares a statement again by itself after a schema change, but the driver
        // keeps the columns it first read: a kept statement never outlives the schema it was
        // prepared under, whichever connection changed it.
        if (!m_schemaVersion) {
            m_schemaVersion = std::make_unique<QSqlQuery>(handle());
            m_schemaVersion->setForwardOnly(true);
            m_schemaVersion->prepare(u"PRAGMA schema_version"_s);
        }
        qint64 version = -1;
        if (m_schemaVersion->exec() && m_schemaVersion->next())
            version = m_schemaVersion->value(0).toLongLong();
        m_schemaVersion->finish();
        if (version != m_keptSchema) {
            m_kept.clear();
            m_keptSchema = version;
            // A statement that reads a table makes the connection load the changed schema
            // before the next one is prepared under the old.
            QSqlQuery reload(handle());
            reload.exec(u"select count(*) from sqlite_master"_s);
        }
    }
    for (int attempt = 1;; ++attempt) {
        QSqlQuery &q = kept(sql);
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), values[i]);
        if (q.exec()) {
            try {
                read(q);
            } catch (...) {
                q.finish();
                throw;
            }
            q.finish();
            return;
        }
        const QSqlError error = q.lastError();
        m_kept.erase(sql);
        // 0A000: "cached plan must not change result type", another connection changed a
        // table under the kept statement. Prepared again it reads the table as it is now.
        if (attempt == 1 && m_depth == 0 && m_dialect.isPostgres() &&
            error.nativeErrorCode() == u"0A000"_s)
            continue;
        fail(error, sql);
    }
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) {
    if (values.isEmpty()) {
        // Nothing to bind: run the text as it is. PostgreSQL cannot prepare every statement
        // (SET, some DDL), and a one-off statement gains nothing from preparing.
        reconnectIfLost();
        requireOpen();
        if (changesSchema(sql))
            dropKept();
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    QSqlQuery q = prepare(sql, values);
    if (!q.exec())
        fail(q, sql);
    return q;
}

int Database::exec(const QString &sql, const QVariantList &values) {
    if (values.isEmpty())
        return run(sql, values).numRowsAffected();
    int changed = 0;
    runKept(sql, values, [&](QSqlQuery &q) { changed = q.numRowsAffected(); });
    return changed;
}

QSqlQuery Database::query(const QString &sql, const QVariantList &values) {
    return run(sql, values);
}

QVariant Database::scalar(const QString &sql, const QVariantList &values,
                          const QVariant &fallback) {
    if (values.isEmpty()) {
        QSqlQuery q = query(sql, values);
        if (q.next())
            return q.value(0);
        return fallback;
    }
    QVariant out = fallback;
    runKept(sql, values, [&](QSqlQuery &q) {
        if (q.next())
            out = q.value(0);
    });
    return out;
}

QList<QSqlRecord> Database::records(const QString &sql, const QVariantList &values, int limit) {
    QList<QSqlRecord> out;
    const auto read = [&](QSqlQuery &q) {
        while ((limit <= 0 || out.size() < limit) && q.next())
            out << q.record();
    };
    if (values.isEmpty()) {
        QSqlQuery q = query(sql, values);
        read(q);
    } else {
        runKept(sql, values, read);
    }
    return out;
}

void Database::execScript(const QString &script) {
    dropKept();
    const QStringList parts = script.split(u';');
    for (const QString &part : parts) {
        const QString sql = part.trimmed();
        if (!sql.isEmpty())
            exec(sql);
    }
}

void Database::inTransaction(const std::function<void()> &work, int attempts) {
    if (m_depth > 0) {
        Transaction tx(*this);
        work();
        tx.commit();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(*this);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (!e.isTransient() || attempt >= attempts)
                throw;
        }
    }
}

bool Database::tableExists(const QString &table) {
    const QString sql = m_dialect.isPostgres()
                            // The catalog itself, not information_schema: its privilege
                            // checks fail on a table another session drops meanwhile.
                            ? u"select count(*) from pg_catalog.pg_class c join "
                              u"pg_catalog.pg_namespace n on n.oid=c.relnamespace where "
                              u"n.nspname=current_schema() and c.relname=lower(?) and "
                              u"c.relkind in ('r','p','v')"_s
                            : u"select count(*) from sqlite_master where type='table' and "
                              u"lower(name)=lower(?)"_s;
    return scalar(sql, {table}, 0).toInt() > 0;
}

QStringList Database::columns(const QString &table) {
    QStringList out;
    if (m_dialect.isPostgres()) {
        QSqlQuery q = query(
            u"select a.attname from pg_catalog.pg_attribute a join pg_catalog.pg_class c on "
            u"c.oid=a.attrelid join pg_catalog.pg_namespace n on n.oid=c.relnamespace where "
            u"n.nspname=current_schema() and c.relname=lower(?) and a.attnum>0 and "
            u"not a.attisdropped order by a.attnum"_s,
            {table});
        while (q.next())
            out << q.value(0).toString();
    } else {
        QString name = table;
        QSqlQuery q = query(u"select name from pragma_table_info(?)"_s, {name});
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

Transaction::Transaction(Database &db) : m_db(db) {
    m_db.begin();
}

Transaction::~Transaction() {
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit() {
    m_done = true;
    m_db.commit();
}

}  // namespace qimora
