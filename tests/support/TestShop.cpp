/*
 * Builds the isolated account set a test works on, either a SQLite file or a PostgreSQL schema.
 * The constructor points the program folder at a temporary directory before it creates the
 * Session, then fills the target from a template if asked to, opens it and signs in. Templates are
 * built on first use and cached per initial password, so later shops only copy them.
 */
#include "support/TestShop.h"

#include "core/InstallSettings.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace qimora::test {

namespace {
// A new SQLite account set costs a password hash and thousands of BM_JP rows; every test needs
// one. The first is made once per run (per initial password) and copied for the others.
QString sqliteTemplate() {
    static QTemporaryDir folder;
    static QHash<QString, QString> made;
    const QString password = InstallSettings::initialPassword();
    if (const auto it = made.constFind(password); it != made.constEnd())
        return *it;
    // The cache size numbers the files: the first password gets template0.db, a second one
    // template1.db.
    const QString path = folder.filePath(u"template%1.db"_s.arg(made.size()));
    {
        Database db;
        if (!db.open(path, {}, true))
            qFatal("cannot create the template account set: %s", qPrintable(db.lastError()));
        AccountSet::create(db);
        // Closed before the path is returned, since the caller copies the file with QFile::copy,
        // outside SQLite's control.
        db.close();
    }
    made.insert(password, path);
    return path;
}

// Replaces a schema already named in the URL and keeps the other query items: "?schema=a&x=1" with
// schema t_9 becomes "?x=1&schema=t_9".
QString schemaUrl(const QString &server, const QString &schema) {
    QUrl url(server);
    QUrlQuery q(url);
    q.removeAllQueryItems(u"schema"_s);
    q.addQueryItem(u"schema"_s, schema);
    url.setQuery(q);
    return url.toString();
}

QStringList &templateSchemas() {
    static QStringList schemas;
    return schemas;
}

void dropTemplateSchemas() {
    Database admin;
    if (!admin.open(qEnvironmentVariable("QIMORA_TEST_PG")))
        return;
    for (const QString &schema : templateSchemas()) {
        // One failed drop must not keep the remaining schemas from being dropped, nor may an
        // exception escape into Qt's shutdown.
        try {
            admin.exec(u"DROP SCHEMA "_s + schema + u" CASCADE"_s);
        } catch (const DbError &) {
        }
    }
}

// The same on the server: one account set per run (per initial password) in a schema of its
// own, copied table by table into each test's schema.
QString postgresTemplate(const QString &server) {
    static QHash<QString, QString> made;
    const QString password = InstallSettings::initialPassword();
    if (const auto it = made.constFind(password); it != made.constEnd())
        return *it;
    // Id128 gives 32 hex digits without braces or dashes, so the shortened name needs no quoting
    // in SQL.
    const QString schema = u"tpl_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
    {
        Database admin;
        if (!admin.open(server))
            qFatal("cannot reach the PostgreSQL test server: %s", qPrintable(admin.lastError()));
        admin.exec(u"CREATE SCHEMA "_s + schema);
    }
    // The list is still empty only for the first template, so the cleanup is registered once
    // however many passwords follow.
    if (templateSchemas().isEmpty())
        qAddPostRoutine(dropTemplateSchemas);
    // Noted before the schema is filled, so that it is dropped at exit even if filling it throws.
    templateSchemas() << schema;
    Database db;
    if (!db.open(schemaUrl(server, schema)))
        qFatal("cannot open the template schema: %s", qPrintable(db.lastError()));
    AccountSet::create(db);
    made.insert(password, schema);
    return schema;
}

void copyAccountSet(Database &admin, const QString &from, const QString &to) {
    Transaction tx(admin);
    QStringList tables;
    for (const TableDef &t : Schema::tables())
        tables << t.name.toLower();
    tables << QString::fromLatin1(Schema::metaTable);
    for (const QString &t : tables) {
        // %1 is the target schema, %2 the source and %3 the table. INCLUDING ALL brings defaults,
        // indexes and check constraints along, but LIKE never copies foreign keys. The column
        // order is the same, which lets SELECT * fill the new table.
        admin.exec(u"CREATE TABLE %1.%3 (LIKE %2.%3 INCLUDING ALL)"_s.arg(to, from, t));
        admin.exec(u"INSERT INTO %1.%3 SELECT * FROM %2.%3"_s.arg(to, from, t));
    }
    tx.commit();
}
}  // namespace

bool TestShop::usesPostgres() {
    return qEnvironmentVariable("QIMORA_TEST_ENGINE") == u"pg"_s;
}

TestShop::TestShop(bool createAccountSet) {
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    ProgramFolder::set(m_dir.path());
    qputenv("QIMORA_HOME", m_dir.path().toLocal8Bit());
    // SQLite creates a missing file but not a missing folder, so this must come before the copy
    // and the open.
    QDir(m_dir.path()).mkpath(u"data"_s);
    m_session = std::make_unique<Session>();

    if (usesPostgres()) {
        const QString server = qEnvironmentVariable("QIMORA_TEST_PG");
        Database admin;
        if (!admin.open(server))
            qFatal("cannot reach the PostgreSQL test server: %s", qPrintable(admin.lastError()));
        m_schema = u"t_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
        admin.exec(u"CREATE SCHEMA "_s + m_schema);
        if (createAccountSet)
            copyAccountSet(admin, postgresTemplate(server), m_schema);
        m_target = schemaUrl(server, m_schema);
    } else {
        m_target = file(u"data/data.db"_s);
        if (createAccountSet && !QFile::copy(sqliteTemplate(), m_target))
            qFatal("cannot copy the template account set");
    }
    if (!db().open(m_target, {}, true))
        qFatal("cannot open the test database: %s", qPrintable(db().lastError()));
    if (createAccountSet)
        AccountSet::installDefaultFiles();
    signIn();
}

TestShop::~TestShop() {
    // The session's connection has to end first, because DROP SCHEMA waits for locks that an open
    // transaction still holds.
    m_session.reset();
    if (!m_schema.isEmpty()) {
        Database admin;
        if (admin.open(qEnvironmentVariable("QIMORA_TEST_PG"))) {
            // A destructor is noexcept by default, so an escaping DbError would terminate the
            // whole test run.
            try {
                admin.exec(u"DROP SCHEMA "_s + m_schema + u" CASCADE"_s);
            } catch (const DbError &) {
            }
        }
    }
}

QString TestShop::file(const QString &relative) const {
    return QDir(m_dir.path()).filePath(relative);
}

void TestShop::signIn(const QString &code, const QString &name, const QString &login) {
    m_session->signIn(code, name, login);
}

}  // namespace qimora::test
