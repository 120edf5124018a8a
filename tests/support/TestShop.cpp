#include "support/TestShop.h"

#include "core/ProgramFolder.h"
#include "data/AccountSet.h"

#include <QDir>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace qimora::test {

bool TestShop::usesPostgres() { return qEnvironmentVariable("QIMORA_TEST_ENGINE") == u"pg"_s; }

TestShop::TestShop(bool createAccountSet)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    ProgramFolder::set(m_dir.path());
    qputenv("QIMORA_HOME", m_dir.path().toLocal8Bit());
    QDir(m_dir.path()).mkpath(u"data"_s);
    m_session = std::make_unique<Session>();

    if (usesPostgres()) {
        const QString server = qEnvironmentVariable("QIMORA_TEST_PG");
        Database admin;
        if (!admin.open(server))
            qFatal("cannot reach the PostgreSQL test server: %s", qPrintable(admin.lastError()));
        m_schema = u"t_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
        admin.exec(u"CREATE SCHEMA "_s + m_schema);
        QUrl url(server);
        QUrlQuery q(url);
        q.removeAllQueryItems(u"schema"_s);
        q.addQueryItem(u"schema"_s, m_schema);
        url.setQuery(q);
        m_target = url.toString();
    } else {
        m_target = file(u"data/data.db"_s);
    }
    if (!db().open(m_target, {}, true))
        qFatal("cannot open the test database: %s", qPrintable(db().lastError()));
    if (createAccountSet) {
        AccountSet::create(db());
        AccountSet::installDefaultFiles();
    }
    signIn();
}

TestShop::~TestShop()
{
    m_session.reset();
    if (!m_schema.isEmpty()) {
        Database admin;
        if (admin.open(qEnvironmentVariable("QIMORA_TEST_PG"))) {
            try {
                admin.exec(u"DROP SCHEMA "_s + m_schema + u" CASCADE"_s);
            } catch (const DbError &) {
            }
        }
    }
}

QString TestShop::file(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

void TestShop::signIn(const QString &code, const QString &name, const QString &login)
{
    m_session->signIn(code, name, login);
}

}  // namespace qimora::test
