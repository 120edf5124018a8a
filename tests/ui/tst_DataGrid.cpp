#include "data/RowSetModel.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/CategoryTree.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/GridPickList.h"
#include "ui/PickList.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::ScriptedPrompt;
using qimora::test::TestShop;
using qimora::test::whenModal;

namespace qimora {
// A window that receives picks, found by its class name.
class TPickTarget final : public QWidget, public PickReceiver {
    Q_OBJECT
public:
    void receivePick(const QString &listName, const QVariantMap &row) override {
        list = listName;
        picked = row;
    }
    QString list;
    QVariantMap picked;
};
// A pick list over the goods categories.
class TCategoryPick final : public GridPickList {
    Q_OBJECT
public:
    TCategoryPick() : GridPickList(u"TCategoryPick"_s, u"类别"_s) {
        rowSet()->setColumns(
            {RowSetColumn::text(u"BM"_s, u"编码"_s), RowSetColumn::text(u"MC"_s, u"名称"_s)});
        rowSet()->setFilterFields({u"BM"_s, u"MC"_s});
        setListQuery(u"select bm, mc from bm_splb order by bm"_s);
        addCaller(u"T"_s, u"TPickTarget"_s);
    }
};
}  // namespace qimora

class DataGridTest : public QObject {
    Q_OBJECT

    // Columns: a text, b hidden, c read-only, d number "#0.00", e drop-down, f "..." button.
    static QList<RowSetColumn> columns() {
        using C = RowSetColumn;
        return {C::text(u"a"_s, u"甲"_s),
                C::text(u"b"_s, u"乙"_s).setHidden(),
                C::text(u"c"_s, u"丙"_s).setReadOnly(),
                C::number(u"d"_s, u"丁"_s, u"#0.00"_s),
                C::text(u"e"_s, u"戊"_s).setChoices({u"原价"_s, u"售价一"_s}),
                C::text(u"f"_s, u"己"_s).setButton()};
    }

    struct Fixture {
        RowSetModel model;
        DataGrid grid;
        explicit Fixture(int rows) {
            model.setColumns(columns());
            model.setFilterFields({u"a"_s});
            for (int i = 0; i < rows; ++i) {
                const int r = model.appendRow();
                model.setValue(r, u"a"_s, u"r%1"_s.arg(i));
            }
            grid.setRowSet(&model);
            grid.resize(500, 300);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            grid.setCurrentCell(0, u"a"_s);
            grid.setFocus();
        }
    };

    QLineEdit *lineEditor(DataGrid &grid) {
        const auto edits = grid.viewport()->findChildren<QLineEdit *>();
        return edits.isEmpty() ? nullptr : edits.last();
    }

private Q_SLOTS:
    void enterMovesToTheNextEditableCellThenTheNextRow() {
        Fixture f(2);
        QTest::keyClick(&f.grid, Qt::Key_Return);
        QCOMPARE(f.grid.currentField(), u"d"_s);  // hidden b and read-only c are skipped
        QTest::keyClick(&f.grid, Qt::Key_Return);
        QTest::keyClick(&f.grid, Qt::Key_Return);
        QCOMPARE(f.grid.currentField(), u"f"_s);
        QTest::keyClick(&f.grid, Qt::Key_Return);
        QCOMPARE(f.grid.currentRow(), 1);
        QCOMPARE(f.grid.currentField(), u"a"_s);
    }

