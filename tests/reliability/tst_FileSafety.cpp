/*
 * Checks that the account set and its side files survive bad disk conditions and stay closed to
 * other users. Each test builds its own TestShop, brings the disk or a row into one particular
 * state, then calls the real start, sign-in, save, approval or backup code and looks at both the
 * returned error and what is left on disk. The full and read-only cases run on a SmallDisk, a
 * tmpfs mounted for that one test, and are skipped where mounting is not possible. Several tests
 * close the database before they move or copy its file, and that order matters.
 */
#include "app/RememberedPassword.h"
#include "app/SignIn.h"
#include "app/SingleInstance.h"
#include "core/DocumentKinds.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Password.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentStore.h"
#include "maintenance/Backup.h"
#include "masterdata/TBM_YG.h"
#include "support/ScriptedPrompt.h"
#include "ui/DataGrid.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// The account set and the files beside it on disk: what a crash, a full or read-only disk and
// other users of the machine may do to them.
namespace {

// Only the group and other bits count; the owner's own bits may be anything.
constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

// A missing file has no permission bits set and would pass the mask test, so existence is checked
// first and a file that was never written counts as not private.
bool isPrivate(const QString &file) {
    return QFileInfo::exists(file) && !(QFile::permissions(file) & groupOrOther);
}

QString companyName(Database &db) {
    return db.scalar(u"select GSMC from bm_gsxx"_s).toString();
}

// Returns void because QVERIFY needs that: on failure it records the error and returns from this
// helper only, so the calling test goes on to its next line.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small file system of its own under /tmp (tmpfs), unmounted again when it goes.
class SmallDisk {
public:
    // The member m_dir has already created the directory when this body runs, and the tmpfs is
    // mounted over it. Failure does not throw: mounted() stays false and why() holds the reason,
    // which the tests pass to QSKIP.
    explicit SmallDisk(const QByteArray &size) : m_size(size) {
        if (::geteuid() != 0) {
            m_why = "mounting a small file system needs root";
            return;
        }
        const QByteArray options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_why = "this machine does not allow mounting a tmpfs";
            return;
        }
        m_mounted = true;
    }
    // The unmount runs before m_dir is destroyed, so QTemporaryDir then removes a plain empty
    // directory. MNT_DETACH lets the unmount succeed even if a file on the disk is still open, for
    // example after a test that returned early.
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // A copy would unmount the same directory a second time.
    Q_DISABLE_COPY_MOVE(SmallDisk)

    bool mounted() const { return m_mounted; }
    const char *why() const { return m_why; }
    QString path(const QString &relative = {}) const { return m_dir.filePath(relative); }
    // Remounts in place, so files already on the disk stay but can no longer be changed. Clearing
    // write permissions would not do, as the tests run as root here and root ignores them; a
    // read-only mount stops root too.
    bool makeReadOnly() {
        const QByteArray options = "size=" + m_size;
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, options.constData()) == 0;
    }
    // Fills what is left of the disk.
    void fill() {
        // Writes 64 KiB blocks until one no longer fits, then single bytes to use up the
        // remainder. The flush after each write matters: QFile buffers small writes, so only
        // flushing shows that the disk is full. The file stays behind until unfill() removes it.
        QFile filler(path(u"filler"_s));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }
    void unfill() { QFile::remove(path(u"filler"_s)); }

private:
    QTemporaryDir m_dir{u"/tmp/qimora-disk-XXXXXX"_s};
    QByteArray m_size;
    bool m_mounted = false;
    const char *m_why = "";
};

}  // namespace

