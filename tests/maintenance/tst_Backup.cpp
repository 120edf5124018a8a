/*
 * Runs backup, restore, compaction, exit backup and the removal of leftovers on the files of a
 * test shop, then checks the messages, the files on disk and the data inside them. Scripted
 * prompts and file dialogs play the user: answers are queued before a command runs, and without
 * one the tests expect a refused question or a cancelled dialog. The company name serves as a
 * marker that tells which state of the account set a file holds. Tests that work on the account
 * set's file skip on PostgreSQL. Some go through BackupCommands for the messages, others call
 * Backup directly for its result and reason.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/IniFile.h"
#include "data/AccountSet.h"
#include "data/RowSetModel.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "documents/framework/GoodsLookup.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupCommands.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Takes any open database, so the same query tells the state of the account set in use and of a
// backup opened beside it.
QString companyName(Database &db) {
    return db.scalar(u"select GSMC from bm_gsxx"_s).toString();
}
// There is no where clause and no insert: the marker relies on bm_gsxx already having a row.
void setCompanyName(Database &db, const QString &name) {
    db.exec(u"update bm_gsxx set GSMC=?"_s, {name});
}
// QVERIFY leaves only this helper when the file cannot be opened; the test is marked failed but
// its caller runs on. The folder must exist already, since QFile creates none. Leaving the
// function closes the file, so its bytes are on disk when the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class tst_Backup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Commands are looked up by name later, as with XT_ZTBF in the test of the list still filling
    // in, so they have to be registered before any test runs.
    void initTestCase() { BackupCommands::registerCommands(); }

    // Runs only where the others skip: with the account set on a server, each of the commands
    // gives the same note and opens no file dialog.
    void serverAccountSetNamesTheServerBackup() {
        if (!test::TestShop::usesPostgres())
            QSKIP("the account set is a file here");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        BackupCommands::backUpAccountSet(nullptr);
        BackupCommands::restoreAccountSet(nullptr);
        BackupCommands::compactAccountSet(nullptr);
        BackupCommands::exitBackup(nullptr);
        QCOMPARE(prompt.texts(), QStringList(4, BackupCommands::serverNote()));
        QVERIFY(files.requests().isEmpty());
    }

    void backupAndRestoreRoundTrip() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        Database &db = shop.db();
        setCompanyName(db, u"一号店"_s);
        // The search index's own table and triggers belong to the account set.
        QVERIFY(GoodsLookup::ensureSearchIndex(db));

        // The proposed name is the day's date; ".bak" is always appended.
        files.answer(shop.file(u"backup/x.bak"_s));
        BackupCommands::backUpAccountSet(nullptr);
        QCOMPARE(files.requests().last().kind, FileRequest::Save);
        // The directory passed to the dialog carries the proposed file name at its end.
        QVERIFY(files.requests().last().directory.endsWith(Backup::datedName()));
        QCOMPARE(prompt.lastText(), u"备份成功！"_s);
        const QString backup = shop.file(u"backup/x.bak.bak"_s);
        QVERIFY(QFile::exists(backup));
        QVERIFY(Backup::isAccountSet(backup));

        // A second backup of the name keeps the first one.
        setCompanyName(db, u"改过的"_s);
        // The same name is chosen again. The earlier file keeps the plain name x.bak.bak and the
        // new one gets the time of day, as in x.bak-153012.bak.
        files.answer(shop.file(u"backup/x.bak"_s));
        BackupCommands::backUpAccountSet(nullptr);
        const QStringList both =
            QDir(shop.file(u"backup"_s)).entryList({u"x.bak*.bak"_s}, QDir::Files, QDir::Name);
        // Sorted by name the file with the time comes first, because "-" sorts before ".".
        QCOMPARE(both.size(), 2);
        QVERIFY(both.first().contains(QRegularExpression(u"^x\\.bak-\\d{6}\\.bak$"_s)));
        QVERIFY(Backup::isAccountSet(backup));
        {
            // The inner block closes this connection before the same file is offered for
            // restoring.
            Database first;
            QVERIFY(first.open(backup));
            QCOMPARE(companyName(first), u"一号店"_s);
        }

        // Restoring asks first; "no" leaves the account set alone.
        files.answer(backup);
        // No answer is queued for the question, which counts as "no". The question is still the
        // last text afterwards, so a refusal brings no further message.
        BackupCommands::restoreAccountSet(nullptr);
        QCOMPARE(prompt.lastText(), u"恢复将替换当前帐套，是否继续？"_s);
        QCOMPARE(companyName(db), u"改过的"_s);

        files.answer(backup);
        prompt.answer(QMessageBox::Yes);
        BackupCommands::restoreAccountSet(nullptr);
        QCOMPARE(files.requests().last().kind, FileRequest::Open);
        // Only the first line is fixed text; what follows names the kept file, which is checked
        // below.
        QCOMPARE(prompt.lastText().section(u'\n', 0, 0), u"成功恢复数据！"_s);
        QVERIFY(db.isOpen());
        QCOMPARE(companyName(db), u"一号店"_s);
        // The replaced account set is kept in backup/, named in the message.
        const QStringList kept = QDir(shop.file(u"backup"_s)).entryList({u"恢复前*.bak"_s});
        QCOMPARE(kept, QStringList{u"恢复前"_s + Backup::datedName() + u".bak"_s});
        QVERIFY(prompt.lastText().endsWith(kept.first()));
        {
            Database replaced;
            QVERIFY(replaced.open(shop.file(u"backup/"_s + kept.first())));
            // The kept copy holds the name set just before the restore, so a mistaken restore can
            // be undone from it.
            QCOMPARE(companyName(replaced), u"改过的"_s);
        }
        // Neither the temporary copy nor the file swapped out may stay beside data.db once the
        // restore has succeeded.
        QVERIFY(!QFile::exists(shop.file(u"data/restore.tmp"_s)));
        QVERIFY(!QFile::exists(shop.file(u"data/data.db.old"_s)));
        // The database keeps working and the restored file is the one in use.
        setCompanyName(db, u"二号店"_s);
        // Closing and opening again by path proves that the last write went into data.db itself. A
        // connection still bound to the file that was swapped out would show the new name only
        // until it was closed.
        db.close();
        QVERIFY(db.open(shop.file(u"data/data.db"_s)));
        QCOMPARE(companyName(db), u"二号店"_s);

        // Cancelled dialogs do nothing.
        prompt.clear();
        // With no file answer queued both dialogs count as cancelled. The messages were cleared
        // first, so an empty list means these two calls said nothing.
        BackupCommands::backUpAccountSet(nullptr);
        BackupCommands::restoreAccountSet(nullptr);
        QVERIFY(prompt.messages().isEmpty());
    }

    // A long list of an open window still filling in while idle holds a statement open; backup,
    // restore and compaction read it to its end first and then work, and the list stays whole.
    void aListStillFillingInDoesNotStopTheFileWork_data() {
        // The message is compared by its beginning, since a restore adds further lines after the
        // success text.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("账套备份") << u"XT_ZTBF"_s << u"备份成功！"_s;
        QTest::newRow("账套恢复") << u"XT_ZTHF"_s << u"成功恢复数据！"_s;
        QTest::newRow("压缩修复") << u"XT_YSXF"_s << u"帐套压缩修复成功！"_s;
    }
    void aListStillFillingInDoesNotStopTheFileWork() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        QFETCH(QString, command);
        QFETCH(QString, message);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        Database &db = shop.db();
        const QString backup = shop.file(u"backup/before.bak"_s);
        QDir().mkpath(shop.file(u"backup"_s));
        // This backup is taken before the articles are inserted, so it holds none of them. That
        // matters for the row count checked at the end.
        QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), backup));
        const int articles = 3000;
        {
            // One transaction covers all inserts and is committed before the list is loaded, so no
            // write is pending when the command runs.
            Transaction tx(db);
            // The number is padded to four digits, A0000 to A2999, so text order and number order
            // agree.
            for (int i = 0; i < articles; ++i)
                db.exec(u"insert into bm_sp (BM, MC, LB) values (?, ?, '01')"_s,
                        {u"A%1"_s.arg(i, 4, 10, QChar(u'0')), u"商品"_s});
            tx.commit();
        }
        QWidget window;
        auto *list = new RowSetModel(&window);
        list->setIncrementalLoading(true);
        list->setColumns({RowSetColumn::text(u"BM"_s, u"商品编码"_s, 50)});
        list->load(db, u"select BM from bm_sp order by BM"_s);
        // The test means something only while rows are still to be fetched. If the model ever
        // loads larger portions, the number of articles has to grow with it.
        QVERIFY(list->canFetchMore({}));  // still filling in

        // The backup gets a new name and the restore gets the file prepared above. Compaction asks
        // for no file, so the answer stays unused there.
        files.answer(command == u"XT_ZTBF"_s ? shop.file(u"backup/x"_s) : backup);
        // Set as the default and not queued, so each question is agreed to, whether the command
        // asks one or not.
        prompt.defaultAnswer = QMessageBox::Yes;
        WindowCatalog::command(command)(nullptr);
        QVERIFY2(prompt.lastText().startsWith(message), qPrintable(prompt.lastText()));
        // After the restore the account set in use no longer has these articles. The full 3000
        // rows therefore show that the list was read to its end before the file was swapped, not
        // after.
        QCOMPARE(list->rowCount(), articles);
        QVERIFY(list->lastError().isEmpty());
        QVERIFY(db.isOpen());
    }

    // What a restore is offered, and why it is refused: the account set in use stays exactly
    // as it was, byte for byte, and the message says why on its second line.
    void restoreRefusesWhatIsNoAccountSet_data() {
        // The value is either a keyword for one of the branches below or, when it begins with
        // "create", an SQL statement run on a good backup. The reason is a part of the message's
        // second line.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("junk") << u"junk"_s << u"不是数据库文件"_s;
        // The expected word is short on purpose of the check's breadth: 数据库 also occurs in
        // 不是数据库文件, so either wording about a damaged database passes.
        QTest::newRow("truncated account set") << u"truncated"_s << u"数据库"_s;
        // SQLite opens a file of zero bytes as a valid database without tables, so the refusal
        // comes from the missing tables and not from the file format.
        QTest::newRow("empty file") << u"empty"_s << u"没有数据表"_s;
        QTest::newRow("database of another program") << u"other"_s << u"没有数据表"_s;
        // Each table of the schema is there by name but has the single column x, so a check of
        // table names alone would accept this file.
        QTest::newRow("look-alike: the tables, other columns") << u"lookalike"_s << u"没有字段"_s;
        QTest::newRow("newer schema version") << u"newer"_s << u"比本程序"_s;
        QTest::newRow("missing file") << u"missing"_s << u"文件不存在"_s;
        // Such a file has all the right tables and data. The trigger would come along with the
        // restore and delete sales rows whenever a customer is updated.
        QTest::newRow("a trigger of its own")
            << u"create trigger wipe after update on bm_kh begin delete from xsd_zb; end"_s
            << u"触发器 wipe"_s;
        // The search index has a trigger of this name, and the round trip above restores one
        // without complaint. Here the body differs, so the name alone must not be enough to accept
        // it.
        QTest::newRow("a trigger under the search index's name")
            << u"create trigger bm_sp_fts_ai after insert on bm_sp begin delete from xsd_zb; end"_s
            << u"触发器 bm_sp_fts_ai"_s;
        QTest::newRow("a view") << u"create view kh as select * from bm_kh"_s << u"视图 kh"_s;
        QTest::newRow("a table") << u"create table extra (x text)"_s << u"数据表 extra"_s;
    }
    void restoreRefusesWhatIsNoAccountSet() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        QFETCH(QString, file);
        QFETCH(QString, reason);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        Database &db = shop.db();
        setCompanyName(db, u"一号店"_s);
        const QString chosen = shop.file(u"backup/chosen.bak"_s);
        QDir().mkpath(shop.file(u"backup"_s));
        if (file == u"junk") {
            // 22 bytes repeated 300 times make 6600, more than the 100 bytes of an SQLite header,
            // so the file is refused for its content and not for being too short.
            writeFile(chosen, QByteArray("not a database at all\n").repeated(300));
        } else if (file == u"truncated") {
            QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), chosen + u".full"_s));
            QFile full(chosen + u".full"_s);
            QVERIFY(full.open(QIODevice::ReadOnly));
            // The first half keeps the header of a real database while later pages are gone, so
            // looking at the start of the file is not enough to detect it.
            writeFile(chosen, full.read(full.size() / 2));
        } else if (file == u"empty") {
            writeFile(chosen, {});
        } else if (file == u"other" || file == u"lookalike") {
            Database other;
            QVERIFY(other.open(chosen, {}, true));
            // One foreign table stands for another program's database; the look-alike gets every
            // table name of the schema, but with the wrong columns.
            if (file == u"other")
                other.exec(u"create table notes (x text)"_s);
            else
                for (const TableDef &t : Schema::tables())
                    other.exec(u"create table %1 (x text)"_s.arg(t.name));
        } else if (file == u"newer") {
            // Only the stored version is raised, by one. Tables and columns still fit, which
            // leaves the version as the one reason to refuse.
            QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), chosen));
            Database newer;
            QVERIFY(newer.open(chosen));
            newer.exec(u"update qimora_meta set value=? where name='version'"_s,
                       {QString::number(Schema::version + 1)});
        } else if (file.startsWith(u"create"_s)) {
            // A backup of this account set, its search index in use, with something added.
            QVERIFY(GoodsLookup::ensureSearchIndex(db));
            QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), chosen));
            Database added;
            QVERIFY(added.open(chosen));
            // The copy already has the search index's trigger of this name, and creating a second
            // one would fail, so the real one is dropped first.
            if (file.contains(u"bm_sp_fts_ai"_s))
                added.exec(u"drop trigger bm_sp_fts_ai"_s);
            added.exec(file);
        }
        // A file that cannot be opened gives an empty array. For the missing file both readings
        // are therefore empty and equal, while the account set's own bytes are checked not to be
        // empty before they are relied on.
        const auto bytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray chosenBefore = bytes(chosen);
        // Writes may still lie in the log beside the file. The checkpoint moves them into the main
        // file and empties the log, so the bytes read next are the whole state and a later
        // checkpoint has nothing left to change in them.
        db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        const QByteArray before = bytes(AccountSet::defaultFile());
        QVERIFY(!before.isEmpty());

        files.answer(chosen);
        prompt.answer(QMessageBox::Yes);  // replace the account set
        BackupCommands::restoreAccountSet(nullptr);
        // The question and the failure, nothing more.
        QCOMPARE(prompt.messages().size(), 2);
        const QStringList text = prompt.lastText().split(u'\n');
        QCOMPARE(text.value(0), u"恢复失败，请重试!"_s);
        QVERIFY2(text.value(1).contains(reason), qPrintable(prompt.lastText()));
        QVERIFY(db.isOpen());
        QCOMPARE(companyName(db), u"一号店"_s);
        QCOMPARE(bytes(AccountSet::defaultFile()), before);
        // A refused restore has to clear its working files just as a successful one does.
        QVERIFY(!QFile::exists(shop.file(u"data/restore.tmp"_s)));
        QVERIFY(!QFile::exists(shop.file(u"data/data.db.old"_s)));
        QCOMPARE(bytes(chosen), chosenBefore);  // the chosen file is left as it was
    }

    // A backup of an earlier version is swapped in, then upgraded, after a copy of it as it came:
    // it lacks the columns added since (the reorder points of the articles), which the upgrade
    // adds.
    void restoreOfAnOlderVersionIsUpgraded() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        Database &db = shop.db();
        setCompanyName(db, u"旧账套"_s);
        const QString old = shop.file(u"backup/old.bak"_s);
        QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), old));
        {
            Database older;
            QVERIFY(older.open(old));
            // The copy is turned into an older account set by hand: the version is set back to 2
            // and the columns added since are dropped below. The version alone would let an
            // upgrade that adds nothing go unnoticed.
            older.exec(u"update qimora_meta set value='2' where name='version'"_s);
            older.exec(u"insert into bm_sp (BM,MC,LB) values (?,?,?)"_s,
                       {u"A1"_s, u"旧货"_s, u"01"_s});
            older.exec(u"alter table bm_sp drop column ZDKC"_s);
            older.exec(u"alter table bm_sp drop column ZGKC"_s);
        }
        // The account set in use gets another name after the copy was made, so reading 旧账套 later
        // proves the swap.
        setCompanyName(db, u"现在的"_s);
        QString reason;
        QVERIFY2(Backup::restore(db, old, AccountSet::defaultFile(), &reason), qPrintable(reason));
        QCOMPARE(companyName(db), u"旧账套"_s);
        QCOMPARE(db.scalar(u"select MC from bm_sp where BM=?"_s, {u"A1"_s}).toString(), u"旧货"_s);
        QVERIFY(db.columns(u"bm_sp"_s).contains(u"ZDKC"_s, Qt::CaseInsensitive));
        QCOMPARE(Schema::storedVersion(db), Schema::version);
        QVERIFY(!SchemaUpgrade::needed(db));
        // The copy made before the upgrade lies beside the account set and carries the version it
        // came with, here data.db.v2.bak.
        const QString before = AccountSet::defaultFile() + u".v2.bak"_s;
        QVERIFY(QFile::exists(before));
        Database kept;
        QVERIFY(kept.open(before));
        // The upgrade must not have touched this copy: it still says 2 while the account set in
        // use has the current version.
        QCOMPARE(Schema::storedVersion(kept), 2);
        QVERIFY(!QFile::exists(shop.file(u"data/data.db.old"_s)));
    }

    // The rows of a file live partly in the log beside it while a program has it open: the
    // account set in use is refused as its own backup (its copy would be an older state), and a
    // chosen file whose log lies beside it is restored with what the log holds.
    void restoreTakesWhatTheLogBesideTheFileHolds() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        Database &db = shop.db();
        setCompanyName(db, u"一号店"_s);
        QString reason;
        // The last argument is the folder where the replaced account set would be kept. The check
        // below finds no such copy in it, so the refusal comes before anything is written there.
        QVERIFY(!Backup::restore(db, AccountSet::defaultFile(), AccountSet::defaultFile(), &reason,
                                 shop.file(u"backup"_s)));
        QVERIFY2(reason.contains(u"正在使用的帐套"_s), qPrintable(reason));
        QCOMPARE(companyName(db), u"一号店"_s);
        QVERIFY(QDir(shop.file(u"backup"_s)).entryList({u"恢复前*"_s}).isEmpty());

        // Another shop's account set, copied with its log while its program still ran.
        const QString other = shop.file(u"other/data.db"_s);
        const QString copied = shop.file(u"backup/copied.bak"_s);
        QDir().mkpath(shop.file(u"other"_s));
        QDir().mkpath(shop.file(u"backup"_s));
        QVERIFY(Backup::copyDatabase(db, AccountSet::defaultFile(), other));
        {
            Database running;
            QVERIFY(running.open(other));
            // The write-ahead log with automatic checkpoints switched off holds the next update in
            // the -wal file. The main file alone still says 一号店.
            running.exec(u"PRAGMA journal_mode=WAL"_s);
            running.exec(u"PRAGMA wal_autocheckpoint=0"_s);
            running.exec(u"update bm_gsxx set GSMC=?"_s, {u"二号店"_s});
            QVERIFY(QFileInfo(other + u"-wal"_s).size() > 0);
            // Both files are copied while the connection is open. Closing the last connection
            // would normally move the log into the main file and delete it, and there would be
            // nothing left to test.
            QVERIFY(QFile::copy(other, copied));
            QVERIFY(QFile::copy(other + u"-wal"_s, copied + u"-wal"_s));
        }
        QVERIFY2(Backup::restore(db, copied, AccountSet::defaultFile(), &reason),
                 qPrintable(reason));
        // This name was only in the log, so a restore that took the main file alone would give
        // 一号店.
        QCOMPARE(companyName(db), u"二号店"_s);
        QVERIFY(!QFile::exists(shop.file(u"data/restore.tmp-wal"_s)));
    }

    // A backup that cannot be written says why on a second line.
    void failedBackupGivesTheReason() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        // The folder does not exist, so the backup cannot be created there.
        files.answer(shop.file(u"no/such/folder/x"_s));
        BackupCommands::backUpAccountSet(nullptr);
        const QStringList text = prompt.lastText().split(u'\n');
        QCOMPARE(text.value(0), u"备份失败，请重试！"_s);
        // Only the presence of a reason is checked, not its wording.
        QVERIFY2(!text.value(1).trimmed().isEmpty(), qPrintable(prompt.lastText()));
    }

    // Backups are readable by their owner only.
    void backupIsPrivate() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        const QString copy = shop.file(u"backup/p.bak"_s);
        QVERIFY(Backup::copyDatabase(shop.db(), AccountSet::defaultFile(), copy));
        // The mask covers the read, write and execute bits of group and others, and none of them
        // may be set. The owner's bits lie outside it and are checked on the next line.
        QCOMPARE(QFile::permissions(copy) & 0x0077, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(copy).testFlag(QFileDevice::ReadOwner));
    }

    // The copy is asked for through the very connection that has an uncommitted change. It must
    // hold the last committed state, neither the pending name nor half a write.
    void backupTakenInsideAWriteIsConsistent() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        setCompanyName(shop.db(), u"已提交"_s);
        Transaction tx(shop.db());
        setCompanyName(shop.db(), u"未提交"_s);
        const QString copy = shop.file(u"copy.bak"_s);
        QString error;
        QVERIFY2(Backup::copyDatabase(shop.db(), AccountSet::defaultFile(), copy, &error),
                 qPrintable(error));
        // The commit comes only after the copy is finished, so the copy cannot have picked up the
        // new name from it.
        tx.commit();
        Database check;
        QVERIFY(check.open(copy));
        QCOMPARE(companyName(check), u"已提交"_s);
    }

    void compaction() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        Database &db = shop.db();
        setCompanyName(db, u"一号店"_s);
        // Writing 200 rows of 400 characters and deleting them all leaves free pages in the file,
        // which gives compaction something to do.
        for (int i = 0; i < 200; ++i)
            db.exec(u"insert into bm_xm (BM,MC,SZ) values (?,?,?)"_s,
                    {u"X%1"_s.arg(i), QString(400, u'x'), false});
        db.exec(u"delete from bm_xm"_s);

        BackupCommands::compactAccountSet(nullptr);  // No: nothing happens
        QCOMPARE(prompt.texts(), QStringList{u"您确信要压缩、修复帐套吗？"_s});
        // With No as the default button, a hasty Enter does not start the compaction.
        QCOMPARE(prompt.last().defaultButton, QMessageBox::No);

        prompt.answer(QMessageBox::Yes);
        BackupCommands::compactAccountSet(nullptr);
        QCOMPARE(prompt.lastText(), u"帐套压缩修复成功！"_s);
        QVERIFY(db.isOpen());
        QCOMPARE(companyName(db), u"一号店"_s);
        // The compacted copy is built under this name in the data folder and must be gone once it
        // has taken the account set's place.
        QVERIFY(!QFile::exists(shop.file(u"data/temp.db"_s)));
        QVERIFY(Backup::isAccountSet(shop.file(u"data/data.db"_s)));

        // A missing database file: the reason is given and no temp.db is left behind.
        QString reason;
        // The path names a file that does not exist while the database is open on the real one.
        // The failure has to leave that connection usable, as the last check shows.
        QVERIFY(!Backup::compact(db, shop.file(u"data/missing.db"_s), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!QFile::exists(shop.file(u"data/temp.db"_s)));
        QVERIFY(db.isOpen());
    }

    // Another till with the file open keeps it: restore and compaction refuse, the backup
    // works, and the other till's writes stay in the file in use.
    void fileOpenOnAnotherTillIsNeitherRestoredNorCompacted() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        Database &db = shop.db();
        const QString dataFile = shop.file(u"data/data.db"_s);
        setCompanyName(db, u"一号店"_s);
        const QString backup = shop.file(u"backup/x.bak"_s);
        QVERIFY(Backup::copyDatabase(db, dataFile, backup));

        Database otherTill;
        // A second connection to the same file plays the other till. It stays open through the
        // refusals below and is closed only before the last restore.
        QVERIFY(otherTill.open(dataFile));
        // The name changes after the backup was taken: 一号店 is now only in the backup and 二号店 only
        // in the file in use.
        setCompanyName(otherTill, u"二号店"_s);
        QString reason;
        QVERIFY(!Backup::restore(db, backup, dataFile, &reason));
        QVERIFY2(reason.contains(u"其它程序"_s), qPrintable(reason));
        QVERIFY(!Backup::compact(db, dataFile, &reason));
        QVERIFY2(reason.contains(u"其它程序"_s), qPrintable(reason));
        // The user agrees to the compaction, so what stops it is the open file and not the answer.
        prompt.answer(QMessageBox::Yes);
        BackupCommands::compactAccountSet(nullptr);
        QVERIFY(prompt.lastText().startsWith(u"帐套压缩修复失败，原因："_s));
        QVERIFY(db.isOpen());
        setCompanyName(otherTill, u"三号店"_s);
        // Reading through the first connection what the second has just written shows that both
        // are still on the same file. Had it been swapped, the other till would go on writing into
        // a file nobody uses.
        QCOMPARE(companyName(db), u"三号店"_s);
        QVERIFY(!QFile::exists(shop.file(u"data/restore.tmp"_s)));
        QVERIFY(!QFile::exists(shop.file(u"data/temp.db"_s)));

        // A backup while the other till writes.
        files.answer(shop.file(u"backup/y"_s));
        BackupCommands::backUpAccountSet(nullptr);
        QCOMPARE(prompt.lastText(), u"备份成功！"_s);

        // Once the other till has left, restoring works.
        otherTill.close();
        QVERIFY2(Backup::restore(db, backup, dataFile, &reason), qPrintable(reason));
        // The backup's state replaces 三号店, the name the other till wrote last.
        QCOMPARE(companyName(db), u"一号店"_s);
    }

    // A name already taken gets the time of day, then a number; a free one is kept as it is.
    void freeNameNeverReplaces_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{u"20261220.bak"_s} << u"20261221.bak"_s
                              << u"20261221.bak"_s;
        // With the clock at 15:30:12 the taken 20261221.bak becomes 20261221-153012.bak: the time
        // goes before the suffix.
        QTest::newRow("taken") << QStringList{u"20261221.bak"_s} << u"20261221.bak"_s
                               << u"20261221-153012.bak"_s;
        // When the name with the time is taken too, a number follows it, starting at 2.
        QTest::newRow("taken twice in the second")
            << QStringList{u"20261221.bak"_s, u"20261221-153012.bak"_s} << u"20261221.bak"_s
            << u"20261221-153012-2.bak"_s;
        QTest::newRow("no suffix")
            << QStringList{u"20261221"_s} << u"20261221"_s << u"20261221-153012"_s;
    }
    void freeNameNeverReplaces() {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Only names in a folder matter here, so neither a shop nor a database is needed and the
        // test runs on both engines.
        const QTemporaryDir dir;
        for (const QString &e : existing)
            writeFile(dir.filePath(e), "x");
        // A fixed time is passed in, which is what lets the expected names be written out in full.
        const QDateTime now(QDate(2026, 12, 21), QTime(15, 30, 12));
        QCOMPARE(Backup::freeName(dir.filePath(name), now), dir.filePath(expected));
    }

    void exitBackupFolders_data() {
        QTest::addColumn<QString>("bf");  // relative to the shop; "<none>" for empty
        QTest::addColumn<bool>("backupFolder");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QStringList>("messages");
        const QString name = Backup::datedName() + u".bak"_s;
        // The message appears whenever the folder in BF cannot be used, even if the fallback then
        // succeeds.
        const QString fallback = u"备份路径错，自动备份到软件安装目录下面\"backup\""_s;
        // The separator at the end is optional: "safe/" and "safe" lead to the same file.
        QTest::newRow("bf folder with separator")
            << u"safe/"_s << true << u"safe/"_s + name << QStringList();
        QTest::newRow("bf folder without separator")
            << u"safe"_s << true << u"safe/"_s + name << QStringList();
        QTest::newRow("bf empty") << u"<none>"_s << true << u"backup/"_s + name
                                  << QStringList{fallback};
        QTest::newRow("bf missing")
            << u"gone/"_s << true << u"backup/"_s + name << QStringList{fallback};
        // An empty expected file means that no copy can be made, so the fallback message is
        // followed by the failure and the file checks below are left out.
        QTest::newRow("no backup folder either")
            << u"gone/"_s << false << QString() << QStringList{fallback, u"备份失败！"_s};
    }
    void exitBackupFolders() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        QFETCH(QString, bf);
        QFETCH(bool, backupFolder);
        QFETCH(QString, expectedFile);
        QFETCH(QStringList, messages);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        // The folder safe exists in every run and gone in none, so the BF value decides which case
        // is tested.
        QDir(shop.folder()).mkpath(u"safe"_s);
        if (backupFolder)
            QDir(shop.folder()).mkpath(u"backup"_s);
        else
            QDir(shop.file(u"backup"_s)).removeRecursively();
        // The placeholder becomes an empty value, whereas a relative name is turned into a path
        // inside the shop's folder.
        shop.db().exec(u"update bm_gsxx set BF=?"_s,
                       {bf == u"<none>"_s ? QString() : shop.file(bf)});
        BackupCommands::exitBackup(nullptr);
        QStringList firstLines;  // a failure gives its reason on a second line
        for (const QString &t : prompt.texts())
            firstLines << t.section(u'\n', 0, 0);
        QCOMPARE(firstLines, messages);
        if (!expectedFile.isEmpty()) {
            QVERIFY(Backup::isAccountSet(shop.file(expectedFile)));
            // A second exit the same day replaces the day's copy: one file, the later state.
            setCompanyName(shop.db(), u"后来"_s);
            BackupCommands::exitBackup(nullptr);
            const QFileInfo first(shop.file(expectedFile));
            // The pattern is the date followed by anything, so it would also catch a second copy
            // with the time of day in its name, as manual backups get. A single entry means the
            // day's copy was really replaced.
            const QStringList copies =
                first.dir().entryList({first.completeBaseName() + u"*"_s}, QDir::Files, QDir::Name);
            QCOMPARE(copies, QStringList{first.fileName()});
            Database later;
            QVERIFY(later.open(first.filePath()));
            QCOMPARE(companyName(later), u"后来"_s);
            QCOMPARE(QFile::permissions(first.filePath()) & QFileDevice::ReadOther,
                     QFileDevice::Permissions());
        }
    }

    // What backups, compactions and upgrades killed midway left, and the exit backups of days
    // long gone: the next backup (or start) removes them, only under this program's own names
    // and never while another program holds the folder's lock; manual backups stay.
    void leftoversGoAtTheNextBackupOrStart_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("exit backup") << u"exit"_s;
        QTest::newRow("manual backup") << u"manual"_s;
        QTest::newRow("start") << u"start"_s;
        QTest::newRow("another program holds the lock") << u"locked"_s;
    }
    void leftoversGoAtTheNextBackupOrStart() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        QFETCH(QString, by);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        const QString backup = shop.file(u"backup"_s);
        QDir().mkpath(backup);
        shop.db().exec(u"update bm_gsxx set BF=?"_s, {backup});
        const QDate today = QDate::currentDate();
        auto dated = [&](int daysAgo) { return Backup::datedName(today.addDays(-daysAgo)); };
        // Unfinished copies under the names the program gives its files: the day's backup, one
        // with a time, the copy kept before a restore, the compacted file and the copy made before
        // an upgrade.
        const QStringList stale{u"backup/"_s + dated(2) + u".bak.part"_s,
                                u"backup/"_s + dated(3) + u"-101500.bak.part"_s,
                                u"backup/恢复前"_s + dated(1) + u".bak.part"_s,
                                u"data/temp.db.part"_s, u"data/data.db.v1.bak.part"_s};
        // Near misses that must survive: parts without a date, without .bak or of another
        // database, an exit backup of 29 days, a dated name with a time, which only manual backups
        // get, and one with a letter in front.
        const QStringList kept{u"backup/notes.part"_s,
                               u"backup/"_s + dated(0) + u".part"_s,
                               u"data/other.db.part"_s,
                               u"backup/"_s + dated(29) + u".bak"_s,
                               u"backup/"_s + dated(40) + u"-101500.bak"_s,
                               u"backup/x"_s + dated(40) + u".bak"_s};
        // Thirty days ago is already too old while 29 in the list above is not, so the limit lies
        // exactly between them.
        const QStringList old{u"backup/"_s + dated(30) + u".bak"_s,
                              u"backup/"_s + dated(400) + u".bak"_s};
        for (const QString &f : stale + kept + old)
            writeFile(shop.file(f), "x");
        // Another program copying into the folders right now holds their locks (a live
        // process's lock file, here this test's own).
        std::vector<std::unique_ptr<QLockFile>> locks;
        if (by == u"locked") {
            // Each folder has a lock of its own, so both are taken to protect the leftovers in
            // backup and in data. The locks are released when the list of pointers goes out of
            // scope at the end of the test.
            for (const QString &folder : {backup, shop.file(u"data"_s)}) {
                locks.push_back(std::make_unique<QLockFile>(folder + u"/qimora-copy.lock"_s));
                QVERIFY(locks.back()->tryLock(0));
            }
        }

        // The locked case also runs the exit backup. The backup itself must still be made, as
        // checked at the end; only the clearing up is left out.
        if (by == u"exit" || by == u"locked") {
            BackupCommands::exitBackup(nullptr);
        } else if (by == u"manual") {
            // The chosen name has no suffix and gets .bak appended, which gives the same file name
            // as an exit backup of today.
            files.answer(shop.file(u"backup/"_s + Backup::datedName()));
            BackupCommands::backUpAccountSet(nullptr);
        } else {
            // The shop's own connection is closed first, so that opening the account set anew is
            // like starting the program.
            shop.db().close();
            Database db;
            QString error;
            QVERIFY2(AccountSet::openOrCreate(db, IniFile(), &error), qPrintable(error));
        }
        // Leftovers stay in exactly one case, the locked one; the other three ways all remove
        // them.
        for (const QString &f : stale)
            QVERIFY2(QFile::exists(shop.file(f)) == (by == u"locked"), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFile::exists(shop.file(f)), qPrintable(f));
        // Exit backups older than the days kept go after an exit backup only.
        for (const QString &f : old)
            QVERIFY2(QFile::exists(shop.file(f)) == (by != u"exit" && by != u"locked"),
                     qPrintable(f));
        // Starting the program makes no backup, so there is none to check in that case.
        if (by != u"start")
            QVERIFY(Backup::isAccountSet(shop.file(u"backup/"_s + dated(0) + u".bak"_s)));
    }

    void oldExitBackupsGoByTheDaysKept_data() {
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<QStringList>("left");
        // Counted back from 2026-12-21, 20261121 is 30 days old and goes, while 20261122 is 29
        // days old and stays.
        QTest::newRow("30") << 30 << QStringList{u"20261122.bak"_s, u"20261221.bak"_s};
        QTest::newRow("1") << 1 << QStringList{u"20261221.bak"_s};
        // Zero gives the same result as one day: the copy of the day itself is never removed.
        QTest::newRow("0 keeps today's") << 0 << QStringList{u"20261221.bak"_s};
    }
    void oldExitBackupsGoByTheDaysKept() {
        QFETCH(int, keepDays);
        QFETCH(QStringList, left);
        const QTemporaryDir dir;
        for (const QString &name : {u"20261121.bak"_s, u"20261122.bak"_s, u"20261221.bak"_s})
            writeFile(dir.filePath(name), "x");
        // The date is passed in and compared with the one in the file name. The files were all
        // written just now, so their own times could not tell them apart.
        Backup::removeOldExitBackups(dir.path(), QDate(2026, 12, 21), keepDays);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), left);
    }

    void exitQuestionRunsTheBackup_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("backedUp");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
        // Closing and backing up are separate results: "no" still closes the window, and only
        // "cancel" keeps it open.
        QTest::newRow("no") << int(QMessageBox::No) << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    }
    void exitQuestionRunsTheBackup() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, backedUp);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        QDir(shop.folder()).mkpath(u"backup"_s);
        // BF is the shop's folder itself, so the copy is expected directly in it. A copy in the
        // fallback folder backup would not satisfy the last check.
        shop.db().exec(u"update bm_gsxx set BF=?"_s, {shop.folder() + u'/'});
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        // Messages from building and showing the window are dropped, so the count below covers the
        // exit alone.
        prompt.clear();
        prompt.answer(QMessageBox::StandardButton(answer));
        form.action(u"BZ_TC"_s)->trigger();
        QCOMPARE(prompt.texts().value(0),
                 u"退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"_s);
        // One message even for "yes": a backup on exit that succeeds says nothing.
        QCOMPARE(prompt.messages().size(), 1);
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(QFile::exists(shop.file(Backup::datedName() + u".bak"_s)), backedUp);
    }

    void toolBarBackupFollowsTheRight() {
        if (test::TestShop::usesPostgres())
            QSKIP("file operations");
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        // The rights are a text of entries that each end in a comma. This user starts without 13,
        // the entry that allows the backup button.
        shop.db().exec(u"insert into bm_yg (BM,MC,DLMC,QX1) values (?,?,?,?)"_s,
                       {u"001"_s, u"张三"_s, u"zs"_s, u"QX-16,"_s});
        shop.signIn(u"001"_s, u"张三"_s, u"zs"_s);
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        form.findChild<QAbstractButton *>(u"BitBtn5"_s)->click();
        // The click must not even reach the file dialog; a missing right stops it before the user
        // is asked anything.
        QVERIFY(files.requests().isEmpty());
        shop.db().exec(u"update bm_yg set QX1=? where BM=?"_s, {u"QX-16,13,"_s, u"001"_s});
        // The window is already open, so the rights changed in the table have to be applied to it
        // again before the button works.
        form.ApplyMenuRights();
        files.answer(shop.file(u"b"_s));
        form.findChild<QAbstractButton *>(u"BitBtn5"_s)->click();
        QCOMPARE(prompt.lastText(), u"备份成功！"_s);
        QVERIFY(QFile::exists(shop.file(u"b.bak"_s)));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_Backup)
#include "tst_Backup.moc"