    void enterInAnEditorCommitsAndMovesOn() {
        Fixture f(1);
        f.grid.setCurrentCell(0, u"d"_s);
        f.grid.edit(f.grid.currentIndex());
        QLineEdit *editor = lineEditor(f.grid);
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, u"1a2.5x"_s);  // the number box refuses the letters
        QCOMPARE(editor->text(), u"12.5"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.grid.currentField(), u"e"_s);
        QCOMPARE(f.model.value(0, u"d"_s).toDouble(), 12.5);
        QCOMPARE(f.model.data(f.model.index(0, 3)).toString(), u"12.50"_s);
    }

    // A Chinese input method in its full-width mode types "１，２３４。５": the number box shows
    // it in ASCII as it is typed and the cell holds the figure.
    void numberCellTakesFullWidthDigitsAndThousands() {
        Fixture f(1);
        f.grid.setCurrentCell(0, u"d"_s);
        f.grid.edit(f.grid.currentIndex());
        QLineEdit *editor = lineEditor(f.grid);
        QVERIFY(editor);
        editor->clear();
        for (const QChar ch : u"１，２３４。５元"_s) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &press);
        }
        QCOMPARE(editor->text(), u"1,234.5"_s);  // and no letter
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.grid.currentField(), u"e"_s);
        QCOMPARE(f.model.value(0, u"d"_s).toDouble(), 1234.5);
    }

    void columnSignalsFollowTheCurrentCell() {
        Fixture f(2);
        QSignalSpy entered(&f.grid, &DataGrid::columnEntered);
        QSignalSpy left(&f.grid, &DataGrid::columnLeft);
        f.grid.setCurrentCell(0, u"d"_s);
        QCOMPARE(left.takeFirst().at(0).toString(), u"a"_s);
        QCOMPARE(entered.takeFirst().at(0).toString(), u"d"_s);
        f.grid.setCurrentCell(1, u"d"_s);  // same column, other row
        QCOMPARE(entered.count(), 0);
        QCOMPARE(left.count(), 0);
    }

    void editorsFollowTheColumnDefinitions() {
        Fixture f(1);
        f.grid.setCurrentCell(0, u"e"_s);
        f.grid.edit(f.grid.currentIndex());
        auto *box = f.grid.viewport()->findChild<QComboBox *>();
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), u"售价一"_s);
        f.grid.setCurrentCell(0, u"f"_s);  // closes the combo box
        QSignalSpy clicked(&f.grid, &DataGrid::buttonClicked);
        f.grid.edit(f.grid.currentIndex());
        auto *button = f.grid.viewport()->findChild<QToolButton *>(u"EllipsisButton"_s);
        QVERIFY(button);
        button->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(0).toString(), u"f"_s);
        QCOMPARE(clicked.first().at(1).toInt(), 0);
    }

    void footerShowsTextsCountsAndRoundedSumsOfTheShownRows() {
        Fixture f(3);
        f.model.setValue(0, u"d"_s, 1.004);
        f.model.setValue(1, u"d"_s, 2.003);
        f.model.setValue(2, u"d"_s, 0.1);
        QVERIFY(!f.grid.footer()->isVisible());
        f.grid.setFooterText(u"a"_s, u"合 计："_s);
        f.grid.setFooterSum(u"d"_s);
        f.grid.setFooterCount(u"e"_s);
        QVERIFY(f.grid.footer()->isVisible());
        QCOMPARE(f.grid.footerText(u"a"_s), u"合 计："_s);
        QCOMPARE(f.grid.footerSum(u"d"_s), 3.11);  // 3.107 exactly summed, then rounded
        QCOMPARE(f.grid.footerText(u"d"_s), u"3.11"_s);
        QCOMPARE(f.grid.footerText(u"e"_s), u"3"_s);
        f.model.setFilterText(u"r1"_s);
        QCOMPARE(f.grid.footerSum(u"d"_s), 2.0);
        QCOMPARE(f.grid.footerText(u"e"_s), u"1"_s);
        // The footer lies under the rows, as wide as the viewport.
        const QRect vp = f.grid.viewport()->geometry();
        QCOMPARE(f.grid.footer()->geometry().top(), vp.bottom() + 1);
        QCOMPARE(f.grid.footer()->width(), vp.width());
    }

    void navigatorAppendsAtTheEndAndDeletesWithoutAsking() {
        ScriptedPrompt prompt;
        Fixture f(3);
        DBNavigator nav;
        nav.setGrid(&f.grid);
        QCOMPARE(nav.objectName(), u"DBNavigator1"_s);
        f.grid.setCurrentRow(0);
        nav.insert();
        QCOMPARE(f.model.rowCount(), 4);
        QCOMPARE(f.grid.currentRow(), 3);
        QVERIFY(f.model.value(3, u"a"_s).isNull());
        nav.first();
        nav.next();
        QCOMPARE(f.grid.currentRow(), 1);
        nav.remove();
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.value(1, u"a"_s).toString(), u"r2"_s);
        QVERIFY(prompt.messages().isEmpty());
        f.grid.setDeleteCheck([](int) { return false; });
        nav.remove();
        QCOMPARE(f.model.rowCount(), 3);
        nav.last();
        QCOMPARE(f.grid.currentRow(), 2);
        nav.setVisibleButtons(DBNavigator::Insert | DBNavigator::Delete);
        QVERIFY(nav.button(DBNavigator::First)->isHidden());
        QVERIFY(!nav.button(DBNavigator::Insert)->isHidden());
    }

    // Down on the last row appends one row where the grid has a navigator, and not another while
    // that row is blank; a grid without one, or a read-only one, only moves.
    void downOnTheLastRowAppendsWhereRowsCanBeAdded() {
        Fixture f(2);
        f.grid.setCurrentRow(1);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.model.rowCount(), 2);
        DBNavigator nav;
        nav.setGrid(&f.grid);
        QSignalSpy appended(&f.grid, &DataGrid::rowAppended);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.grid.currentRow(), 2);
        QCOMPARE(appended.size(), 1);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.model.rowCount(), 3);  // the new row is still blank
        f.model.setValue(2, u"a"_s, u"r2"_s);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.model.rowCount(), 4);
        f.model.setReadOnly(true);
        f.grid.setCurrentRow(3);
        f.model.setValue(3, u"a"_s, u"r3"_s);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.model.rowCount(), 4);
    }

    // With the keyboard alone: an empty grid that takes rows starts its first row on Down or on
    // the first typed character (which lands in the first cell); Insert appends one blank row.
    void emptyGridStartsItsFirstRowFromTheKeyboard_data() {
        QTest::addColumn<bool>("typing");
        QTest::newRow("down") << false;
        QTest::newRow("typing") << true;
    }
    void emptyGridStartsItsFirstRowFromTheKeyboard() {
        QFETCH(bool, typing);
        Fixture f(0);
        DBNavigator nav;
        nav.setGrid(&f.grid);
        QSignalSpy appended(&f.grid, &DataGrid::rowAppended);
        if (typing) {
            QTest::keyClick(&f.grid, 'x');
            QLineEdit *editor = lineEditor(f.grid);
            QVERIFY(editor);
            QTest::keyClicks(editor, u"1"_s);
            f.grid.finishEditing();
            QCOMPARE(f.model.value(0, u"a"_s).toString(), u"x1"_s);
        } else {
            QTest::keyClick(&f.grid, Qt::Key_Down);
            QCOMPARE(f.grid.currentField(), u"a"_s);
        }
        QCOMPARE(f.model.rowCount(), 1);
        QCOMPARE(appended.size(), 1);
        f.grid.setFocus();
        QTest::keyClick(&f.grid, Qt::Key_Insert);
        QCOMPARE(f.model.rowCount(), typing ? 2 : 1);  // never a second blank row
        QTest::keyClick(&f.grid, Qt::Key_Insert);
        QCOMPARE(f.model.rowCount(), typing ? 2 : 1);
    }

    // The "..." of a cell is reached from the keyboard too: Ctrl+Enter on the cell or in its
    // editor; elsewhere Ctrl+Enter presses nothing.
    void ctrlEnterPressesTheCellButton() {
        Fixture f(2);
        QSignalSpy pressed(&f.grid, &DataGrid::buttonClicked);
        f.grid.setCurrentCell(1, u"a"_s);
        QTest::keyClick(&f.grid, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(pressed.size(), 0);
        f.grid.setCurrentCell(1, u"f"_s);
        QTest::keyClick(&f.grid, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(pressed.size(), 1);
        f.grid.edit(f.grid.currentIndex());
        QLineEdit *editor = lineEditor(f.grid);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.last().at(0).toString(), u"f"_s);
        QCOMPARE(pressed.last().at(1).toInt(), 1);
    }

    // A grid a little narrower than its columns lets its text columns give way so that every
    // column shows (a bar code and the figures keep their widths); far too narrow, they give
    // way as far as they can and the grid scrolls; wide again, they are back.
    void textColumnsGiveWayWhenThatShowsEveryColumn() {
        using C = RowSetColumn;
        RowSetModel model;
        model.setColumns({C::text(u"SPBM"_s, u"商品编码"_s), C::text(u"SPMC"_s, u"商品名称"_s),
                          C::text(u"TXM"_s, u"条形码"_s), C::text(u"XH"_s, u"型号"_s),
                          C::number(u"SL"_s, u"数量"_s), C::number(u"JE"_s, u"金额"_s)});
        model.setValue(model.appendRow(), u"SPMC"_s, u"可口可乐"_s);
        DataGrid grid;
        grid.setRowSet(&model);
        QHash<QString, int> own;
        for (int c = 0; c < model.columnCount(); ++c)
            own.insert(model.fieldName(c), grid.columnWidth(c));
        const int natural = grid.contentWidth();
        const auto widthOf = [&](const QString &field) {
            return grid.columnWidth(model.fieldIndex(field));
        };
        const auto lastEdge = [&] {
            const int last = model.fieldIndex(u"JE"_s);
            return grid.columnViewportPosition(last) + grid.columnWidth(last);
        };

        grid.resize(natural - 60, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(lastEdge() <= grid.viewport()->width());
        QVERIFY(widthOf(u"SPMC"_s) < own.value(u"SPMC"_s));
        QVERIFY(widthOf(u"XH"_s) < own.value(u"XH"_s));
        for (const QString &kept : {u"TXM"_s, u"SL"_s, u"JE"_s})
            QCOMPARE(widthOf(kept), own.value(kept));
        QCOMPARE(grid.contentWidth(), natural);  // what the grid would like stays the same

        const int squeezed = widthOf(u"SPMC"_s);
        grid.resize(300, 200);
        QTRY_VERIFY(widthOf(u"SPMC"_s) < squeezed);
        QVERIFY(lastEdge() > grid.viewport()->width());
        for (const QString &kept : {u"TXM"_s, u"SL"_s, u"JE"_s})
            QCOMPARE(widthOf(kept), own.value(kept));

        grid.resize(natural + 40, 200);
        QTRY_COMPARE(widthOf(u"XH"_s), own.value(u"XH"_s));
        // A width the operator chooses is the column's own from then on.
        grid.horizontalHeader()->resizeSection(model.fieldIndex(u"XH"_s), 150);
        grid.resize(natural + 200, 200);
        QTRY_COMPARE(grid.contentWidth(), natural - own.value(u"XH"_s) + 150);
        model.clear();  // and after the rows are replaced
        QCOMPARE(widthOf(u"XH"_s), 150);
    }

    // What a cell or a footer shows whole, with the cell's text margins.
    static bool showsWhole(const DataGrid &grid, int column, const QString &text) {
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid);
        return grid.columnWidth(column) >=
               grid.fontMetrics().horizontalAdvance(text) + 2 * (margin + 1) + 1;
    }

    // A figure, a document number or a footer is never cut: columns give way only down to what
    // they need, at their own width, squeezed or scrolled, and when a wider figure comes in.
    void figuresAndDocumentNumbersAreNeverCut_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("own width") << 0;
        QTest::newRow("giving way") << -60;
        QTest::newRow("scrolling") << 300;
    }

    void figuresAndDocumentNumbersAreNeverCut() {
        QFETCH(int, width);
        using C = RowSetColumn;
        RowSetModel model;
        model.setColumns({C::text(u"ID"_s, u"单号"_s), C::text(u"KHMC"_s, u"客户名称"_s),
                          C::text(u"BZ"_s, u"备注"_s), C::number(u"ZJE"_s, u"总金额"_s, u"#0.00"_s),
                          C::number(u"ZSL"_s, u"数量"_s).setWidth(40)});
        const QList<QVariantList> rows{
            {u"2026122100100001"_s, u"张三"_s, u"老客户，月底结清"_s, 1235188.39, 12.5},
            {u"2026122100100002"_s, u"李四"_s, QString(), 3.5, 123456.789}};
        for (const QVariantList &row : rows) {
            const int r = model.appendRow();
            for (int c = 0; c < row.size(); ++c)
                model.setValue(r, model.fieldName(c), row.at(c));
        }
        DataGrid grid;
        grid.setRowSet(&model);
        grid.setFooterText(u"ID"_s, u"合计:(2条)"_s);
        grid.setFooterSum(u"ZJE"_s);
        grid.setFooterSum(u"ZSL"_s, {});
        const int remark = grid.columnWidth(2);
        grid.resize(width > 0 ? width : grid.contentWidth() + width, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto whole = [&] {
            for (int c : {0, 3, 4}) {
                for (int r = 0; r < model.rowCount(); ++r)
                    if (!showsWhole(grid, c, model.data(model.index(r, c)).toString()))
                        return false;
                if (!showsWhole(grid, c, grid.footerText(model.fieldName(c))))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(whole());
        if (width != 0)
            QVERIFY(grid.columnWidth(2) < remark);  // a remark gives way

        // A figure wider than any before it widens its column.
        const int r = model.appendRow();
        model.setValue(r, u"ID"_s, u"20261221A0100003"_s);
        model.setValue(r, u"ZJE"_s, 99999999.99);
        QTRY_VERIFY(whole());

        // The filter shows only the longest number, which is not the first row: the columns
        // are sized anew for the rows shown.
        model.setValue(r, u"ID"_s, u"20261221WWWW0100003"_s);
        model.setFilterFields({u"ID"_s});
        model.setFilterText(u"WWWW"_s);
        QCOMPARE(model.rowCount(), 1);
        QTRY_VERIFY(whole());
    }

    void tableSourceHoldsTheVisibleColumnsAndShownRows() {
        Fixture f(3);
        f.model.setFilterText(u"r2"_s);
        const TableSource s = f.grid.tableSource();
        QCOMPARE(s.columnCount(), 5);  // b is hidden
        QCOMPARE(s.columns.at(1).field, u"c"_s);
        QCOMPARE(s.columns.at(2).kind, TableColumn::Float);
        QCOMPARE(s.columns.at(2).format, u"#0.00"_s);
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.value(0, 0).toString(), u"r2"_s);
    }

    void writeThroughPostsWhenTheRowIsLeftAndShowsRefusals() {
        TestShop shop(false);
        ScriptedPrompt prompt;
        shop.db().exec(u"create table t_g (a varchar(10) not null primary key, d numeric(18,4))"_s);
        shop.db().exec(u"insert into t_g values ('r0', 1)"_s);
        RowSetModel model;
        model.setColumns({RowSetColumn::text(u"a"_s, u"甲"_s), RowSetColumn::number(u"d"_s, {})});
        model.load(shop.db(), u"select * from t_g"_s);
        model.setWriteThrough(&shop.db(), u"t_g"_s, {u"a"_s});
        DataGrid grid;
        grid.setRowSet(&model);
        grid.show();
        grid.setCurrentCell(0, u"d"_s);
        int r = grid.appendRow();
        model.setValue(r, u"a"_s, u"r1"_s);
        r = grid.appendRow();  // leaving the new row writes it
        QCOMPARE(shop.db().scalar(u"select count(*) from t_g"_s).toInt(), 2);
        model.setValue(r, u"a"_s, u"r0"_s);  // duplicate
        grid.setCurrentRow(0);
        QCOMPARE(prompt.messages().size(), 1);
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        QCOMPARE(grid.currentRow(), r);  // the refused row stays current
        QCOMPARE(model.rowState(r), RowSetModel::Inserted);
        QVERIFY(grid.deleteCurrentRow());
        grid.setCurrentRow(0);
        QVERIFY(grid.deleteCurrentRow());  // written at once
        QCOMPARE(shop.db().scalar(u"select count(*) from t_g"_s).toInt(), 1);
    }

    // A value still in its cell editor when the cursor leaves the row is committed and the row
    // submitted once: one write, or one refusal message with the row kept current, and no move
    // reported for a move the refusal undid.
    void leavingARowWhileEditingSubmitsOnce_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("stored");
        QTest::newRow("written") << u"r1"_s << 0 << 2;
        QTest::newRow("refused") << u"r0"_s << 1 << 1;
    }
    void leavingARowWhileEditingSubmitsOnce() {
        QFETCH(QString, code);
        QFETCH(int, messages);
        QFETCH(int, stored);
        TestShop shop(false);
        ScriptedPrompt prompt;
        shop.db().exec(u"create table t_g (a varchar(10) not null primary key, d numeric(18,4))"_s);
        shop.db().exec(u"insert into t_g values ('r0', 1)"_s);
        RowSetModel model;
        model.setColumns({RowSetColumn::text(u"a"_s, u"甲"_s), RowSetColumn::number(u"d"_s, {})});
        model.load(shop.db(), u"select * from t_g"_s);
        model.setWriteThrough(&shop.db(), u"t_g"_s, {u"a"_s});
        DataGrid grid;
        grid.setEnterMovesToNextCell(false);
        grid.setRowSet(&model);
        grid.show();
        const int r = grid.appendRow();
        QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
        grid.edit(model.index(r, 0));
        QVERIFY(grid.isEditing());
        auto *editor = grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(code);
        grid.setCurrentRow(0);
        QVERIFY(!grid.isEditing());
        QCOMPARE(model.value(r, u"a"_s).toString(), code);
        QCOMPARE(prompt.messages().size(), messages);
        QCOMPARE(shop.db().scalar(u"select count(*) from t_g"_s).toInt(), stored);
        QCOMPARE(grid.currentRow(), messages ? r : 0);
        QCOMPARE(moved.count(), messages ? 0 : 1);
    }

    void categoryTreeListsCodeDotName() {
        TestShop shop(false);
        shop.db().exec(u"create table bm_splb (BM varchar(50), MC varchar(50))"_s);
        shop.db().exec(u"insert into bm_splb values ('02','饮料'),('01','食品')"_s);
        CategoryTree tree;
        QCOMPARE(tree.objectName(), u"TV_LB"_s);
        tree.load(shop.db());
        QCOMPARE(tree.topLevelItem(0)->text(0), u"商品类别"_s);
        QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), u"01.食品"_s);
        QCOMPARE(tree.keys(), (QStringList{u"01"_s, u"02"_s}));
        QSignalSpy selected(&tree, &CategoryTree::categorySelected);
        QVERIFY(tree.selectKey(u"%"_s));
        QVERIFY(tree.selectKey(u"02"_s));
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(0).at(0).toString(), u"%"_s);
        QCOMPARE(tree.currentKey(), u"02"_s);
    }

    // Keyboard only: the list opens on its rows, typing filters, Enter takes the current row.
    void pickListFiltersWhatIsTypedOnItsRows() {
        TestShop shop;
        shop.db().exec(u"insert into bm_splb (bm, mc) values ('01','饮料'),('02','零食')"_s);
        TPickTarget target;
        target.show();
        TCategoryPick list;
        int shown = 0;
        QString filter;
        whenModal([&](QWidget *) {
            shown = list.rowSet()->rowCount();
            QTest::keyClick(list.grid(), '2');
            filter = list.filterBox()->text();
            // The list's own focus child: the application's waits for the window to activate.
            QTest::keyClick(list.focusWidget() ? list.focusWidget() : &list, Qt::Key_Return);
        });
        QVERIFY(list.openFor(u"T"_s));
        QCOMPARE(shown, 2);
        QCOMPARE(filter, u"2"_s);
        QCOMPARE(target.picked.value(u"bm"_s).toString(), u"02"_s);
    }

    void pickListDeliversToTheWindowItsTagNames() {
        TPickTarget target;
        target.show();
        PickList list(u"Txzkh"_s);
        list.addCaller(u"TGSXX"_s, u"TPickTarget"_s);
        list.setCallerTag(u"TGSXX"_s);
        QVERIFY(list.deliver({{u"bm"_s, u"01"_s}}));
        QCOMPARE(target.list, u"Txzkh"_s);
        QCOMPARE(target.picked.value(u"bm"_s).toString(), u"01"_s);
        target.picked.clear();
        list.setCallerTag(u"NOSUCH"_s);  // a tag outside the table writes nothing
        QVERIFY(!list.deliver({{u"bm"_s, u"02"_s}}));
        QVERIFY(target.picked.isEmpty());
    }
};

QTEST_MAIN(DataGridTest)
#include "tst_DataGrid.moc"
