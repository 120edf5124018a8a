#pragma once

#include "data/Database.h"
#include "data/Session.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace qimora::test {

// A temporary program folder with a fresh account set, opened as the session's database and
// signed in as the administrator. With QIMORA_TEST_ENGINE=pg the account set lives in a new
// schema of the server QIMORA_TEST_PG names, dropped again at the end.
class TestShop {
public:
    explicit TestShop(bool createAccountSet = true);
    ~TestShop();
    Q_DISABLE_COPY_MOVE(TestShop)

    static bool usesPostgres();

    Database &db() { return m_session->db(); }
    Session &session() { return *m_session; }
    QString folder() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    // The target of the database (a file path or a postgresql:// URL with its schema).
    QString target() const { return m_target; }

    void signIn(const QString &code = QStringLiteral("000"),
                const QString &name = QStringLiteral("系统管理员"),
                const QString &login = QStringLiteral("sa"));

private:
    QTemporaryDir m_dir;
    QString m_target;
    QString m_schema;
    std::unique_ptr<Session> m_session;
};

}  // namespace qimora::test

// main() of a test that runs on both engines: skips (exit code 77) on PostgreSQL when no
// server is named.
#define QIMORA_DUAL_ENGINE_TEST_MAIN(TestObject)           \
    int main(int argc, char *argv[]) {                     \
        if (qimora::test::TestShop::usesPostgres() &&      \
            qEnvironmentVariableIsEmpty("QIMORA_TEST_PG")) \
            return 77;                                     \
        QApplication app(argc, argv);                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);           \
        TestObject tc;                                     \
        QTEST_SET_MAIN_SOURCE_PATH                         \
        return QTest::qExec(&tc, argc, argv);              \
    }
