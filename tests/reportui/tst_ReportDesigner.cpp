/*
 * Edits report templates through ReportDesigner and checks the result in edited(), the template
 * the designer works on. A ReportEngine supplies the template, its path and the data, and has to
 * be set up before the designer is built on it. Changes go through the undo stack, whether they
 * come from calls, keys or the property panel. Saving writes the file and also gives the engine
 * the edited template. Items are addressed by a band index and an item index within that band.
 */
#include "report/ReportEngine.h"
#include "reportui/ReportDesigner.h"
#include "support/ScriptedPrompt.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QUndoStack>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::ScriptedPrompt;

namespace {
// The band must exist and i must be within its items, as neither is checked. The reference points
// into the edited template, so read it at once and do not keep it across an edit, an undo or a
// redo.
const ReportItem &itemAt(const ReportDesigner &d, ReportBand::Kind kind, int i) {
    return d.edited().band(kind)->items[i];
}
}  // namespace

class tst_ReportDesigner : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void unreadableTemplateOpensEmptyWithMessage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bad.frf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a template");
        // Closing writes the buffered text to disk, so the engine reads the bad content and not an
        // empty file.
        f.close();
        ScriptedPrompt prompt;
        ReportEngine engine;
        engine.loadTemplate(path);
        ReportDesigner designer(&engine);
        // Empty means without items: the master data band is there all the same, so that a field
        // has somewhere to go.
        QVERIFY(designer.edited().isEmpty());
        QVERIFY(designer.edited().band(ReportBand::MasterData));
        // Loading and opening together report the problem once. The prompt is created before both,
        // so a second message from either would be counted here.
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY(prompt.lastText().contains(u"bad.frf"_s));
        QVERIFY(prompt.lastText().contains(u"已打开空白模板"_s));
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        QCOMPARE(designer.loadMessage(), prompt.lastText());
    }

    void fieldsWithoutColumnAreMarked() {
        ReportEngine engine;
        engine.data().setMasterRows({{{u"SPMC"_s, u"可乐"_s}}});
        ReportItem known;
        known.kind = ReportItem::Text;
        known.rect = QRectF(0, 0, 30, 5);
        // SPMC is a column of the data, while [PAGE#] is a value of the report itself. Neither may
        // be marked, although the data has no column for the second.
        known.text = u"[SPMC] 第[PAGE#]页"_s;
        ReportItem unknown = known;
        // Moves the whole rectangle and keeps its width: the items cover 0 to 30 and 40 to 70, so
        // they do not overlap.
        unknown.rect.moveLeft(40);
        unknown.text = u"[SPMC][NOSUCH]"_s;
        ReportTemplate t;
        t.ensureBand(ReportBand::MasterData, 6).items = {known, unknown};
        engine.setTemplate(t);
        ReportDesigner d(&engine);
        const int band = int(d.edited().bands.indexOf(*d.edited().band(ReportBand::MasterData)));
        QVERIFY(d.unboundFields({band, 0}).isEmpty());
        QCOMPARE(d.unboundFields({band, 1}), QStringList{u"NOSUCH"_s});
        const auto *view = d.findChild<QGraphicsView *>();
        QVERIFY(view);
        // Collects every tip on the surface. Comparing the whole list shows that the unknown item
        // is marked once and that nothing else is.
        QStringList tips;
        for (const QGraphicsItem *item : view->scene()->items()) {
            if (!item->toolTip().isEmpty())
                tips.append(item->toolTip());
        }
        QCOMPARE(tips, QStringList{u"没有这个字段：NOSUCH"_s});
    }

    void fieldListSaysWhatEachFieldHolds() {
        ReportEngine engine;
        engine.data().setMasterRows({{{u"SPMC"_s, u"可乐"_s}, {u"NOSUCH"_s, 1}}});
        engine.data().setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"小店"_s}});
        ReportDesigner d(&engine);
        const auto *list = d.findChild<QListWidget *>(u"fields"_s);
        QVERIFY(list);
        QHash<QString, QString> tips;
        for (int i = 0; i < list->count(); ++i)
            tips.insert(list->item(i)->text(), list->item(i)->toolTip());
        QCOMPARE(tips.value(u"SPMC"_s), u"商品名称：article name"_s);
        QCOMPARE(tips.value(u"BM_GSXX.GSMC"_s), u"公司名称：shop name, shown by the main window"_s);
        // Checked before the empty tip, because value() returns an empty string for a name that is
        // not in the list at all.
        QVERIFY(tips.contains(u"NOSUCH"_s));
        QVERIFY(tips.value(u"NOSUCH"_s).isEmpty());
    }

    void editsUndoRedoAndSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"new.frf"_s);
        ScriptedPrompt prompt;
        ReportEngine engine;
        // Loading fails, but the engine keeps the path, and save() further down creates the file
        // there.
        QVERIFY(!engine.loadTemplate(path));  // a missing file opens an empty template
        engine.data().setMasterRows({{{u"SPMC"_s, u"可乐"_s}, {u"JE"_s, 1.5}}});
        engine.data().setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"店"_s}});
        ReportDesigner d(&engine);
        QVERIFY(prompt.messages().isEmpty());

        d.addField(ReportBand::MasterData, u"SPMC"_s, QPointF(2, 1));
        d.addField(ReportBand::ReportTitle, u"BM_GSXX.GSMC"_s, QPointF(10, 3));
        QCOMPARE(itemAt(d, ReportBand::MasterData, 0).text, u"[SPMC]"_s);
        // A field of a named dataset is written with its column in quotes, unlike a plain master
        // column.
        QCOMPARE(itemAt(d, ReportBand::ReportTitle, 0).text, u"[BM_GSXX.\"GSMC\"]"_s);
        // Each added field becomes the sole selection, so the keys below move the title item and
        // not the first one.
        QCOMPARE(d.selection().size(), 1);

        // Arrow keys on the surface move the selected item by 1 mm; two moves are one step.
        auto *view = d.findChild<QGraphicsView *>(u"surface"_s);
        QVERIFY(view);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(itemAt(d, ReportBand::ReportTitle, 0).rect.topLeft(), QPointF(11, 4));
        // Shift with an arrow changes the size instead of the position: the width goes from 30 to
        // 31 mm.
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(itemAt(d, ReportBand::ReportTitle, 0).rect.width(), 31.0);
        // The count includes steps that are undone, so it stays the same through undo and redo. It
        // would change if a redo pushed a new step.
        const int steps = d.undoStack()->count();
        d.undoStack()->undo();  // resize
        d.undoStack()->undo();  // both moves
        QCOMPARE(itemAt(d, ReportBand::ReportTitle, 0).rect, QRectF(10, 3, 30, 5));
        d.undoStack()->redo();
        QCOMPARE(itemAt(d, ReportBand::ReportTitle, 0).rect.topLeft(), QPointF(11, 4));
        d.undoStack()->redo();
        QCOMPARE(d.undoStack()->count(), steps);

        // Properties through the panel.
        const int data = int(d.edited().bands.indexOf(*d.edited().band(ReportBand::MasterData)));
        d.select({{data, 0}});
        d.setSelectionProperty(u"format"_s, u"#0.00"_s);
        d.setSelectionProperty(u"bold"_s, true);
        auto *text = d.findChild<QLineEdit *>(u"text"_s);
        text->setText(u"[JE]"_s);
        // setText() alone does not emit this signal; it stands for the operator pressing Enter or
        // leaving the field.
        Q_EMIT text->editingFinished();
        QCOMPARE(itemAt(d, ReportBand::MasterData, 0).text, u"[JE]"_s);
        QVERIFY(itemAt(d, ReportBand::MasterData, 0).bold);
        QCOMPARE(itemAt(d, ReportBand::MasterData, 0).format, u"#0.00"_s);
        d.undoStack()->undo();
        // One undo takes back the text only; format and bold are earlier steps of their own and
        // stay.
        QCOMPARE(itemAt(d, ReportBand::MasterData, 0).text, u"[SPMC]"_s);
        d.undoStack()->redo();

        // Align two items to the first one's left edge; delete and bring back.
        d.addField(ReportBand::MasterData, u"JE"_s, QPointF(40, 2));
        // The order counts, since the first item listed sets the edge: the second moves from 40 to
        // 2.
        d.select({{data, 0}, {data, 1}});
        d.alignSelection(ReportDesigner::AlignLefts);
        QCOMPARE(itemAt(d, ReportBand::MasterData, 1).rect.left(), 2.0);
        d.select({{data, 0}});
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(d.edited().band(ReportBand::MasterData)->items.size(), 1);
        d.undoStack()->undo();
        QCOMPARE(d.edited().band(ReportBand::MasterData)->items.size(), 2);
        QCOMPARE(itemAt(d, ReportBand::MasterData, 0).text, u"[JE]"_s);

        d.setBandHeight(ReportBand::MasterData, 9);
        QVERIFY(d.isModified());
        QVERIFY(d.save());
        QVERIFY(!d.isModified());
        QVERIFY(d.savedOnce());
        ReportEngine again;
        QVERIFY(again.loadTemplate(path));
        QVERIFY(again.loadError().isEmpty());
        // The template must come back from the file equal to the edited one, and the first engine
        // must hold it too without loading again.
        QVERIFY(again.reportTemplate() == d.edited());
        QVERIFY(engine.reportTemplate() == d.edited());
        again.data().setMasterRows({{{u"SPMC"_s, u"可乐"_s}, {u"JE"_s, 1.5}}});
        // The value 1.5 is printed as 1.50 through the format #0.00, so this shows that the format
        // survived the save.
        QVERIFY(again.prepare().describe().contains(u"1.50"_s));
    }

    void mouseDragMovesItem() {
        QTemporaryDir dir;
        ReportEngine engine;
        engine.setTemplatePath(dir.filePath(u"m.frf"_s));
        ReportDesigner d(&engine);
        d.addField(ReportBand::PageHeader, u"ID"_s, QPointF(5, 1));
        auto *view = d.findChild<QGraphicsView *>(u"surface"_s);
        QGraphicsItem *item = nullptr;
        for (QGraphicsItem *gi : view->scene()->items()) {
            // The field just added is left selected, which is how its graphics item is found among
            // the others on the surface.
            if (gi->isSelected())
                item = gi;
        }
        QVERIFY(item);
        // Scene coordinates are pixels and templates are in millimetres, hence the factor. The
        // item goes from (5, 1) by 10 and 2 mm to (15, 3).
        item->moveBy(10 * ReportDesigner::kPxPerMm, 2 * ReportDesigner::kPxPerMm);
        // Called directly because no mouse button is released here. It carries the moved position
        // into the template as one step, which a single undo takes back.
        d.itemsDragged();
        QCOMPARE(itemAt(d, ReportBand::PageHeader, 0).rect.topLeft(), QPointF(15, 3));
        d.undoStack()->undo();
        QCOMPARE(itemAt(d, ReportBand::PageHeader, 0).rect.topLeft(), QPointF(5, 1));
    }

    void closingWithChangesAsks() {
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        ReportEngine engine;
        engine.setTemplatePath(dir.filePath(u"c.frf"_s));
        ReportDesigner d(&engine);
        d.show();
        d.addField(ReportBand::MasterData, u"SPMC"_s, QPointF(0, 0));
        // The answer is set first, because reject() asks its question before it returns. Cancel
        // must leave the designer open, with the change still unsaved.
        prompt.answer(QMessageBox::Cancel);
        d.reject();
        QCOMPARE(prompt.lastText(), u"当前还没有保存，是否现在保存？"_s);
        QVERIFY(d.isVisible());
        // Yes saves and then closes, so the window is gone and the file, which did not exist
        // before, is there.
        prompt.answer(QMessageBox::Yes);
        d.reject();
        QVERIFY(!d.isVisible());
        QVERIFY(QFile::exists(dir.filePath(u"c.frf"_s)));
    }
};

// The designer is a widget, so the test needs the application object that this macro creates
// before it runs the slots.
QTEST_MAIN(tst_ReportDesigner)
#include "tst_ReportDesigner.moc"