class tst_FileSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A restore or compaction cut short between its steps leaves data.db missing: the next start
    // puts the kept file back, or names what it found, and never makes a new account set over it.
    void startAfterAnInterruptedSwap_data() {
        QTest::addColumn<QString>("left");  // what lies beside the missing data.db
        QTest::addColumn<bool>("recovered");
        QTest::newRow("the replaced file kept as data.db.old") << u"data.db.old"_s << true;
        QTest::newRow("only the copy being swapped in") << u"restore.tmp"_s << false;
        QTest::newRow("only a compacted copy") << u"temp.db"_s << false;
        // The value junk.old is a marker for the test body, not a file name: the file is still
        // called data.db.old but gets unusable content.
        QTest::newRow("a data.db.old that is no account set") << u"junk.old"_s << false;
    }
    void startAfterAnInterruptedSwap() {
        QFETCH(QString, left);
        QFETCH(bool, recovered);
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"update bm_gsxx set GSMC=?"_s, {u"一号店"_s});
        const QString dataFile = AccountSet::defaultFile();
        // Only the main file is renamed below, so the connection must be closed first: SQLite then
        // moves what is in the write-ahead log into the main file, and the new company name goes
        // with it.
        db.close();
        const QString moved =
            left == u"junk.old" ? dataFile + u".old"_s : shop.file(u"data/"_s + left);
        QVERIFY(QFile::rename(dataFile, moved));
        if (left == u"junk.old")
            writeFile(moved, "not a database");

        QString error;
        const bool opened = AccountSet::openOrCreate(db, IniFile(), &error);
        QCOMPARE(opened, recovered);
        if (recovered) {
            QCOMPARE(companyName(db), u"一号店"_s);
            QVERIFY(!QFile::exists(moved));
        } else {
            // The message has to name the file found, so that someone can act on it, and that file
            // must still be there untouched by name.
            QVERIFY2(error.contains(QFileInfo(moved).fileName()), qPrintable(error));
            QVERIFY(!QFile::exists(dataFile));  // no new account set with the default password
            QVERIFY(QFile::exists(moved));
        }
    }

    // data.db, its backups, Default.ini, Default.key and Install.ini are for their owner only.
    void filesAreReadableByTheirOwnerOnly() {
        TestShop shop;
        Database &db = shop.db();
        db.close();
        // The -wal and -shm files have to go too, since SQLite matches them to a database by name
        // and a stale log must not meet a new file.
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(AccountSet::defaultFile() + suffix);
        QString error;
        QVERIFY2(AccountSet::openOrCreate(db, IniFile(), &error), qPrintable(error));
        QVERIFY(isPrivate(AccountSet::defaultFile()));

        const QString backup = shop.file(u"backup/b.bak"_s);
        QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), backup));
        QVERIFY(isPrivate(backup));

        const QString ini = shop.file(u"Default.ini"_s);
        writeFile(ini, "[dl]\nuser=sa\n");
        // Opened to others on purpose, so the result does not depend on the umask: save() has to
        // take the permission away again.
        QFile::setPermissions(ini, QFile::permissions(ini) | QFileDevice::ReadOther);
        IniFile settings(ini);
        settings.setValue(u"dl"_s, u"mm"_s, RememberedPassword::seal(u"123"_s));
        QVERIFY(settings.save());
        QVERIFY(isPrivate(ini));
        // The test never writes the key file itself; isPrivate() also fails if sealing the
        // password has not left one.
        QVERIFY(isPrivate(RememberedPassword::keyFile()));

        const QString install = InstallSettings::filePath();
        writeFile(install, "[install]\ndatabasePassword=geheim\n");
        // Nothing is saved between here and the check, so merely reading the password has to
        // tighten the file.
        QFile::setPermissions(install, QFile::permissions(install) | QFileDevice::ReadOther);
        QCOMPARE(InstallSettings::databasePassword(), u"geheim"_s);
        QVERIFY(isPrivate(install));
    }

    // An employee row without a password signs in with nothing; an empty password stored on
    // purpose (as its hash) does.
    void passwordRules_data() {
        QTest::addColumn<QVariant>("stored");  // null: no MM at all
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("no password set, empty typed") << QVariant() << QString() << false;
        QTest::newRow("empty MM, empty typed") << QVariant(u""_s) << QString() << false;
        QTest::newRow("hash of the empty password")
            << QVariant(hashPassword({})) << QString() << true;
        QTest::newRow("hash, right password")
            << QVariant(hashPassword(u"123"_s)) << u"123"_s << true;
        QTest::newRow("hash, empty typed")
            << QVariant(hashPassword(u"123"_s)) << QString() << false;
        QTest::newRow("older plain password") << QVariant(u"abc"_s) << u"abc"_s << true;
        QTest::newRow("older plain password, case") << QVariant(u"abc"_s) << u"ABC"_s << false;
    }
    void passwordRules() {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, signsIn);
        TestShop shop;
        shop.db().exec(u"insert into bm_yg (BM,MC,DLMC,MM) values (?,?,?,?)"_s,
                       {u"001"_s, u"张三"_s, u"zs"_s, stored});
        SignIn signIn(shop.db());
        // Only Ok counts as signed in; the different kinds of refusal are not told apart here.
        QCOMPARE(signIn.attempt(u"zs"_s, typed) == SignIn::Result::Ok, signsIn);
    }

    // A new employee has no password and cannot sign in with an empty one; the employees
    // window gives the initial password, which then signs in.
    void newEmployeeGetsTheInitialPasswordFromTheEmployeesWindow() {
        TestShop shop;
        ScriptedPrompt prompt;
        shop.db().exec(u"insert into bm_yg (BM,MC,DLMC) values (?,?,?)"_s,
                       {u"001"_s, u"张三"_s, u"zs"_s});
        QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, {}), SignIn::Result::WrongPassword);
        TBM_YG window;
        window.show();
        // Waits for the row, which need not be loaded yet when show() returns.
        QTRY_COMPARE(window.rowSet()->rowCount(), 1);
        window.grid()->setCurrentRow(0);
        auto *button = window.findChild<QToolButton *>(u"SpeedButton_MM"_s);
        QVERIFY(button);
        button->click();  // No: nothing changes
        // The initial password must be refused before the Yes, or the Ok further down would not
        // prove that the button set it.
        QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, InstallSettings::initialPassword()),
                 SignIn::Result::WrongPassword);
        // Has to be queued before the click, because the question is asked while the click is
        // handled.
        prompt.answer(QMessageBox::Yes);
        button->click();
        QVERIFY(prompt.texts().value(0).contains(u"张三"_s));
        QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, InstallSettings::initialPassword()),
                 SignIn::Result::Ok);
        QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, {}), SignIn::Result::WrongPassword);
    }

    // A full disk: a save, an approval and a backup fail with the engine's reason, nothing is
    // half written, and once there is room again the account set is sound and works.
    void fullDiskFailsCleanly() {
        // Declared before the shop, so it is destroyed after it and the shop's connection is gone
        // before the unmount.
        SmallDisk disk("24m");
        if (!disk.mounted())
            QSKIP(disk.why());
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 2, 10, 20);
        addSupplier(db, u"G1"_s, u"供货商"_s);
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        DocumentStore store(db, rkd);
        const QList<QVariantMap> line{{{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 5}, {u"JE"_s, 10}}};
        store.save({{u"ID"_s, u"r1"_s}, {u"GHSBM"_s, u"G1"_s}, {u"ZJE"_s, 10}}, line);
        db.close();
        const QString file = disk.path(u"data.db"_s);
        QVERIFY(QFile::copy(AccountSet::defaultFile(), file));
        // The same db object now points at the copy on the small disk, so the store built on it
        // works there as well.
        QVERIFY(db.open(file));
        // Empties the write-ahead log before the disk is filled. Otherwise later writes could
        // reuse space the log already holds and succeed on a full disk.
        db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        disk.fill();

        QList<QVariantMap> many;
        // Large enough not to slip into leftover space: the remarks alone take 2000 x 40
        // characters x 3 bytes in UTF-8, or 240,000 bytes.
        for (int i = 0; i < 2000; ++i)
            many << QVariantMap{{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 1}, {u"BZ"_s, QString(40, u'长')}};
        QVERIFY_THROWS_EXCEPTION(DbError, store.save({{u"ID"_s, u"r2"_s}}, many));
        ApprovalRunner::Result approval = ApprovalRunner(db, rkd).approve(u"r1"_s);
        QCOMPARE(approval.status, ApprovalRunner::Result::Failed);
        QVERIFY(!approval.error.isEmpty());
        QString reason;
        QVERIFY(!Backup::copyDatabase(db, file, disk.path(u"copy.bak"_s), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!QFile::exists(disk.path(u"copy.bak"_s)));
        // Neither the finished name nor the partial file may remain after a failed backup.
        QVERIFY(!QFile::exists(disk.path(u"copy.bak.part"_s)));

        disk.unfill();
        QCOMPARE(db.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QCOMPARE(db.scalar(u"select count(*) from rkd_zb where id='r2'"_s).toInt(), 0);
        QCOMPARE(db.scalar(u"select count(*) from rkd_mx where id='r2'"_s).toInt(), 0);
        // The failed approval must leave no trace: r1 is still unapproved and the stock is the
        // initial 10. The same approval then succeeds with room on the disk and adds the 5 of its
        // line, giving 15.
        QCOMPARE(store.approvalMark(u"r1"_s), u"F"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QVERIFY(ApprovalRunner(db, rkd).approve(u"r1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 15.0);
        db.close();
    }

    // A read-only account set or program folder is reported at start, as what it is.
    void readOnlyFolderIsReportedAtStart() {
        SmallDisk disk("24m");
        if (!disk.mounted())
            QSKIP(disk.why());
        TestShop shop;
        Database &db = shop.db();
        db.close();
        QDir(disk.path()).mkpath(u"data"_s);
        // The order is fixed: the copy must be made while the disk is writable, and before
        // ProgramFolder changes, because defaultFile() has to name the shop's file here.
        QVERIFY(QFile::copy(AccountSet::defaultFile(), disk.path(u"data/data.db"_s)));
        QVERIFY(disk.makeReadOnly());
        ProgramFolder::set(disk.path());

        QString error;
        QVERIFY(!AccountSet::openOrCreate(db, IniFile(), &error));
        QVERIFY2(error.contains(u"只读"_s), qPrintable(error));

        ScriptedPrompt prompt;
        SingleInstance instance(disk.path());
        QVERIFY(!instance.acquireOrTell());
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY2(prompt.lastText().contains(u"无法在程序文件夹中写入文件"_s),
                 qPrintable(prompt.lastText()));
        // The program folder is shared by the whole process, so it is set back before the disk it
        // names is unmounted.
        ProgramFolder::set(shop.folder());
    }
};

// The employees window is a widget and needs a QApplication, which QTEST_MAIN creates when Qt
// Widgets is linked.
QTEST_MAIN(tst_FileSafety)
#include "tst_FileSafety.moc"
