/*
 * Holds the undoable edits that ReportDesigner pushes on its QUndoStack. The stack runs redo() as
 * part of the push, so a constructor describes an edit and redo() carries it out. Items are
 * addressed by band and item index, not by pointer, so a ref fits only the state of the template
 * for which the command was built; undoing in stack order brings that state back. The geometry
 * commands share one base that holds the rectangles before and after.
 */
#pragma once

#include "reportui/ReportDesigner.h"

#include <QUndoCommand>

namespace qimora {

// The edits of the report designer, one command class per kind of edit. Each changes the
// designer's template and asks it to redraw.

class AddItemsCommand final : public QUndoCommand {
public:
    AddItemsCommand(ReportDesigner *d, int band, const QList<ReportItem> &items);
    void redo() override;
    void undo() override;

private:
    ReportDesigner *m_d;
    int m_band;
    QList<ReportItem> m_items;
    int m_first = 0;
};

// The refs have to be sorted by band and then by item index, as syncSelectionFromScene() does.
// Removing an item shifts the indexes behind it in its band, so the order decides which items the
// remaining refs mean.
class RemoveItemsCommand final : public QUndoCommand {
public:
    RemoveItemsCommand(ReportDesigner *d, QList<ReportDesigner::ItemRef> refs);
    void redo() override;
    void undo() override;

private:
    ReportDesigner *m_d;
    QList<ReportDesigner::ItemRef> m_refs;  // ascending
    QList<ReportItem> m_items;
};

// Changes of item rectangles: moving, resizing and aligning are separate kinds (ids), so that
// consecutive arrow-key moves merge into one step.
class GeometryCommand : public QUndoCommand {
public:
    // The three lists run in parallel: before[i] and after[i] belong to refs[i]. They hold whole
    // rectangles in millimetres, relative to the item's band, not differences.
    GeometryCommand(ReportDesigner *d, const QString &text, QList<ReportDesigner::ItemRef> refs,
                    QList<QRectF> before, QList<QRectF> after);
    void redo() override;
    void undo() override;

protected:
    bool mergeGeometry(const GeometryCommand *other);
    ReportDesigner *m_d;
    QList<ReportDesigner::ItemRef> m_refs;
    QList<QRectF> m_before;
    QList<QRectF> m_after;

private:
    void apply(const QList<QRectF> &rects);
};

class MoveItemsCommand final : public GeometryCommand {
public:
    using GeometryCommand::GeometryCommand;
    int id() const override { return 1; }
    // QUndoStack tries a merge only for commands with equal ids, so the cast depends on id 1 being
    // used for moves alone and 2 for resizes.
    bool mergeWith(const QUndoCommand *other) override {
        return mergeGeometry(static_cast<const GeometryCommand *>(other));
    }
};

class ResizeItemsCommand final : public GeometryCommand {
public:
    using GeometryCommand::GeometryCommand;
    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand *other) override {
        return mergeGeometry(static_cast<const GeometryCommand *>(other));
    }
};

// Keeps the default id of -1, which QUndoStack does not merge, so two alignments in a row stay two
// undo steps.
class AlignItemsCommand final : public GeometryCommand {
public:
    using GeometryCommand::GeometryCommand;
};

class ChangePropertyCommand final : public QUndoCommand {
public:
    ChangePropertyCommand(ReportDesigner *d, QList<ReportDesigner::ItemRef> refs,
                          const QString &property, const QVariant &value);
    void redo() override;
    void undo() override;
    // Reads or writes one property of an item ("text", "font", "size", "bold", "align",
    // "frame", "format", "barcode").
    static QVariant get(const ReportItem &item, const QString &property);
    static void set(ReportItem &item, const QString &property, const QVariant &value);

private:
    ReportDesigner *m_d;
    QList<ReportDesigner::ItemRef> m_refs;
    QString m_property;
    QVariant m_value;
    QList<QVariant> m_old;
};

class BandHeightCommand final : public QUndoCommand {
public:
    BandHeightCommand(ReportDesigner *d, int band, double height);
    void redo() override;
    void undo() override;

private:
    ReportDesigner *m_d;
    int m_band;
    double m_height;
    double m_old = 0;
};

// Needs no more than the kind, because addBand() pushes it only while the template has no band of
// that kind.
class AddBandCommand final : public QUndoCommand {
public:
    AddBandCommand(ReportDesigner *d, ReportBand::Kind kind);
    void redo() override;
    void undo() override;

private:
    ReportDesigner *m_d;
    ReportBand::Kind m_kind;
};

class PageSetupCommand final : public QUndoCommand {
public:
    PageSetupCommand(ReportDesigner *d, QPageSize::PageSizeId paper,
                     QPageLayout::Orientation orientation, const QMarginsF &margins);
    void redo() override;
    void undo() override;

private:
    ReportDesigner *m_d;
    QPageSize::PageSizeId m_paper, m_oldPaper;
    QPageLayout::Orientation m_orientation, m_oldOrientation;
    QMarginsF m_margins, m_oldMargins;
};

}  // namespace qimora
