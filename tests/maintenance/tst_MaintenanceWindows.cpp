/*
 * Drives the maintenance windows for resetting, upgrading, importing and exporting, and querying
 * an account set, then checks the messages shown and the rows left in the database. Each test
 * builds its own TestShop, so no test depends on rows another one left behind. Scripted prompts
 * and file choices stand in for the user; their answers must be set before the click that needs
 * them, because the click runs the whole operation before it returns. The controls are reached by
 * object name, so renaming one in a window breaks the tests here. Where a file account set and a
 * server one behave differently, the tests branch on usesPostgres or skip.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/DocumentKinds.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/LineDocument.h"
#include "maintenance/Backup.h"
#include "maintenance/TCSH.h"
#include "maintenance/TGGDC.h"
#include "maintenance/TSQL_YJ.h"
#include "maintenance/TableTransfer.h"
#include "maintenance/Tup.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using Scope = AccountSetReset::Scope;

// Lets Scope travel in a QVariant, which the data-driven test needs for its column. The macro has
// to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(qimora::AccountSetReset::Scope)

namespace {

// Emptied by both scopes. seedShop puts one row in each, so a count of 0 afterwards shows a real
// deletion and not a table that was empty from the start.
const QStringList kDocumentTables{u"rkd_zb"_s, u"rkd_mx"_s, u"thd_zb"_s, u"thd_mx"_s,
                                  u"xsd_zb"_s, u"xsd_mx"_s, u"xtd_zb"_s, u"xtd_mx"_s,
                                  u"skd_zb"_s, u"skd_mx"_s, u"fkd_zb"_s, u"fkd_mx"_s,
                                  u"srd_zb"_s, u"zcd_zb"_s, u"pdd_zb"_s, u"pdd_mx"_s};
// Emptied only by the all-data scope. bm_kh is listed although it ends with one row, since the
// default customer is written back; the check on these tables therefore skips it.
const QStringList kMasterTables{u"bm_sp"_s, u"bm_splb"_s, u"bm_ghs"_s, u"bm_kh"_s};
// Must still hold rows after either scope. seedShop fills only czd_zb, djf_zb and bm_xm of these;
// the other five rely on the rows a new TestShop brings with it.
const QStringList kKeptTables{u"czd_zb"_s,  u"djf_zb"_s, u"bm_yg"_s,  u"bm_xm"_s,
                              u"bm_gsxx"_s, u"gg_dj"_s,  u"gg_xtb"_s, u"BM_JP"_s};

// One row in every table the initialization deals with.
void seedShop(Database &db) {
    db.exec(u"delete from bm_kh"_s);  // the new account set's walk-in customer
    // The number is padded to five digits, so 1 gives 2026122100000001, the same 16-digit ID that
    // czd_zb and djf_zb get below. Header and detail tables share it.
    const QString id = u"20261221000%1"_s;
    for (const QString &t : kDocumentTables)
        db.exec(u"insert into %1 (ID) values (?)"_s.arg(t), {id.arg(1, 5, 10, QChar(u'0'))});
    // The figures agree with each other, 10 at 2.5 making 25, and none is zero, so a reset to zero
    // can be told from an untouched row.
    db.exec(u"insert into bm_sp (BM, MC, KCSL, KCJE, CBJJ) values ('SP1', '面', 10, 25, 2.5)"_s);
    db.exec(u"insert into bm_splb (BM, MC) values ('01', '食品')"_s);
    db.exec(u"insert into bm_ghs (BM, MC, LJJE, ZHQK) values ('G1', '供货商', 100, 40)"_s);
    // The totals differ from one another and from zero, so the documents run can be shown to keep
    // each of them.
    db.exec(u"insert into bm_kh (BM, MC, ZJF, SYJF, ZHQK) values ('K1', '张三', 50, 30, 12)"_s);
    db.exec(u"insert into czd_zb (ID, JE) values ('2026122100000001', 100)"_s);
    db.exec(u"insert into djf_zb (ID, BCJF) values ('2026122100000001', 20)"_s);
    db.exec(u"insert into bm_xm (BM, MC) values ('X1', '房租')"_s);
}

// The answer that runs the initialization without a backup: "No" to the backup question on a
// file, "Yes" to going on without one on a server.
QMessageBox::StandardButton noBackup() {
    return test::TestShop::usesPostgres() ? QMessageBox::Yes : QMessageBox::No;
}

// The table name is joined into the text because SQL cannot bind an identifier as a parameter.
qlonglong rows(Database &db, const QString &table) {
    return db.scalar(u"select count(*) from "_s + table).toLongLong();
}

// Searches the whole widget tree by object name and by type, so a control of the right name but
// another class is not found either. The warning puts the missing name in the test log.
template <typename T>
T *child(QWidget *w, const QString &name) {
    T *c = w->findChild<T *>(name);
    if (!c)
        qWarning() << "no control" << name;
    return c;
}

// Goes through QAbstractButton, so push buttons, tool buttons and clickable images work alike. A
// disabled button ignores click(), which then shows up as a missing message in the test.
void click(QWidget *w, const QString &button) {
    child<QAbstractButton>(w, button)->click();
}

}  // namespace

// Slots ending in _data feed the slot of the same name, once per row. In the tests the prompt is
// declared before the window, so it is destroyed after it and covers the window's whole life.
class tst_MaintenanceWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, so the registration is done by the time the
    // menu test builds Tform1.
    void initTestCase() { registerMaintenanceWindows(); }

    // ---- 帐套初始化

    void initializationEmptiesWhatItsListSays_data() {
        // The column names must match the QFETCH names in the test below, and the types must match
        // exactly, or the fetch fails at run time.
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QString>("message");
        QTest::newRow("documents") << Scope::Documents << u"帐套初始化成功！"_s;
        QTest::newRow("all data") << Scope::AllData << u"帐套初始化！"_s;
    }
    void initializationEmptiesWhatItsListSays() {
        QFETCH(Scope, scope);
        QFETCH(QString, message);
        test::TestShop shop;
        Database &db = shop.db();
        seedShop(db);
        // The test clicks the button twice and each run asks about the backup, so a default answer
        // is set in place of a single one.
        test::ScriptedPrompt prompt;
        // No backup first (on a server: go on without one).
        prompt.defaultAnswer = noBackup();
        TCSH window;
        // BitBtn3 starts the documents scope and BitBtn4 the all-data scope.
        click(&window, scope == Scope::Documents ? u"BitBtn3"_s : u"BitBtn4"_s);
        // One text is the backup question, the other the closing message.
        QCOMPARE(prompt.texts().size(), 2);
        QCOMPARE(prompt.last().text, message);
        QCOMPARE(prompt.last().caption, u"提示："_s);
        for (const QString &t : kDocumentTables)
            QVERIFY2(rows(db, t) == 0, qPrintable(t));
        for (const QString &t : kKeptTables)
            QVERIFY2(rows(db, t) > 0, qPrintable(t));
        if (scope == Scope::Documents) {
            // The three stock columns are checked as one sum: seeded as 10 + 25 + 2.5 = 37.5, it
            // has to come out as 0. The article row itself must survive, or next() fails.
            QSqlQuery q = db.query(u"select KCSL, KCJE, CBJJ from bm_sp"_s);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble() + q.value(1).toDouble() + q.value(2).toDouble(), 0.0);
            // Customers and suppliers keep their running totals.
            QCOMPARE(db.scalar(u"select ZHQK from bm_kh"_s).toDouble(), 12.0);
            QCOMPARE(db.scalar(u"select SYJF from bm_kh"_s).toDouble(), 30.0);
            QCOMPARE(db.scalar(u"select ZHQK from bm_ghs"_s).toDouble(), 40.0);
        } else {
            for (const QString &t : kMasterTables)
                if (t != u"bm_kh"_s)
                    QVERIFY2(rows(db, t) == 0, qPrintable(t));
            // Of the customers only the company's default one is there again, without totals.
            QSqlQuery q = db.query(u"select BM, ZJF+SYJF+LJXF+ZHYE+ZHQK from bm_kh"_s);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), db.scalar(u"select MR_KH from bm_gsxx"_s).toString());
            QCOMPARE(q.value(1).toDouble(), 0.0);
            // No second row: the seeded customer K1 is gone and only the default one was put back.
            QVERIFY(!q.next());
        }
        // Once more on the emptied account set: the same message.
        click(&window, scope == Scope::Documents ? u"BitBtn3"_s : u"BitBtn4"_s);
        QCOMPARE(prompt.last().text, message);
    }

    // The first sale after the all-data run goes to the company's default customer, which is
    // there to take its spending and debt.
    void aSaleAfterInitializingAllDataHasItsCustomer() {
        test::TestShop shop;
        Database &db = shop.db();
        // Set before the run, because the default customer is rebuilt from these two columns.
        // seedShop then adds its own K1 named 张三, so finding 散客 at the end proves the row was
        // recreated and not left over.
        db.exec(u"update bm_gsxx set MR_KH=?, MR_KHMC=?"_s, {u"K1"_s, u"散客"_s});
        seedShop(db);
        // Calls the reset directly, without the window, so no question is asked and no backup is
        // involved.
        AccountSetReset::run(db, Scope::AllData);
        // The run has emptied bm_sp, so the article for the sale can only be added after it.
        test::addArticle(db, u"A1"_s, u"苹果"_s, 5, 10, 50);
        // The order matters: the new document takes the default customer, the line gets its
        // article, the lines are posted, and only then is the sale approved, which books it to the
        // customer.
        LineDocument sale(db, DocumentKinds::get(u"xsd"_s));
        QVERIFY(sale.newDocument().ok);
        QCOMPARE(sale.headerValue(u"KHBM"_s).toString(), u"K1"_s);
        QVERIFY(sale.setLineArticle(sale.newLine(), u"A1"_s).ok);
        sale.postLines();
        QVERIFY(sale.approve().ok);
        QCOMPARE(db.scalar(u"select MC from bm_kh where BM='K1'"_s).toString(), u"散客"_s);
        const double total = db.scalar(u"select ZJE from xsd_zb"_s).toDouble();
        // Guards the next comparison, which would also hold with 0 on both sides if the sale had
        // no amount.
        QVERIFY(total > 0);
        // The recreated customer starts from zero, so after one sale the running total equals that
        // sale exactly.
        QCOMPARE(db.scalar(u"select LJXF from bm_kh where BM='K1'"_s).toDouble(), total);
    }

    void initializationTakesTheBackupItOffersFirst() {
        test::TestShop shop;
        if (test::TestShop::usesPostgres())
            QSKIP("a server account set is backed up with the server's tools");
        Database &db = shop.db();
        seedShop(db);
        test::ScriptedPrompt prompt;
        // Yes takes the backup and then goes on with the initialization in the same click.
        prompt.answer(QMessageBox::Yes);
        TCSH window;
        click(&window, u"BitBtn4"_s);
        QCOMPARE(prompt.last().text, u"帐套初始化！"_s);
        QCOMPARE(rows(db, u"bm_sp"_s), 0);
        const QStringList backups =
            QDir(shop.file(u"backup"_s)).entryList({u"*.bak"_s}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = shop.file(u"backup/"_s + backups.first());
        QVERIFY(Backup::isAccountSet(backup));
        // The backup is opened as a database of its own. It still has the article that the live
        // account set has lost, which proves the copy was taken before the deletes.
        Database copy;
        QVERIFY(copy.open(backup));
        QCOMPARE(rows(copy, u"bm_sp"_s), 1);
        QCOMPARE(rows(copy, u"xsd_zb"_s), 1);
    }

    void initializationStopsWhenTheBackupFailsOrIsCancelled_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QMessageBox::Cancel << u""_s;
        QTest::newRow("backup fails") << QMessageBox::Yes << u"备份失败，帐套没有初始化。"_s;
    }
    void initializationStopsWhenTheBackupFailsOrIsCancelled() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, message);
        test::TestShop shop;
        if (test::TestShop::usesPostgres())
            QSKIP("a server account set is backed up with the server's tools");
        Database &db = shop.db();
        seedShop(db);
        // A file where the backup folder belongs: the folder cannot be made.
        QVERIFY(QDir(shop.file(u"backup"_s)).removeRecursively());
        // An empty file is enough: while it holds the name, no folder of that name can be created.
        // It stays on disk after close().
        QFile blocker(shop.file(u"backup"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        test::ScriptedPrompt prompt;
        prompt.answer(answer);
        TCSH window;
        click(&window, u"BitBtn3"_s);
        // With no message expected, the question is the only text; otherwise the failure message
        // follows it and makes two.
        QCOMPARE(prompt.texts().size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QVERIFY2(prompt.lastText().startsWith(message), qPrintable(prompt.lastText()));
        // The documents scope would have emptied xsd_zb and set KCSL from 10 to 0, so both values
        // show that nothing ran.
        QCOMPARE(rows(db, u"xsd_zb"_s), 1);
        QCOMPARE(db.scalar(u"select KCSL from bm_sp"_s).toDouble(), 10.0);
    }

    void aFailingStatementLeavesTheAccountSetAsItWas() {
        test::TestShop shop;
        Database &db = shop.db();
        seedShop(db);
        db.exec(u"drop table srd_zb"_s);  // the 14th statement of both lists fails
        test::ScriptedPrompt prompt;
        prompt.answer(noBackup());
        TCSH window;
        click(&window, u"BitBtn4"_s);
        QVERIFY2(prompt.lastText().startsWith(u"帐套初始化失败，帐套保持原样。原因："_s),
                 qPrintable(prompt.lastText()));
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        // A document table and a master table are checked, since a run that stopped halfway
        // without rolling back could leave either one empty.
        QCOMPARE(rows(db, u"rkd_zb"_s), 1);
        QCOMPARE(rows(db, u"bm_sp"_s), 1);
    }

    // ---- 账套升级

    void upgradeBringsAnOlderAccountSetUpOnceAndThenChangesNothing() {
        test::TestShop shop;
        Database &db = shop.db();
        // Two ways of being out of date are produced, a missing table and a missing column. The
        // window must list both in Memo1 before anything is run.
        db.exec(u"drop table djf_zb"_s);
        db.exec(u"alter table czd_zb drop column SH"_s);
        test::ScriptedPrompt prompt;
        Tup window;
        window.show();
        auto *memo = child<QPlainTextEdit>(&window, u"Memo1"_s);
        auto *outcome = child<QListWidget>(&window, u"CheckListBox1"_s);
        QVERIFY(memo->isHidden() && outcome->isHidden());
        // Kept for two comparisons: the window must grow when the lists appear and return to
        // exactly this height when it is shown again.
        const int small = window.height();
        QVERIFY(memo->toPlainText().contains(u"djf_zb"_s));
        QVERIFY(memo->toPlainText().contains(u"SH"_s));

        QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(memo->isVisible() && outcome->isVisible());
        QVERIFY(window.height() > small);

        click(&window, u"BitBtn3"_s);
        QCOMPARE(prompt.texts(), QStringList{u"帐套升级成功！"_s});
        QCOMPARE(prompt.last().caption, u"提示："_s);
        QVERIFY(db.tableExists(u"djf_zb"_s));
        // Compared without regard to case because PostgreSQL folds unquoted column names to lower
        // case.
        QVERIFY(db.columns(u"czd_zb"_s).contains(u"SH"_s, Qt::CaseInsensitive));
        QVERIFY(db.columns(u"djf_zb"_s).contains(u"BCJF"_s, Qt::CaseInsensitive));
        // At least one entry for the table and one for the column, and every entry must be ticked
        // as done.
        QVERIFY(outcome->count() >= 2);
        for (int i = 0; i < outcome->count(); ++i)
            QCOMPARE(outcome->item(i)->checkState(), Qt::Checked);

        // The second run finds nothing to change. The list is refilled, not extended, and shrinks
        // to a single entry while the message stays the same.
        click(&window, u"BitBtn3"_s);
        QCOMPARE(prompt.texts(), QStringList(2, u"帐套升级成功！"_s));
        QCOMPARE(outcome->count(), 1);
        QVERIFY(!SchemaUpgrade::needed(db));

        // Shown again, the window takes its small height with the lists hidden.
        window.hide();
        window.show();
        QVERIFY(memo->isHidden() && outcome->isHidden());
        QCOMPARE(window.height(), small);
    }

    void anUpgradeThatFailsSaysSo() {
        test::TestShop shop;
        Database &db = shop.db();
        // The test relies on the upgrade refusing an account set that records version 99. The
        // metadata table's name is a Latin-1 constant and has to be converted before it goes into
        // the statement.
        db.exec(u"update %1 set value = '99' where name = 'version'"_s.arg(
            QString::fromLatin1(Schema::metaTable)));
        test::ScriptedPrompt prompt;
        Tup window;
        window.show();
        click(&window, u"BitBtn3"_s);
        QVERIFY2(prompt.lastText().startsWith(u"帐套升级失败！原因："_s),
                 qPrintable(prompt.lastText()));
        auto *outcome = child<QListWidget>(&window, u"CheckListBox1"_s);
        QVERIFY(outcome->count() >= 1);
        // The failed step is the last entry and is left unticked, which is how the list shows
        // where the upgrade stopped.
        QCOMPARE(outcome->item(outcome->count() - 1)->checkState(), Qt::Unchecked);
    }

    // ---- 数据导入导出

    void importExportRunsTheListFromItsFolderAndKeepsTheFolder() {
        test::TestShop shop;
        Database &db = shop.db();
        db.exec(u"delete from bm_kh"_s);  // the new account set's walk-in customer
        db.exec(u"insert into bm_kh (BM, MC, SR) values ('K1', '张三', ?)"_s, {QDate(1990, 5, 1)});
        // Marks every table, so the clearing done by the window's constructor can be seen in the
        // count below.
        db.exec(u"update gg_xtb set XZ = 'T'"_s);
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        // Held by pointer so that a second window can replace this one at the end of the test.
        auto window = std::make_unique<TGGDC>();
        // Every mark is cleared when the window is made.
        QCOMPARE(db.scalar(u"select count(*) from gg_xtb where XZ = 'F'"_s).toLongLong(),
                 rows(db, u"gg_xtb"_s));
        auto *folder = child<QLineEdit>(window.get(), u"LabeledEdit1"_s);
        QCOMPARE(folder->text(), QDir(ProgramFolder::path()).filePath(u"Backup"_s));
        QVERIFY(child<QRadioButton>(window.get(), u"RadioGroup1_2"_s)->isChecked());  // 导出
        QVERIFY(child<QRadioButton>(window.get(), u"RadioGroup2_1"_s)->isChecked());  // Dat

        const QString chosen = shop.file(u"交换"_s);
        files.answer(chosen);
        click(window.get(), u"Image1"_s);
        QCOMPARE(files.requests().last().kind, FileRequest::Folder);
        QCOMPARE(files.requests().last().caption, u"我的电脑"_s);
        QCOMPARE(folder->text(), QDir::toNativeSeparators(chosen));

        // Enter in the folder box moves on and starts nothing.
        window->show();
        folder->setFocus();
        QTest::keyClick(folder, Qt::Key_Return);
        // Focus may move only after further events are processed, so the check is retried until it
        // holds or times out.
        QTRY_VERIFY(window->focusWidget() != folder);
        QVERIFY(prompt.messages().isEmpty());

        child<QRadioButton>(window.get(), u"RadioGroup2_0"_s)->setChecked(true);  // Excel
        click(window.get(), u"SpeedButton1"_s);
        QCOMPARE(prompt.texts(), QStringList{u"导出成功！"_s});
        QCOMPARE(child<QProgressBar>(window.get(), u"ProgressBar1"_s)->value(), 0);
        for (const QString &t : TableTransfer::listedTables(db))
            QVERIFY2(QFile::exists(chosen + u'/' + t + u".xls"_s), qPrintable(t));

        // Removes the exported customer, so the row found after the import can only have come from
        // the file.
        db.exec(u"delete from bm_kh"_s);
        child<QRadioButton>(window.get(), u"RadioGroup1_1"_s)->setChecked(true);  // 导入替换
        click(window.get(), u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"导入成功！"_s);
        QCOMPARE(db.scalar(u"select MC from bm_kh"_s).toString(), u"张三"_s);
        QCOMPARE(db.scalar(u"select SR from bm_kh"_s).toDate(), QDate(1990, 5, 1));

        // A bad file: the warning names it, with the reason.
        QFile bad(chosen + u"/bm_kh.xls"_s);
        // WriteOnly truncates the good export, leaving bm_kh.xls unreadable while the other files
        // in the folder remain as exported.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no workbook");
        bad.close();
        click(window.get(), u"SpeedButton1"_s);
        QVERIFY2(prompt.lastText().startsWith(u"导入失败！原因：数据表 bm_kh"_s),
                 qPrintable(prompt.lastText()));
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        // The failed import must leave the customer from the earlier one in place, although
        // replacing was chosen.
        QCOMPARE(rows(db, u"bm_kh"_s), 1);

        // Closing keeps the folder in Default.ini; the next window starts there.
        click(window.get(), u"SpeedButton2"_s);
        QVERIFY(window->isHidden());
        QCOMPARE(IniFile(ProgramFolder::file(u"Default.ini"_s)).value(u"dc"_s, u"tlj"_s),
                 folder->text());
        // The new window is built before the assignment destroys the old one, so the folder must
        // have been saved on closing; saving in the destructor would come too late.
        window = std::make_unique<TGGDC>();
        QCOMPARE(child<QLineEdit>(window.get(), u"LabeledEdit1"_s)->text(),
                 QDir::toNativeSeparators(chosen));
    }

    // ---- 数据分析工具

    void theAnalysisToolAnswersInItsResultBox() {
        test::TestShop shop;
        shop.db().exec(u"insert into bm_kh (BM, MC, BZ) values ('K1', '张三', 'x')"_s);
        test::ScriptedPrompt prompt;
        TSQL_YJ window;
        window.show();
        auto *statement = child<QPlainTextEdit>(&window, u"Memo1"_s);
        auto *result = child<QPlainTextEdit>(&window, u"Memo2"_s);
        // Typed key by key so that the input passes through the box's own key handling, which must
        // catch Enter without adding a line break.
        QTest::keyClicks(statement, u"1+2*3"_s);
        QTest::keyClick(statement, Qt::Key_Return);
        QCOMPARE(statement->toPlainText(), u"1+2*3"_s);  // Enter runs; it is not typed
        QCOMPARE(result->toPlainText(), u"1+2*3\n=7"_s);

        statement->setPlainText(u"select count(*) as n from bm_kh"_s);
        click(&window, u"BitBtn3"_s);
        // Answers are appended after a blank line and the earlier ones stay. The new block starts
        // with the column name n.
        QVERIFY2(result->toPlainText().startsWith(u"1+2*3\n=7\n\nn"_s),
                 qPrintable(result->toPlainText()));

        // A refused statement must leave the result box exactly as it was, so its text is kept for
        // comparison.
        const QString before = result->toPlainText();
        statement->setPlainText(u"drop table bm_xm"_s);
        click(&window, u"BitBtn3"_s);
        QCOMPARE(prompt.lastText(), u"命令有误！"_s);
        QCOMPARE(result->toPlainText(), before);

        statement->setPlainText(u"update bm_kh set bz=''"_s);
        click(&window, u"BitBtn3"_s);
        QCOMPARE(prompt.lastText(), u"操作成功！"_s);
        // The update has no where clause and reaches every customer, so it does not matter which
        // row this query returns.
        QCOMPARE(shop.db().scalar(u"select BZ from bm_kh"_s).toString(), u""_s);

        // Clears the results only; the statement stays, ready to be run again.
        click(&window, u"BitBtn4"_s);  // a click clears the result box
        QVERIFY(result->toPlainText().isEmpty());
        QCOMPARE(statement->toPlainText(), u"update bm_kh set bz=''"_s);

        QTest::keyClick(statement, Qt::Key_Escape);
        QVERIFY(window.isHidden());
    }

    void theAnalysisToolRunsNothingForAnOperatorWithoutTheRight() {
        test::TestShop shop;
        shop.db().exec(
            u"insert into bm_yg (BM, MC, DLMC, QX1) values ('001', '收银员', 'sy', "
            u"'QX-16,10,')"_s);
        shop.db().exec(u"insert into bm_kh (BM, MC, BZ) values ('K1', '张三', 'x')"_s);
        // Signs in before the window is made and the button clicked, so both see the operator
        // without the right.
        shop.signIn(u"001"_s, u"收银员"_s, u"sy"_s);
        test::ScriptedPrompt prompt;
        TSQL_YJ window;
        child<QPlainTextEdit>(&window, u"Memo1"_s)->setPlainText(u"update bm_kh set bz='y'"_s);
        click(&window, u"BitBtn3"_s);
        QCOMPARE(prompt.texts(), QStringList{u"您没有使用数据分析工具的权限！"_s});
        // Leaves out the walk-in customer that a new account set already contains, so the value
        // read is the one from K1.
        QCOMPARE(shop.db().scalar(u"select BZ from bm_kh where BM <> 'LSKH'"_s).toString(), u"x"_s);
    }

    void theAnalysisToolSavesAndOpensStatementFiles() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        test::ScriptedFiles files;
        TSQL_YJ window;
        auto *statement = child<QPlainTextEdit>(&window, u"Memo1"_s);
        statement->setPlainText(u"select MC from bm_sp where MC like '%面%'"_s);
        // Chosen without an extension; the window adds .txt, as the current file shows.
        files.answer(shop.file(u"查询"_s));
        click(&window, u"BitBtn2"_s);
        QCOMPARE(files.requests().last().caption, u"保存为"_s);
        QCOMPARE(window.currentFile(), shop.file(u"查询.txt"_s));
        statement->setPlainText(u"select 1"_s);
        click(&window, u"BitBtn2"_s);  // the current file, without asking
        QCOMPARE(files.requests().size(), 1);
        QFile saved(shop.file(u"查询.txt"_s));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The first text was longer than this one, so an exact match also shows that the file was
        // truncated and nothing was added at its end.
        QCOMPARE(saved.readAll(), QByteArray("select 1"));

        // A file of an older installation, in GBK.
        QFile gbk(shop.file(u"old.txt"_s));
        QVERIFY(gbk.open(QIODevice::WriteOnly));
        // Written as raw bytes because C3 E6 is 面 in GBK but not valid UTF-8, which forces the
        // window to recognise the older encoding.
        gbk.write("select * from bm_sp where mc='\xC3\xE6'");  // 面
        gbk.close();
        files.answer(gbk.fileName());
        click(&window, u"BitBtn1"_s);
        QCOMPARE(files.requests().last().caption, u"打开"_s);
        QCOMPARE(statement->toPlainText(), u"select * from bm_sp where mc='面'"_s);
        QCOMPARE(window.currentFile(), gbk.fileName());
        QVERIFY(prompt.messages().isEmpty());
    }

    // ---- the menu

    void theMenuAndItsKeysOpenTheMaintenanceWindows() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.createLongLivedWindows();
        for (const QString &name : {u"TCSH"_s, u"Tup"_s, u"TSQL_YJ"_s})
            QVERIFY2(form.longLived(name), qPrintable(name));
        QVERIFY(!form.longLived(u"TGGDC"_s));  // made at its first opening
        form.show();

        // Each action is paired with the title of the window it should open. The search below also
        // asks for visibility, since these windows already exist hidden before the action runs.
        const QList<std::pair<QString, QString>> entries{{u"XT_CSH"_s, u"帐套初始化"_s},
                                                         {u"XT_ZTSJ"_s, u"账套升级"_s}};
        for (const auto &[action, caption] : entries) {
            form.action(action)->trigger();
            QWidget *w = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->windowTitle() == caption && top->isVisible())
                    w = top;
            QVERIFY2(w, qPrintable(action));
        }

        // The transfer entry stays hidden in the menu until Ctrl+F12 is pressed in the main
        // window.
        QVERIFY(!form.action(u"XT_DRDC"_s)->isVisible());
        QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(form.action(u"XT_DRDC"_s)->isVisible());
        form.action(u"XT_DRDC"_s)->trigger();
        QWidget *transfer = form.longLived(u"TGGDC"_s);
        QVERIFY(transfer && transfer->isVisible());
        QCOMPARE(transfer->windowTitle(), u"数据导入导出"_s);
        // Closing must only hide the window. The second opening has to return the same pointer, so
        // the window keeps its state between uses.
        transfer->close();
        form.action(u"XT_DRDC"_s)->trigger();
        QCOMPARE(form.longLived(u"TGGDC"_s), transfer);  // kept alive
        QVERIFY(transfer->isVisible());
    }
};

// Supplies the program's entry point for this class. The .moc include after it is needed because a
// Q_OBJECT class is declared in a .cpp file, and it must follow the class definition.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_MaintenanceWindows)
#include "tst_MaintenanceWindows.moc"
