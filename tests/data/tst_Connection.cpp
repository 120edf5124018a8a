// Which database the settings name, and that opening one never destroys a file.
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
// Switches sfdz on along with the name, because AccountSet::target() ignores Tdbdz while that flag
// is "F". The path may also be relative or a server URL.
IniFile namedFile(const QString &path) {
    IniFile settings;
    settings.setFlag(u"dbdz"_s, u"sfdz"_s, true);
    settings.setValue(u"dbdz"_s, u"Tdbdz"_s, path);
    return settings;
}

// Makes the parent folders first, since QFile::open() does not create them. A failing QVERIFY
// leaves this helper alone: the failure is recorded and the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// against content that is not empty.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Each test works in an empty program folder of its own and goes through AccountSet with settings
// built in memory. The checks look at the result from outside: which files exist, what their bytes
// or rows are, and what the error text says.
class tst_Connection : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs before every test function and every data row. Destroying the member deletes the former
    // folder with its databases, and the placement new must follow at once because the member is
    // destroyed again with the class. The program folder is set last, as the new directory has a
    // new path.
    void init() {
        m_home.~QTemporaryDir();
        new (&m_home) QTemporaryDir();
        ProgramFolder::set(m_home.path());
    }

    void targetFollowsTheSettings() {
        const QString dataFile = QDir(m_home.path()).filePath(u"data/data.db"_s);
        QCOMPARE(AccountSet::defaultFile(), dataFile);
        QCOMPARE(AccountSet::target(IniFile()), dataFile);
        IniFile notT;
        // With sfdz at "F" the name in Tdbdz must have no effect, even though it is filled in.
        notT.setValue(u"dbdz"_s, u"sfdz"_s, u"F"_s);
        notT.setValue(u"dbdz"_s, u"Tdbdz"_s, u"/elsewhere/shop.db"_s);
        QCOMPARE(AccountSet::target(notT), dataFile);
        QCOMPARE(AccountSet::target(namedFile(u"/elsewhere/shop.db"_s)), u"/elsewhere/shop.db"_s);
        // A bare file name is resolved against the program folder, not the working directory the
        // program was started from.
        QCOMPARE(AccountSet::target(namedFile(u"shop.db"_s)),
                 QDir(m_home.path()).filePath(u"shop.db"_s));
        // A server URL must come back unchanged; taken for a relative name, it would end up as a
        // path under the program folder.
        const QString url = u"postgresql://shop@server:5432/shop"_s;
        QCOMPARE(AccountSet::target(namedFile(url)), url);
    }

    void missingDataFileIsCreatedWithAnAccountSet() {
        Database db;
        QString error;
        QVERIFY2(AccountSet::openOrCreate(db, IniFile(), &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(AccountSet::defaultFile()));
        QCOMPARE(db.sqliteFile(), AccountSet::defaultFile());
        // This row is not inserted by the test, so finding it shows that the new file was filled
        // with an account set and not merely created empty.
        QCOMPARE(db.scalar(u"select mc from bm_yg where bm=?"_s, {u"000"_s}).toString(),
                 u"系统管理员"_s);
        QCOMPARE(db.scalar(u"pragma journal_mode"_s).toString().toLower(), u"wal"_s);
    }

    void existingFileIsOpenedNotRebuilt() {
        {
            Database db;
            QString error;
            QVERIFY(AccountSet::openOrCreate(db, IniFile(), &error));
            db.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"01"_s, u"食品"_s});
            // Changes a row that creation itself supplies. A rebuild would empty bm_splb and also
            // put the old MM back, so the two checks below catch both kinds of loss.
            db.exec(u"update bm_yg set MM=? where BM=?"_s, {u"changed"_s, u"000"_s});
        }
        Database db;
        QString error;
        QVERIFY2(AccountSet::openOrCreate(db, IniFile(), &error), qPrintable(error));
        QCOMPARE(db.scalar(u"select count(*) from bm_splb"_s).toInt(), 1);
        QCOMPARE(db.scalar(u"select mm from bm_yg"_s).toString(), u"changed"_s);
    }

    // Two tills on one file: a transaction that reads before it writes (a document save looks
    // for its number first) waits for the other till's write instead of failing with "database
    // is locked", and both writes are kept.
    void readThenWriteTransactionWaitsForTheOtherTill() {
        Database till;
        QString error;
        QVERIFY2(AccountSet::openOrCreate(till, IniFile(), &error), qPrintable(error));
        const QString file = till.sqliteFile();
        QSemaphore otherReady;
        QString otherError;
        // The thread's function captures the locals by reference, so they must outlive it;
        // other->wait() below sees to that before any check can return.
        QScopedPointer<QThread> other(QThread::create([&] {
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it.
            Database second;
            if (!second.open(file)) {
                otherError = second.lastError();
                // Released on failure too, otherwise the main thread would wait in acquire()
                // forever.
                otherReady.release();
                return;
            }
            otherReady.release();
            try {
                second.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"02"_s, u"日用"_s});
            } catch (const DbError &e) {
                otherError = e.message();
            }
        }));
        // Errors are collected as text and checked after the threads have joined: a QVERIFY here
        // would return while the other thread still uses these locals.
        QString tillError;
        try {
            Transaction tx(till);
            // The result does not matter, the read does. In WAL mode a transaction that began by
            // reading cannot go on to write once another connection has committed in between;
            // SQLite then reports busy at once instead of waiting.
            till.scalar(u"select count(*) from bm_splb"_s);
            other->start();
            otherReady.acquire();
            // Time for the other till to write while this transaction is open.
            QThread::msleep(300);
            till.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"01"_s, u"食品"_s});
            tx.commit();
        } catch (const DbError &e) {
            tillError = e.message();
        }
        // By now tx has ended with its block, committed or rolled back, so the other till can get
        // the lock and finish. Only after this wait may otherError be read.
        other->wait();
        QVERIFY2(tillError.isEmpty(), qPrintable(tillError));
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(till.scalar(u"select count(*) from bm_splb"_s).toInt(), 2);
    }

    void namedFileIsUsedAndTheDataFileLeftAlone() {
        const QString other = QDir(m_home.path()).filePath(u"other/shop.db"_s);
        QDir().mkpath(QFileInfo(other).absolutePath());
        {
            Database db;
            QVERIFY(db.open(other, {}, true));
            AccountSet::create(db);
            db.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"02"_s, u"日用"_s});
        }
        Database db;
        QString error;
        QVERIFY2(AccountSet::openOrCreate(db, namedFile(other), &error), qPrintable(error));
        QCOMPARE(db.sqliteFile(), other);
        QCOMPARE(db.scalar(u"select mc from bm_splb where bm=?"_s, {u"02"_s}).toString(),
                 u"日用"_s);
        db.exec(u"insert into bm_xm (BM, MC, SZ) values (?, ?, ?)"_s, {u"01"_s, u"房租"_s, true});
        // Closed and opened again directly by path, so the row counted below is proved to be in
        // the named file.
        db.close();
        QVERIFY(!QFileInfo::exists(AccountSet::defaultFile()));
        QVERIFY(db.open(other));
        QCOMPARE(db.scalar(u"select count(*) from bm_xm"_s).toInt(), 1);
    }

    void badTargetsFailWithTheReasonAndTouchNothing_data() {
        QTest::addColumn<QString>("relative");    // the file, under the program folder
        QTest::addColumn<bool>("named");          // named by Tdbdz, or the data file itself
        QTest::addColumn<QByteArray>("content");  // empty: no such file
        QTest::newRow("Tdbdz names nothing") << u"nothing/here.db"_s << true << QByteArray();
        // "T" is a marker here: the test removes Tdbdz from the settings, and the default is then
        // looked for as a file of that name in the program folder.
        QTest::newRow("Tdbdz default T") << u"T"_s << true << QByteArray();
        QTest::newRow("named file is no database")
            << u"notes.db"_s << true << QByteArray("these are my notes, not a database\n");
        QTest::newRow("data file is no database")
            << u"data/data.db"_s << false << QByteArray(4096, 'x');
    }
    void badTargetsFailWithTheReasonAndTouchNothing() {
        QFETCH(QString, relative);
        QFETCH(bool, named);
        QFETCH(QByteArray, content);
        const QString path = QDir(m_home.path()).filePath(relative);
        if (!content.isEmpty())
            writeFile(path, content);
        // The marker row needs only the flag that namedFile() sets; its empty name is removed
        // again just below.
        IniFile settings = named ? namedFile(relative == u"T"_s ? QString() : path) : IniFile();
        if (relative == u"T"_s)
            settings.remove(u"dbdz"_s, u"Tdbdz"_s);  // the default of Tdbdz is "T"
        Database db;
        QString error;
        QVERIFY(!AccountSet::openOrCreate(db, settings, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.isOpen());
        if (content.isEmpty()) {
            // The reason has to name the full path that was tried, and the failed attempt must not
            // leave a new file there.
            QVERIFY2(error.contains(path), qPrintable(error));
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QCOMPARE(readFile(path), content);
        }
        // Only the last data row has named false, and there the test wrote the data file itself.
        // In the other rows its presence would mean a silent fallback from the named file to the
        // default one.
        QCOMPARE(QFileInfo::exists(AccountSet::defaultFile()), !named);
        QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
    }

    void serverErrorsNeverShowThePassword() {
        Database db;
        QString error;
        // The host is a socket directory that does not exist, so connecting fails without any
        // network or server.
        const QString url = u"postgresql://shop:s3cret@/shop?host=/nonexistent-socket-dir"_s;
        QVERIFY(!AccountSet::openOrCreate(db, namedFile(url), &error));
        // Checked first, since an empty message would pass the next check without proving
        // anything.
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(u"s3cret"_s), qPrintable(error));
    }

    void databaseOfSomethingElseIsRefused() {
        const QString path = AccountSet::defaultFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            Database db;
            QVERIFY(db.open(path, {}, true));
            // A valid SQLite file without bm_yg: it opens without trouble, so the refusal has to
            // come from looking at its tables.
            db.exec(u"create table notes (txt text)"_s);
            db.exec(u"insert into notes values (?)"_s, {u"keep me"_s});
        }
        Database db;
        QString error;
        QVERIFY(!AccountSet::openOrCreate(db, IniFile(), &error));
        QVERIFY2(error.contains(u"bm_yg"_s), qPrintable(error));
        // Opened directly this time, to see that the refusal neither added tables nor lost the
        // row.
        QVERIFY(db.open(path));
        QVERIFY(!db.tableExists(u"bm_yg"_s));
        QCOMPARE(db.scalar(u"select txt from notes"_s).toString(), u"keep me"_s);
    }

    void defaultFilesAreInstalledWhereMissing() {
        const QString mine = QDir(m_home.path()).filePath(u"PrintFormat/xsd.frf"_s);
        // Written before the installation, so it stands for a layout the shop has changed, which
        // must not be overwritten.
        writeFile(mine, "my own layout");
        AccountSet::installDefaultFiles();
        for (const char *folder : {"data", "backup", "PrintFormat"})
            QVERIFY(QFileInfo(QDir(m_home.path()).filePath(QString::fromLatin1(folder))).isDir());
        QCOMPARE(readFile(mine), QByteArray("my own layout"));
        QDirIterator shipped(u":/PrintFormat"_s, QDir::Files, QDirIterator::Subdirectories);
        while (shipped.hasNext()) {
            const QString source = shipped.next();
            // ":/PrintFormat" is 13 characters long, so ":/PrintFormat/xsd.frf" leaves "/xsd.frf"
            // and subfolders are kept.
            const QString copy = QDir(m_home.path()).filePath(u"PrintFormat"_s + source.mid(13));
            QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
            // Qt resource files are read-only and a plain copy inherits that, so the installed
            // copy must have been made writable.
            QVERIFY(QFileInfo(copy).isWritable());
        }
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_Connection.moc"
