#pragma once

#include "report/ReportTemplate.h"

#include <QDialog>
#include <QList>

class QGraphicsScene;
class QGraphicsView;
class QListWidget;
class QUndoStack;
class QLabel;
class QLineEdit;
class QFontComboBox;
class QDoubleSpinBox;
class QCheckBox;
class QComboBox;

namespace qimora {

class ReportEngine;
class DesignerView;

// The modal report designer: the bands as strips on a QGraphicsScene, items added, moved,
// resized, aligned and deleted with the mouse and the arrow keys, a property panel, the field
// list of the bound data, undo and redo, saving into the template file.
class ReportDesigner final : public QDialog {
    Q_OBJECT
public:
    // An item of the template: its band index and its index within the band.
    struct ItemRef {
        int band = -1;
        int item = -1;
        bool operator==(const ItemRef &) const = default;
    };

    explicit ReportDesigner(ReportEngine *engine, QWidget *parent = nullptr);
    ~ReportDesigner() override;
    Q_DISABLE_COPY_MOVE(ReportDesigner)

    // The template being edited (the undo commands change it through the functions below).
    const ReportTemplate &edited() const { return m_template; }
    QUndoStack *undoStack() const { return m_undo; }
    bool isModified() const;
    bool savedOnce() const { return m_savedOnce; }
    // The message shown when the template could not be read (empty when it was read).
    QString loadMessage() const { return m_loadMessage; }

    // Editing operations (each is one undoable command).
    void addItem(ReportBand::Kind band, const ReportItem &item);
    void addField(ReportBand::Kind band, const QString &field, const QPointF &posMm);
    void deleteSelection();
    void moveSelection(double dxMm, double dyMm);
    void resizeSelection(double dwMm, double dhMm);
    enum Align { AlignLefts, AlignRights, AlignTops, AlignBottoms, SameWidth, SameHeight };
    void alignSelection(Align how);
    void setSelectionProperty(const QString &property, const QVariant &value);
    void setBandHeight(ReportBand::Kind band, double heightMm);
    void addBand(ReportBand::Kind band);
    void setPage(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                 const QMarginsF &margins);
    bool save();

    // The names in an item's text that bind to no field of the data; the surface marks such an
    // item with a red frame and names the fields in its tool tip.
    QStringList unboundFields(const ItemRef &ref) const;

    QList<ItemRef> selection() const { return m_selection; }
    void select(const QList<ItemRef> &items);

    // Used by the undo commands.
    ReportTemplate &model() { return m_template; }
    void modelChanged(const QList<ItemRef> &select);

    static constexpr double kPxPerMm = 96.0 / 25.4;

    // Keys of the design surface: arrows move the selection by 1 mm (Shift: resize), Delete
    // removes it. Returns whether the key was used.
    bool handleKey(QKeyEvent *event);
    // The mouse finished dragging or resizing items on the surface.
    void itemsDragged();
    void itemResized(const ItemRef &ref, const QRectF &rectMm);
    // The band under a point of the surface (millimetres), -1 for none.
    int bandAt(double yMm) const;
    double bandTopMm(int bandIndex) const;
    static constexpr double kStripMm = 5;  // the caption strip above every band

    // Closing: with unsaved changes asks "当前还没有保存，是否现在保存？".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildScene();
    void syncSelectionFromScene();
    void updatePropertyPanel();
    void buildPanels();
    int currentBand() const;

    friend class DesignerView;
    ReportEngine *m_engine;
    ReportTemplate m_template;
    QUndoStack *m_undo = nullptr;
    QGraphicsScene *m_scene = nullptr;
    DesignerView *m_view = nullptr;
    QListWidget *m_fields = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_text = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_align = nullptr;
    QCheckBox *m_frame = nullptr;
    QCheckBox *m_wrap = nullptr;
    QComboBox *m_barcode = nullptr;
    QLineEdit *m_format = nullptr;
    QComboBox *m_bandBox = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QList<ItemRef> m_selection;
    QString m_loadMessage;
    bool m_savedOnce = false;
    bool m_rebuilding = false;
    bool m_updatingPanel = false;
};

// Opens the modal designer on the engine's template; it saves into the engine's templatePath().
// Returns whether the template was saved.
bool designReport(ReportEngine &engine, QWidget *parent = nullptr);

}  // namespace qimora
