/*
 * Pins down the rights strings kept in columns QX1 to QX5 of bm_yg, from the boxes ticked to the
 * menu entries and operations they open. Rights::build turns a set of boxes into five strings,
 * each a QX- prefix followed by two-digit codes, and boxTicked and entryAllowed read them back
 * without a database. The other tests write employee rows into a TestShop first and then ask
 * Rights by employee code or by name. Operator 000 passes every menu check whatever its strings
 * say, but the rights looked up by name make no such exception.
 */
#include "data/Rights.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

class tst_Rights : public QObject {
    Q_OBJECT

private:
    // The list is shifted by one: qx[0] goes to QX1 and qx[4] to QX5. value() gives a null string
    // past the end, so a test may pass a short list, or {} for a column it leaves out. The code
    // also serves as DLMC.
    static void addEmployee(Database &db, const QString &code, const QString &name,
                            const QStringList &qx) {
        db.exec(
            u"insert into bm_yg (BM,MC,DLMC,MM,QX1,QX2,QX3,QX4,QX5) values (?,?,?,?,?,?,?,?,?)"_s,
            {code, name, code, QString(), qx.value(0), qx.value(1), qx.value(2), qx.value(3),
             qx.value(4)});
    }

private Q_SLOTS:
    void menuEntryRule_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("granted code") << u"QX-13,"_s << u"YW_XSD"_s << u"001"_s << true;
        QTest::newRow("other code of the menu") << u"QX-13,"_s << u"YW_RKD"_s << u"001"_s << false;
        QTest::newRow("empty string grants nothing")
            << QString() << u"JC_SP"_s << u"001"_s << false;
        QTest::newRow("administrator") << u"QX-"_s << u"YW_RKD"_s << u"000"_s << true;
        // The last code, 14, has no comma after it and so does not count as granted. Matching the
        // code together with its comma is part of the rule.
        QTest::newRow("code needs its comma")
            << u"QX-10,11,14"_s << u"BB_RKDCX"_s << u"001"_s << false;
        QTest::newRow("upgrade box governs 软件升级")
            << u"QX-16,11,"_s << u"N8"_s << u"001"_s << true;
        // build writes 16 into the first string even with no box ticked, so it must not open an
        // entry. XT_DRDC asks for 17, as the next row shows.
        QTest::newRow("the code every string holds grants no 导入导出")
            << u"QX-16,"_s << u"XT_DRDC"_s << u"001"_s << false;
        QTest::newRow("导入导出 with 权限设置")
            << u"QX-16,17,"_s << u"XT_DRDC"_s << u"001"_s << true;
        // The administrator is let through even with an empty string, so the operator code alone
        // decides here.
        QTest::newRow("导入导出 for the administrator")
            << QString() << u"XT_DRDC"_s << u"000"_s << true;
        QTest::newRow("nothing ticked") << u"QX-16,"_s << u"XT_ZTBF"_s << u"001"_s << false;
    }
    void menuEntryRule() {
        QFETCH(QString, rights);
        QFETCH(QString, action);
        QFETCH(QString, operatorCode);
        QFETCH(bool, allowed);
        const RightEntry *entry = Rights::forAction(action);
        // forAction returns a pointer, and this check ends the test on null before entry->code is
        // read.
        QVERIFY(entry);
        QCOMPARE(Rights::entryAllowed(rights, entry->code, operatorCode), allowed);
    }

    void stringsAreWrittenInBoxOrder() {
        const QStringList boxes = Rights::boxes();
        // A set has no order of its own, so the order of the codes below comes from build and not
        // from the caller.
        const QSet<QString> all(boxes.cbegin(), boxes.cend());
        const RightStrings s = Rights::build(all);
        QCOMPARE(s[1], u"QX-16,10,11,13,14,15,17,19,20,"_s);
        QCOMPARE(s[2], u"QX-10,11,12,13,14,16,17,19,20,21,"_s);
        QCOMPARE(s[3], u"QX-10,11,13,14,16,18,19,21,22,40,"_s);
        // Box order is not numeric order: 33 stands between 12 and 14. The 23 codes take 46
        // characters and the 22 commas between them 22, as the last code has none; with the three
        // of QX- that makes 71.
        QCOMPARE(s[4],
                 u"QX-10,11,12,33,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"_s);
        QCOMPARE(s[4].size(), 71);  // the longest string, what the rights columns must hold
        QCOMPARE(s[5], u"QX-10,11,12,13,14,"_s);  // 13 开钱箱, 14 收银设置 of the counter

        const RightStrings none = Rights::build({});
        // Only the first string carries a code when nothing is ticked. The other four are the bare
        // prefix, which is not the same as an empty string.
        QCOMPARE(none[1], u"QX-16,"_s);
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(none[c], u"QX-"_s);
        QCOMPARE(Rights::build({u"C1_2"_s})[1], u"QX-16,11,"_s);
        // C4_4 is one box that writes a whole run of codes. It is named first here, yet the code
        // of C4_1 still comes first in the result.
        QCOMPARE(Rights::build({u"C4_4"_s, u"C4_1"_s})[4], u"QX-10,"_s + Rights::otherReportsRun());
    }

    void boxesReadBackWhatWasWritten_data() {
        QTest::addColumn<QStringList>("ticked");
        // With nothing ticked the first string is still "QX-16,", and no box may read that code as
        // its own.
        QTest::newRow("none") << QStringList();
        QTest::newRow("upgrade only") << QStringList{u"C1_2"_s};
        QTest::newRow("本菜单其他 and cost") << QStringList{u"C4_4"_s, u"C5_1"_s};
        QTest::newRow("scattered") << QStringList{u"C1_1"_s, u"C2_10"_s, u"C3_6"_s, u"C5_3"_s};
    }
    void boxesReadBackWhatWasWritten() {
        QFETCH(QStringList, ticked);
        const QSet<QString> set(ticked.cbegin(), ticked.cend());
        const RightStrings s = Rights::build(set);
        // Going through all the boxes, not just the ticked ones, also catches a box that reads as
        // ticked because of another box's code.
        for (const QString &box : Rights::boxes())
            QVERIFY2(Rights::boxTicked(box, s) == set.contains(box), qPrintable(box));
    }

    void menuStatesFollowTheOperatorRow() {
        test::TestShop shop;
        // Only QX3 grants anything: its 13 opens YW_XSD. QX1 holds just the code every string
        // gets, QX4 is a bare prefix, and QX2 and QX5 are given no text.
        addEmployee(shop.db(), u"001"_s, u"张三"_s, {u"QX-16,"_s, {}, u"QX-13,"_s, u"QX-"_s});
        const auto states = Rights::menuStates(shop.db(), u"001"_s);
        QCOMPARE(states.value(u"YW_XSD"_s), true);
        QCOMPARE(states.value(u"YW_RKD"_s), false);
        QCOMPARE(states.value(u"JC_SP"_s), false);  // QX2 never saved: nothing
        QCOMPARE(states.value(u"XT_DRDC"_s), false);
        QCOMPARE(states.value(u"XT_ZTBF"_s), false);
        QCOMPARE(states.value(u"BB_KCMX"_s), false);
        const auto admin = Rights::menuStates(shop.db(), u"000"_s);
        for (auto it = admin.cbegin(); it != admin.cend(); ++it)
            QVERIFY2(it.value(), qPrintable(it.key()));
        // mayUse answers for a single entry and has to agree with the states read above.
        QVERIFY(!Rights::mayUse(shop.db(), u"001"_s, u"XT_DRDC"_s));
        QVERIFY(Rights::mayUse(shop.db(), u"000"_s, u"XT_DRDC"_s));
        QVERIFY(Rights::mayUse(shop.db(), u"001"_s, u"BZ_GY"_s));  // 帮助 has no rights
    }

    // An employee added in 员工资料 has NULL in every rights column: no entry is usable.
    void aNewEmployeeStartsWithNoRights() {
        test::TestShop shop;
        // The rights columns are left out of the insert on purpose, whereas addEmployee binds a
        // value for each of them.
        shop.db().exec(u"insert into bm_yg (BM,MC,DLMC) values (?,?,?)"_s,
                       {u"001"_s, u"新员工"_s, u"xy"_s});
        const auto states = Rights::menuStates(shop.db(), u"001"_s);
        // Without this check an empty result would pass the loop below without testing anything.
        QVERIFY(!states.isEmpty());
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            QVERIFY2(!it.value(), qPrintable(it.key()));
        for (const QString &entry : {u"XT_CSH"_s, u"XT_ZTHF"_s, u"N1"_s, u"XT_DRDC"_s})
            QVERIFY2(!Rights::mayUse(shop.db(), u"001"_s, entry), qPrintable(entry));
        QVERIFY(!Rights::mayMakeReorder(shop.db(), u"001"_s));
        // This right is looked up by the employee's name, while mayMakeReorder and mayUse take the
        // code.
        QVERIFY(!Rights::mayCancelApproval(shop.db(), u"新员工"_s));
    }

    // The operator needs 权限设置, code 17 in QX1, and must hold each right that the employee holds.
    // Operator 000 is exempt from both conditions, but the password of 000 itself cannot be reset
    // this way, not even by 000.
    void resetPasswordStaysWithinTheOperatorsRights_data() {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QStringList>("operatorRights");
        QTest::addColumn<QString>("employeeCode");
        QTest::addColumn<QStringList>("employeeRights");
        QTest::addColumn<bool>("allowed");
        const QString setting = u"QX-16,17,"_s;
        QTest::newRow("without 权限设置")
            << u"001"_s << QStringList{u"QX-16,13,"_s, {}, u"QX-13,"_s} << u"002"_s << QStringList{}
            << false;
        QTest::newRow("an employee without rights")
            << u"001"_s << QStringList{setting} << u"002"_s << QStringList{} << true;
        // Compared column by column: 11 is in "QX-10,11," and 13 is in "QX-13,14,", so nothing the
        // employee holds goes beyond the operator.
        QTest::newRow("a subset of the operator's")
            << u"001"_s << QStringList{setting, u"QX-10,11,"_s, u"QX-13,14,"_s} << u"002"_s
            << QStringList{u"QX-16,"_s, u"QX-11,"_s, u"QX-13,"_s} << true;
        // Both hold 13 in QX3, but the employee's 10 is missing from the operator's string, and
        // one such code is enough to refuse.
        QTest::newRow("a menu entry the operator lacks")
            << u"001"_s << QStringList{setting, {}, u"QX-13,"_s} << u"002"_s
            << QStringList{u"QX-16,"_s, {}, u"QX-13,10,"_s} << false;
        QTest::newRow("权限设置 itself, held by both")
            << u"001"_s << QStringList{setting} << u"002"_s << QStringList{setting} << true;
        // The comparison reaches beyond the menu columns: the extra code 12 sits in QX5, where the
        // operator has nothing.
        QTest::newRow("the right to cancel approvals the operator lacks")
            << u"001"_s << QStringList{setting} << u"002"_s
            << QStringList{{}, {}, {}, {}, u"QX-12,"_s} << false;
        QTest::newRow("the administrator resets anyone else")
            << u"000"_s << QStringList{} << u"002"_s
            << QStringList{u"QX-16,10,11,13,14,15,17,19,20,"_s, {}, {}, {}, u"QX-10,11,12,"_s}
            << true;
        QTest::newRow("never the administrator")
            << u"000"_s << QStringList{} << u"000"_s << QStringList{} << false;
    }
    void resetPasswordStaysWithinTheOperatorsRights() {
        QFETCH(QString, operatorCode);
        QFETCH(QStringList, operatorRights);
        QFETCH(QString, employeeCode);
        QFETCH(QStringList, employeeRights);
        QFETCH(bool, allowed);
        test::TestShop shop;
        // The row for 000 comes with the shop, so only other codes are inserted.
        if (operatorCode != u"000"_s)
            addEmployee(shop.db(), operatorCode, u"操作员"_s, operatorRights);
        if (employeeCode != u"000"_s)
            addEmployee(shop.db(), employeeCode, u"员工"_s, employeeRights);
        // The result is the text of the refusal, and an empty one means the reset is allowed. The
        // wording is not checked.
        const QString refusal = Rights::resetPasswordRefusal(shop.db(), operatorCode, employeeCode);
        QCOMPARE(refusal.isEmpty(), allowed);
    }

    void otherRightsByNameWithoutExceptions() {
        test::TestShop shop;
        // QX5 holds 10 and 12 but not 11, so viewing cost and cancelling approvals pass while
        // viewing the stock value is refused.
        addEmployee(shop.db(), u"001"_s, u"张三"_s, {{}, {}, {}, {}, u"QX-10,12,"_s});
        addEmployee(shop.db(), u"002"_s, u"李四"_s, {});
        Database &db = shop.db();
        QVERIFY(Rights::mayViewCost(db, u"张三"_s));
        QVERIFY(!Rights::mayViewStockValue(db, u"张三"_s));
        QVERIFY(Rights::mayCancelApproval(db, u"张三"_s));
        QVERIFY(!Rights::mayCancelApproval(db, u"李四"_s));  // empty string: no right
        QVERIFY(!Rights::mayCancelApproval(db, u"无此人"_s));
        // The administrator has no exception here.
        db.exec(u"update bm_yg set QX5=? where BM=?"_s, {u"QX-"_s, u"000"_s});
        QVERIFY(!Rights::mayCancelApproval(db, u"系统管理员"_s));
        // Adding code 12 to the same row turns the answer round, so the string alone decides, even
        // for the administrator.
        db.exec(u"update bm_yg set QX5=? where BM=?"_s, {u"QX-12,"_s, u"000"_s});
        QVERIFY(Rights::mayCancelApproval(db, u"系统管理员"_s));
    }

    void saveByNameReportsRowsChanged() {
        test::TestShop shop;
        // The apostrophe would end a quoted SQL literal early, so saving and reading by this name
        // work only if it reaches the database as a value.
        addEmployee(shop.db(), u"001"_s, u"O'Brien"_s, {});
        const RightStrings s = Rights::build({u"C3_3"_s, u"C4_4"_s});
        QCOMPARE(Rights::save(shop.db(), u"O'Brien"_s, s), 1);
        const RightStrings back = Rights::byName(shop.db(), u"O'Brien"_s);
        QVERIFY(back.found);
        // All five are compared, because the columns without a ticked box must come back as build
        // wrote them too.
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(back[c], s[c]);
        // An unknown name is no error: the update matches no row and the count of 0 tells the
        // caller that nothing was saved.
        QCOMPARE(Rights::save(shop.db(), u"nobody"_s, s), 0);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_Rights)
#include "tst_Rights.moc"
