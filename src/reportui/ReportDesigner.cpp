/*
 * Lets the user edit a report template on a surface where the bands lie one below the other, with
 * millimetres scaled to scene units by kPx. The dialog works on its own copy of the engine's
 * template, and the engine receives the edits only in save(). User actions become commands on
 * m_undo; after a change, modelChanged() sets the selection and rebuilds scene and property panel
 * from the template. The scene items are therefore throwaway views, while m_template and
 * m_selection hold the state. Two flags, m_rebuilding and m_updatingPanel, keep these refreshes
 * from being taken for user input.
 */
#include "reportui/ReportDesigner.h"

#include "data/Schema.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"
#include "report/ReportRenderer.h"
#include "reportui/DesignerCommands.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

constexpr double kPx = ReportDesigner::kPxPerMm;

// One template item on the design surface.
class DesignerItem final : public QGraphicsRectItem {
public:
    DesignerItem(ReportDesigner *d, ReportDesigner::ItemRef ref, const ReportItem &item)
        : m_d(d), m_ref(ref), m_item(item) {
        setFlags(ItemIsMovable | ItemIsSelectable);
        setRect(0, 0, std::max(2.0, std::abs(item.rect.width()) * kPx),
                std::max(2.0, std::abs(item.rect.height()) * kPx));
        setPen(Qt::NoPen);
        // Looked up once and not on each paint. The ref must already be valid in the designer's
        // template, since unboundFields() reads the item from there.
        m_unbound = d->unboundFields(ref);
        if (!m_unbound.isEmpty())
            setToolTip(u"没有这个字段："_s + m_unbound.join(u"、"_s));
    }
    Q_DISABLE_COPY_MOVE(DesignerItem)

    ReportDesigner::ItemRef ref() const { return m_ref; }

protected:
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override {
        const QRectF r = rect();
        // A faint dotted outline makes items without a frame visible on the surface; a red dashed
        // one marks a text that names a field the data does not have.
        if (m_unbound.isEmpty())
            p->setPen(QPen(QColor(170, 170, 210), 0, Qt::DotLine));
        else
            p->setPen(QPen(Qt::red, 2, Qt::DashLine));
        p->drawRect(r);
        p->setPen(Qt::black);
        switch (m_item.kind) {
            case ReportItem::Text: {
                // Font and text options come from the renderer's own helpers, scaled by kPx, so
                // the surface does not need a second set of rules for them.
                p->setFont(ReportRenderer::itemFont(m_item, kPx));
                const QTextOption opt = ReportRenderer::textOption(m_item);
                p->drawText(r.adjusted(1, 0, -1, 0), m_item.text, opt);
                if (m_item.frame) {
                    p->setPen(QPen(Qt::black, 1));
                    if (m_item.frame & ReportItem::Left)
                        p->drawLine(r.topLeft(), r.bottomLeft());
                    if (m_item.frame & ReportItem::Top)
                        p->drawLine(r.topLeft(), r.topRight());
                    if (m_item.frame & ReportItem::Right)
                        p->drawLine(r.topRight(), r.bottomRight());
                    if (m_item.frame & ReportItem::Bottom)
                        p->drawLine(r.bottomLeft(), r.bottomRight());
                }
                break;
            }
            case ReportItem::Line:
                p->setPen(QPen(Qt::black, std::max(1.0, m_item.lineWidth * kPx)));
                p->drawLine(QPointF(0, 0),
                            QPointF(m_item.rect.width() * kPx, m_item.rect.height() * kPx));
                break;
            case ReportItem::Rect:
                p->setPen(QPen(Qt::black, std::max(1.0, m_item.lineWidth * kPx)));
                p->drawRect(r);
                break;
            case ReportItem::Picture:
                p->drawText(r, Qt::AlignCenter, u"图片"_s);
                break;
            case ReportItem::Barcode:
                p->drawText(
                    r, Qt::AlignCenter,
                    BarcodeSymbol::typeName(symbolType(m_item.barcode)) + u' ' + m_item.text);
                break;
        }
        // The filled square in the lower right corner is the resize grip that mousePressEvent()
        // looks for.
        if (isSelected()) {
            p->setPen(QPen(QColor(0, 90, 200), 0));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
            p->setBrush(QColor(0, 90, 200));
            p->drawRect(QRectF(r.bottomRight() - QPointF(5, 5), QSizeF(5, 5)));
        }
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override {
        const QPointF corner = rect().bottomRight();
        // The grip reacts within 7 units of the corner, a little more than the 5 units drawn. It
        // works only on an item that is already selected, so the first click selects. Skipping the
        // base class here keeps Qt from starting a move at the same time.
        if (isSelected() && e->button() == Qt::LeftButton &&
            std::abs(e->pos().x() - corner.x()) < 7 && std::abs(e->pos().y() - corner.y()) < 7) {
            m_resizing = true;
            m_start = e->pos();
            m_startRect = rect();
            e->accept();
            return;
        }
        QGraphicsRectItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override {
        if (m_resizing) {
            const QPointF d = e->pos() - m_start;
            // Only the scene rectangle follows the mouse; the template stays as it is until the
            // release. The size is worked out from the values saved at the press, so rounding does
            // not add up over many move events.
            setRect(0, 0, std::max(2.0, m_startRect.width() + d.x()),
                    std::max(2.0, m_startRect.height() + d.y()));
            return;
        }
        QGraphicsRectItem::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override {
        if (m_resizing) {
            m_resizing = false;
            // Position stays that of the template and only the size is converted back to
            // millimetres. A line with height 0 keeps exactly 0: its height on the surface is the
            // 2 unit minimum, which would otherwise be stored and tilt the line.
            QRectF mm = m_item.rect;
            mm.setWidth(rect().width() / kPx);
            mm.setHeight(m_item.kind == ReportItem::Line && m_item.rect.height() == 0
                             ? 0
                             : rect().height() / kPx);
            m_d->itemResized(m_ref, mm);
            return;
        }
        QGraphicsRectItem::mouseReleaseEvent(e);
        // Called after plain clicks too; itemsDragged() finds out which items have really moved. A
        // rebuild of the scene deletes its items, this one included, so no member may be used
        // after this call or after itemResized() above.
        m_d->itemsDragged();
    }

private:
    ReportDesigner *m_d;
    ReportDesigner::ItemRef m_ref;
    ReportItem m_item;
    QStringList m_unbound;
    bool m_resizing = false;
    QPointF m_start;
    QRectF m_startRect;
};

// The field list: dragging a field carries its name as text.
class FieldList final : public QListWidget {
public:
    explicit FieldList(QWidget *parent) : QListWidget(parent) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }
    Q_DISABLE_COPY_MOVE(FieldList)

protected:
    // Plain text is what DesignerView tests for with hasText(); the list's default drag data
    // carries none. Only the first dragged entry is passed on. The caller takes over the returned
    // object.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override {
        auto *m = new QMimeData;
        if (!items.isEmpty())
            m->setText(items.first()->text());
        return m;
    }
};

}  // namespace

// The design surface.
class DesignerView final : public QGraphicsView {
public:
    DesignerView(ReportDesigner *d, QGraphicsScene *scene) : QGraphicsView(scene), m_d(d) {
        setAcceptDrops(true);
        setDragMode(QGraphicsView::RubberBandDrag);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBackgroundBrush(QColor(230, 230, 230));
    }
    Q_DISABLE_COPY_MOVE(DesignerView)

protected:
    // The designer gets the key first, so the arrows move selected items instead of scrolling.
    // With nothing selected handleKey() returns false for them and the view scrolls as usual.
    void keyPressEvent(QKeyEvent *e) override {
        if (!m_d->handleKey(e))
            QGraphicsView::keyPressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent *e) override {
        if (e->mimeData()->hasText())
            e->acceptProposedAction();
    }
    // Needed beside dragEnterEvent(): the base class would hand the move to the scene, where no
    // item accepts drops, and the drop would be refused.
    void dragMoveEvent(QDragMoveEvent *e) override {
        if (e->mimeData()->hasText())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override {
        // Goes from view pixels to scene units to millimetres, then to a position relative to the
        // band. A drop on a band's caption strip lies above the band's area and gives a negative
        // y, which addField() raises to 0.
        const QPointF scenePos = mapToScene(e->position().toPoint());
        const double yMm = scenePos.y() / kPx;
        const int band = m_d->bandAt(yMm);
        if (band < 0)
            return;
        const ReportBand::Kind kind = m_d->edited().bands[band].kind;
        m_d->addField(kind, e->mimeData()->text(),
                      QPointF(scenePos.x() / kPx, yMm - m_d->bandTopMm(band)));
        e->acceptProposedAction();
    }

private:
    ReportDesigner *m_d;
};

// The order matters: m_undo must exist before buildPanels() connects to it, and the panels, the
// scene and m_message before they are filled. The default bands go straight into the template and
// not through a command, so a newly opened designer counts as unmodified and undo cannot take them
// away.
ReportDesigner::ReportDesigner(ReportEngine *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_template(engine->reportTemplate()) {
    setObjectName(u"ReportDesigner"_s);
    setModal(true);
    resize(1180, 780);
    const QString file = QFileInfo(engine->templatePath()).fileName();
    setWindowTitle(u"报表设计"_s + (file.isEmpty() ? QString() : u" - "_s + file));
    m_undo = new QUndoStack(this);
    if (!engine->loadError().isEmpty()) {
        m_loadMessage =
            u"报表模板“%1”无法读取（%2），已打开空白模板。"_s.arg(file, engine->loadError());
        m_template = ReportTemplate{};
    }
    if (m_template.bands.isEmpty()) {
        // An empty template gets the usual strips to place items on.
        m_template.ensureBand(ReportBand::ReportTitle, 15);
        m_template.ensureBand(ReportBand::PageHeader, 10);
        m_template.ensureBand(ReportBand::ColumnHeader, 7);
        m_template.ensureBand(ReportBand::MasterData, 7);
        m_template.ensureBand(ReportBand::MasterFooter, 10);
        m_template.ensureBand(ReportBand::PageFooter, 8);
    }
    buildPanels();
    rebuildScene();
    updatePropertyPanel();
    if (!m_loadMessage.isEmpty()) {
        m_message->setText(m_loadMessage);
        m_message->show();
        Prompt::warning(m_loadMessage);
    }
}

ReportDesigner::~ReportDesigner() {
    // The scene deletes its items after this object is gone: no selection news by then.
    m_scene->disconnect(this);
}

// The stack compares with the state marked by setClean(), so undoing back to the last saved state
// counts as unmodified again.
bool ReportDesigner::isModified() const {
    return !m_undo->isClean();
}

void ReportDesigner::buildPanels() {
    auto *tools = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    // Puts a new item at (5, 1) mm in the current band: a line is 40 by 0 mm, a text 30 by 5, the
    // other kinds 30 by 15. Without a band nothing is added.
    auto addKind = [this](ReportItem::Kind kind) {
        ReportItem it;
        it.kind = kind;
        it.rect = QRectF(5, 1, kind == ReportItem::Line ? 40 : 30,
                         kind == ReportItem::Line   ? 0
                         : kind == ReportItem::Text ? 5
                                                    : 15);
        if (kind == ReportItem::Text)
            it.text = u"文本"_s;
        if (kind == ReportItem::Barcode)
            it.text = u"[TXM]"_s;
        const int band = currentBand();
        if (band >= 0)
            addItem(m_template.bands[band].kind, it);
    };
    button(u"save"_s, u"保存"_s, [this] { save(); });
    QToolButton *undo = button(u"undo"_s, u"撤销"_s, [this] { m_undo->undo(); });
    QToolButton *redo = button(u"redo"_s, u"重做"_s, [this] { m_undo->redo(); });
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QWidget::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QWidget::setEnabled);
    // The stack signals only changes, so the state at the start, with nothing to undo or redo, has
    // to be set by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    tools->addSpacing(12);
    // The lambdas capture addKind by copy, because it is a local of buildPanels() and is gone by
    // the time a button is clicked.
    button(u"addText"_s, u"文本"_s, [=, this] { addKind(ReportItem::Text); });
    button(u"addLine"_s, u"线条"_s, [=, this] { addKind(ReportItem::Line); });
    button(u"addRect"_s, u"矩形"_s, [=, this] { addKind(ReportItem::Rect); });
    button(u"addPicture"_s, u"图片"_s, [=, this] { addKind(ReportItem::Picture); });
    button(u"addBarcode"_s, u"条形码"_s, [=, this] { addKind(ReportItem::Barcode); });
    button(u"delete"_s, u"删除"_s, [this] { deleteSelection(); });
    tools->addSpacing(12);
    button(u"alignLeft"_s, u"左对齐"_s, [this] { alignSelection(AlignLefts); });
    button(u"alignRight"_s, u"右对齐"_s, [this] { alignSelection(AlignRights); });
    button(u"alignTop"_s, u"顶端对齐"_s, [this] { alignSelection(AlignTops); });
    button(u"alignBottom"_s, u"底端对齐"_s, [this] { alignSelection(AlignBottoms); });
    button(u"sameWidth"_s, u"同宽"_s, [this] { alignSelection(SameWidth); });
    button(u"sameHeight"_s, u"同高"_s, [this] { alignSelection(SameHeight); });
    tools->addSpacing(12);
    auto *paper = new QComboBox(this);
    paper->setObjectName(u"orientation"_s);
    paper->addItem(u"纵向"_s, int(QPageLayout::Portrait));
    paper->addItem(u"横向"_s, int(QPageLayout::Landscape));
    paper->setCurrentIndex(m_template.orientation == QPageLayout::Landscape ? 1 : 0);
    connect(paper, &QComboBox::activated, this, [this, paper](int i) {
        setPage(m_template.paper, QPageLayout::Orientation(paper->itemData(i).toInt()),
                m_template.margins);
    });
    tools->addWidget(paper);
    tools->addStretch();
    button(u"close"_s, u"关闭"_s, [this] { reject(); });

    m_scene = new QGraphicsScene(this);
    connect(m_scene, &QGraphicsScene::selectionChanged, this,
            &ReportDesigner::syncSelectionFromScene);
    m_view = new DesignerView(this, m_scene);
    m_view->setObjectName(u"surface"_s);

    // Right: field list and properties.
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(u"字段（拖到数据带上或双击）"_s, side));
    m_fields = new FieldList(side);
    m_fields->setObjectName(u"fields"_s);
    QStringList names = m_engine->data().fieldNames();
    // Fields used in the template but absent from the data are listed as well, so they stay
    // available. The comparison ignores case: a template field "gsmc" adds no second entry beside
    // "GSMC".
    for (const QString &f : m_template.usedFields()) {
        if (!names.contains(f, Qt::CaseInsensitive))
            names.append(f);
    }
    for (const QString &v : {u"PAGE#"_s, u"TOTALPAGES"_s, u"DATE"_s, u"TIME"_s, u"COUNT"_s}) {
        if (!names.contains(v))
            names.append(v);
    }
    m_fields->addItems(names);
    // Each field's tool tip says what it holds, from the schema: "BM_GSXX.GSMC" as that table's
    // column, a plain field as every table's column of that name.
    for (int i = 0; i < m_fields->count(); ++i) {
        QListWidgetItem *item = m_fields->item(i);
        // Splits at the last dot: "BM_GSXX.GSMC" gives "BM_GSXX" and "GSMC". A name without a dot
        // gives an empty dataset and the whole name as the field.
        const QString dataset = item->text().section(u'.', 0, -2);
        const QString field = item->text().section(u'.', -1);
        item->setToolTip(Schema::table(dataset) ? Schema::gloss(field, dataset)
                                                : Schema::gloss(field));
    }
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int band = currentBand();
        if (band >= 0)
            addField(m_template.bands[band].kind, item->text(), QPointF(2, 1));
    });
    sideLayout->addWidget(m_fields, 1);

    auto *form = new QFormLayout;
    m_bandBox = new QComboBox(side);
    m_bandBox->setObjectName(u"band"_s);
    m_bandHeight = new QDoubleSpinBox(side);
    m_bandHeight->setObjectName(u"bandHeight"_s);
    m_bandHeight->setRange(0, 500);
    m_bandHeight->setSuffix(u" mm"_s);
    m_text = new QLineEdit(side);
    m_text->setObjectName(u"text"_s);
    m_font = new QFontComboBox(side);
    m_font->setObjectName(u"font"_s);
    m_size = new QDoubleSpinBox(side);
    m_size->setObjectName(u"size"_s);
    m_size->setRange(1, 200);
    m_bold = new QCheckBox(u"粗体"_s, side);
    m_bold->setObjectName(u"bold"_s);
    m_align = new QComboBox(side);
    m_align->setObjectName(u"align"_s);
    // The order left, centre, right is relied on by updatePropertyPanel(), which selects these
    // entries by index 0, 1 and 2.
    m_align->addItem(u"左"_s, int(Qt::AlignLeft | Qt::AlignVCenter));
    m_align->addItem(u"中"_s, int(Qt::AlignCenter));
    m_align->addItem(u"右"_s, int(Qt::AlignRight | Qt::AlignVCenter));
    m_frame = new QCheckBox(u"边框"_s, side);
    m_frame->setObjectName(u"frame"_s);
    m_wrap = new QCheckBox(u"自动换行"_s, side);
    m_wrap->setObjectName(u"wordWrap"_s);
    m_barcode = new QComboBox(side);
    m_barcode->setObjectName(u"barcode"_s);
    for (ReportItem::BarcodeType t : {ReportItem::Ean13, ReportItem::Ean8, ReportItem::UpcA,
                                      ReportItem::Code128, ReportItem::Qr})
        m_barcode->addItem(BarcodeSymbol::typeName(symbolType(t)), int(t));
    m_format = new QLineEdit(side);
    m_format->setObjectName(u"format"_s);
    m_format->setPlaceholderText(u"#0.00 或 yyyy-MM-dd"_s);
    form->addRow(u"数据带"_s, m_bandBox);
    form->addRow(u"高度"_s, m_bandHeight);
    form->addRow(u"文本"_s, m_text);
    form->addRow(u"字体"_s, m_font);
    form->addRow(u"字号"_s, m_size);
    form->addRow(QString(), m_bold);
    form->addRow(u"对齐"_s, m_align);
    form->addRow(QString(), m_frame);
    form->addRow(QString(), m_wrap);
    form->addRow(u"格式"_s, m_format);
    form->addRow(u"条码类型"_s, m_barcode);
    sideLayout->addLayout(form);
    auto *addBandBox = new QComboBox(side);
    addBandBox->setObjectName(u"addBand"_s);
    addBandBox->addItem(u"添加数据带…"_s, -1);
    for (int k = 0; k <= ReportBand::PageFooter; ++k)
        addBandBox->addItem(ReportBand::kindTitle(ReportBand::Kind(k)), k);
    // The first entry is a caption with the value -1 and adds nothing. Going back to it does not
    // call this slot again, because activated reports choices of the user and not
    // setCurrentIndex().
    connect(addBandBox, &QComboBox::activated, this, [this, addBandBox](int i) {
        const int k = addBandBox->itemData(i).toInt();
        addBandBox->setCurrentIndex(0);
        if (k >= 0)
            addBand(ReportBand::Kind(k));
    });
    sideLayout->addWidget(addBandBox);

    // The flag is set while updatePropertyPanel() fills the widgets, whose change signals arrive
    // here too. Without it, selecting two items with sizes 9 and 12 could put 9 into the spin box
    // and, through its signal, write 9 to both.
    auto prop = [this](const QString &name, const QVariant &v) {
        if (!m_updatingPanel)
            setSelectionProperty(name, v);
    };
    // Waits for the end of the input, so typing a text makes one undo step and not one per letter.
    // The signal can also come without a change; setSelectionProperty() then finds equal values
    // and pushes nothing.
    connect(m_text, &QLineEdit::editingFinished, this,
            [=, this] { prop(u"text"_s, m_text->text()); });
    connect(m_font, &QFontComboBox::currentFontChanged, this,
            [=, this](const QFont &f) { prop(u"font"_s, f.family()); });
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [=, this](double v) { prop(u"size"_s, v); });
    connect(m_bold, &QCheckBox::toggled, this, [=, this](bool on) { prop(u"bold"_s, on); });
    connect(m_align, &QComboBox::activated, this,
            [=, this](int i) { prop(u"align"_s, m_align->itemData(i)); });
    // The box knows only all four sides or none. An item framed on some sides shows as checked and
    // keeps its sides until the box is toggled.
    connect(m_frame, &QCheckBox::toggled, this,
            [=, this](bool on) { prop(u"frame"_s, on ? int(ReportItem::AllSides) : 0); });
    connect(m_wrap, &QCheckBox::toggled, this, [=, this](bool on) { prop(u"wordWrap"_s, on); });
    connect(m_barcode, &QComboBox::activated, this,
            [=, this](int i) { prop(u"barcode"_s, m_barcode->itemData(i)); });
    connect(m_format, &QLineEdit::editingFinished, this,
            [=, this] { prop(u"format"_s, m_format->text()); });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        const int band = currentBand();
        // The comparison with the template stops a value that is already in force from becoming an
        // undo step.
        if (!m_updatingPanel && band >= 0 && std::abs(m_template.bands[band].height - v) > 1e-9)
            setBandHeight(m_template.bands[band].kind, v);
    });
    connect(m_bandBox, &QComboBox::activated, this, [this] { updatePropertyPanel(); });

    m_message = new QLabel(this);
    m_message->setObjectName(u"message"_s);
    m_message->setStyleSheet(u"color: #a00; padding: 4px;"_s);
    m_message->setWordWrap(true);
    m_message->hide();

    auto *split = new QSplitter(this);
    split->addWidget(m_view);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({880, 300});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_message);
    layout->addWidget(split, 1);
}

// Returns the top of the band's item area, below its caption strip. With bands 15 and 10 mm high,
// index 1 gives 15 mm plus two strips. An index equal to the number of bands is allowed and gives
// the end of the last band plus one strip; rebuildScene() takes the scene height from it.
double ReportDesigner::bandTopMm(int bandIndex) const {
    double y = 0;
    for (int i = 0; i < bandIndex && i < m_template.bands.size(); ++i)
        y += kStripMm + m_template.bands[i].height;
    return y + kStripMm;
}

// A caption strip belongs to the band below it. The ranges include their top and exclude their
// bottom, so a border belongs to one band. A position outside the bands goes to the last one, and
// -1 is returned only for a template without bands.
int ReportDesigner::bandAt(double yMm) const {
    for (int i = 0; i < m_template.bands.size(); ++i) {
        const double top = bandTopMm(i);
        if (yMm >= top - kStripMm && yMm < top + m_template.bands[i].height)
            return i;
    }
    return m_template.bands.isEmpty() ? -1 : int(m_template.bands.size()) - 1;
}

// Decides where new items go and whose height the panel shows. The band of the first selected item
// comes first, then the choice in the band box, then the master data band, then the first band.
// The result is -1 if there are no bands, so callers test for it.
int ReportDesigner::currentBand() const {
    if (!m_selection.isEmpty())
        return m_selection.first().band;
    const int i = m_bandBox ? m_bandBox->currentIndex() : -1;
    if (i >= 0 && i < m_template.bands.size())
        return i;
    for (int b = 0; b < m_template.bands.size(); ++b) {
        if (m_template.bands[b].kind == ReportBand::MasterData)
            return b;
    }
    return m_template.bands.isEmpty() ? -1 : 0;
}

// Deletes the whole scene content and draws it again from m_template. Clearing and reselecting
// make the scene signal selection changes; m_rebuilding makes syncSelectionFromScene() ignore
// them, since it would otherwise empty m_selection before the loop below has read it. Pointers to
// scene items are invalid afterwards.
void ReportDesigner::rebuildScene() {
    m_rebuilding = true;
    m_scene->clear();
    const double width = m_template.printableRectMm().width();
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const ReportBand &band = m_template.bands[b];
        const double top = bandTopMm(b);
        auto *strip =
            m_scene->addRect(QRectF(0, (top - kStripMm) * kPx, width * kPx, kStripMm * kPx),
                             Qt::NoPen, QColor(205, 215, 235));
        // Strips and areas lie at -2 and captions at -1, so that the template items, which keep
        // the default of 0, are drawn above them and get the mouse first.
        strip->setZValue(-2);
        auto *caption = m_scene->addSimpleText(ReportBand::kindTitle(band.kind) +
                                               u"  (%1 mm)"_s.arg(band.height, 0, 'f', 1));
        caption->setPos(4, (top - kStripMm) * kPx + 1);
        caption->setZValue(-1);
        auto *area = m_scene->addRect(QRectF(0, top * kPx, width * kPx, band.height * kPx),
                                      QPen(QColor(160, 160, 160), 0, Qt::DashLine), Qt::white);
        area->setZValue(-2);
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem &it = band.items[i];
            auto *gi = new DesignerItem(this, {b, i}, it);
            // With a negative width or height, left or top is not the smaller edge, so the minimum
            // of both edges gives the upper left corner.
            gi->setPos(std::min(it.rect.left(), it.rect.right()) * kPx,
                       (top + std::min(it.rect.top(), it.rect.bottom())) * kPx);
            m_scene->addItem(gi);
            if (m_selection.contains(ItemRef{b, i}))
                gi->setSelected(true);
        }
    }
    m_scene->setSceneRect(
        QRectF(0, 0, width * kPx + 40, bandTopMm(int(m_template.bands.size())) * kPx + 40));
    if (m_bandBox) {
        const int keep = m_bandBox->currentIndex();
        m_bandBox->clear();
        for (const ReportBand &band : m_template.bands)
            m_bandBox->addItem(ReportBand::kindTitle(band.kind));
        // Keeps the chosen band by index across the refill. On the first run the box is empty, the
        // index is -1, and the clamp turns it into 0.
        m_bandBox->setCurrentIndex(std::clamp(keep, 0, int(m_template.bands.size()) - 1));
    }
    m_rebuilding = false;
}

void ReportDesigner::syncSelectionFromScene() {
    if (m_rebuilding)
        return;
    m_selection.clear();
    for (QGraphicsItem *gi : m_scene->selectedItems()) {
        if (auto *di = dynamic_cast<DesignerItem *>(gi))
            m_selection.append(di->ref());
    }
    // Qt returns the selected items in no particular order. The delete command expects ascending
    // refs, and the first entry is the one shown in the panel and used as the model when aligning:
    // the item in the uppermost band with the lowest index, not the one clicked first.
    std::sort(m_selection.begin(), m_selection.end(), [](const ItemRef &a, const ItemRef &b) {
        return a.band != b.band ? a.band < b.band : a.item < b.item;
    });
    updatePropertyPanel();
}

// Takes the list as given: the refs must exist in the template, as updatePropertyPanel() uses them
// without a check, and should be ascending for a later delete.
void ReportDesigner::select(const QList<ItemRef> &items) {
    m_selection = items;
    rebuildScene();
    updatePropertyPanel();
}

// Shows the values of the first selected item, also when several are selected; an edit in the
// panel then goes to the whole selection. The band height stays usable without a selection,
// because currentBand() finds a band by other means.
void ReportDesigner::updatePropertyPanel() {
    if (!m_text)
        return;
    m_updatingPanel = true;
    const bool one = !m_selection.isEmpty();
    for (QWidget *w :
         QList<QWidget *>{m_text, m_font, m_size, m_bold, m_align, m_frame, m_wrap, m_format})
        w->setEnabled(one);
    if (one) {
        const ReportItem &it =
            m_template.bands[m_selection.first().band].items[m_selection.first().item];
        m_text->setText(it.text);
        m_font->setCurrentFont(QFont(it.fontFamily));
        m_size->setValue(it.fontSize);
        m_bold->setChecked(it.bold);
        // Tests single bits, as the value also holds the vertical alignment. Qt::AlignCenter has
        // the AlignHCenter bit but not AlignRight, so it gives index 1; a value with neither bit
        // counts as left.
        m_align->setCurrentIndex(it.alignment & Qt::AlignRight     ? 2
                                 : it.alignment & Qt::AlignHCenter ? 1
                                                                   : 0);
        m_frame->setChecked(it.frame != 0);
        m_wrap->setChecked(it.wordWrap);
        m_format->setText(it.format);
        m_barcode->setEnabled(it.kind == ReportItem::Barcode);
        // findData() returns -1 for a type that is not in the list; the maximum then selects the
        // first entry.
        m_barcode->setCurrentIndex(std::max(0, m_barcode->findData(int(it.barcode))));
        // Set before currentBand() is asked below, so box and height field agree on the
        // selection's band.
        m_bandBox->setCurrentIndex(m_selection.first().band);
    } else {
        // Nothing selected: no values of an item shown that no longer applies.
        m_text->clear();
        m_format->clear();
        m_bold->setChecked(false);
        m_frame->setChecked(false);
        m_wrap->setChecked(false);
        m_barcode->setEnabled(false);
    }
    const int band = currentBand();
    m_bandHeight->setEnabled(band >= 0);
    if (band >= 0)
        m_bandHeight->setValue(m_template.bands[band].height);
    m_updatingPanel = false;
}

// The refs in sel must fit the template as it is after the change, since both calls below look
// items up by them.
void ReportDesigner::modelChanged(const QList<ItemRef> &sel) {
    m_selection = sel;
    rebuildScene();
    updatePropertyPanel();
}

// Looks for the first band of the kind and does nothing if there is none. The push runs the
// command, so the item is in the template when this returns.
void ReportDesigner::addItem(ReportBand::Kind kind, const ReportItem &item) {
    for (int b = 0; b < m_template.bands.size(); ++b) {
        if (m_template.bands[b].kind == kind) {
            m_undo->push(new AddItemsCommand(this, b, {item}));
            return;
        }
    }
}

void ReportDesigner::addField(ReportBand::Kind band, const QString &field, const QPointF &posMm) {
    QString expression = field;
    // Quotes the field part for the expression syntax: "BM_GSXX.GSMC" becomes [BM_GSXX."GSMC"],
    // while "GSMC" becomes [GSMC]. The split is at the first dot. A name that already contains
    // quotes is used unchanged, and so is one that begins with a dot.
    const qsizetype dot = field.indexOf(u'.');
    if (dot > 0 && !field.contains(u'"'))
        expression = field.left(dot) + u".\""_s + field.mid(dot + 1) + u'"';
    ReportItem it;
    it.kind = ReportItem::Text;
    it.text = u'[' + expression + u']';
    it.rect = QRectF(std::max(0.0, posMm.x()), std::max(0.0, posMm.y()), 30, 5);
    addItem(band, it);
}

void ReportDesigner::deleteSelection() {
    if (!m_selection.isEmpty())
        m_undo->push(new RemoveItemsCommand(this, m_selection));
}

// The offsets are millimetres. The lists are filled in the order of m_selection, because the
// command matches rectangles to refs by position.
void ReportDesigner::moveSelection(double dx, double dy) {
    if (m_selection.isEmpty())
        return;
    QList<QRectF> before, after;
    for (const ItemRef &r : m_selection) {
        const QRectF rect = m_template.bands[r.band].items[r.item].rect;
        before.append(rect);
        after.append(rect.translated(dx, dy));
    }
    m_undo->push(new MoveItemsCommand(this, u"移动"_s, m_selection, before, after));
}

void ReportDesigner::resizeSelection(double dw, double dh) {
    if (m_selection.isEmpty())
        return;
    QList<QRectF> before, after;
    for (const ItemRef &r : m_selection) {
        const ReportItem &it = m_template.bands[r.band].items[r.item];
        QRectF rect = it.rect;
        before.append(rect);
        // Shrinking stops at 0.5 mm: a width of 0.8 with dw = -1 becomes 0.5. A horizontal line
        // keeps its height of 0, which this minimum would otherwise turn into a slope.
        rect.setWidth(std::max(0.5, rect.width() + dw));
        if (!(it.kind == ReportItem::Line && rect.height() == 0))
            rect.setHeight(std::max(0.5, rect.height() + dh));
        after.append(rect);
    }
    m_undo->push(new ResizeItemsCommand(this, u"改变大小"_s, m_selection, before, after));
}

void ReportDesigner::alignSelection(Align how) {
    if (m_selection.size() < 2)
        return;
    // The first item is the model for the others and comes out of the loop unchanged. Rectangles
    // are relative to their own band, so aligning tops across bands gives the same distance from
    // each band's top, not one common line.
    const QRectF first =
        m_template.bands[m_selection.first().band].items[m_selection.first().item].rect;
    QList<QRectF> before, after;
    for (const ItemRef &r : m_selection) {
        QRectF rect = m_template.bands[r.band].items[r.item].rect;
        before.append(rect);
        switch (how) {
            case AlignLefts:
                rect.moveLeft(first.left());
                break;
            case AlignRights:
                rect.moveRight(first.right());
                break;
            case AlignTops:
                rect.moveTop(first.top());
                break;
            case AlignBottoms:
                rect.moveBottom(first.bottom());
                break;
            case SameWidth:
                rect.setWidth(first.width());
                break;
            case SameHeight:
                rect.setHeight(first.height());
                break;
        }
        after.append(rect);
    }
    m_undo->push(new AlignItemsCommand(this, u"对齐"_s, m_selection, before, after));
}

// One differing item is enough to push the command, which then covers the whole selection. With
// sizes 9 and 12, the value 9 makes a step; with 9 and 9 it makes none, and undo is not filled
// with empty steps.
void ReportDesigner::setSelectionProperty(const QString &property, const QVariant &value) {
    if (m_selection.isEmpty())
        return;
    bool changes = false;
    for (const ItemRef &r : m_selection) {
        if (ChangePropertyCommand::get(m_template.bands[r.band].items[r.item], property) != value)
            changes = true;
    }
    if (changes)
        m_undo->push(new ChangePropertyCommand(this, m_selection, property, value));
}

void ReportDesigner::setBandHeight(ReportBand::Kind kind, double heightMm) {
    for (int b = 0; b < m_template.bands.size(); ++b) {
        if (m_template.bands[b].kind == kind) {
            m_undo->push(new BandHeightCommand(this, b, heightMm));
            return;
        }
    }
}

// A kind that the template already has is ignored, so this adds no second band of a kind. The
// lookups by kind in addItem() and setBandHeight() take the first match.
void ReportDesigner::addBand(ReportBand::Kind kind) {
    if (!m_template.band(kind))
        m_undo->push(new AddBandCommand(this, kind));
}

void ReportDesigner::setPage(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                             const QMarginsF &margins) {
    m_undo->push(new PageSetupCommand(this, paper, orientation, margins));
}

// Qt has already moved the graphics items; this compares their positions with the template and
// turns the differences into one command for the items that moved. An item keeps its band even
// when dropped over another, as its position is measured from the top of its own band.
void ReportDesigner::itemsDragged() {
    if (m_rebuilding)
        return;
    QList<ItemRef> refs;
    QList<QRectF> before, after;
    for (QGraphicsItem *gi : m_scene->selectedItems()) {
        auto *di = dynamic_cast<DesignerItem *>(gi);
        if (!di)
            continue;
        const ItemRef r = di->ref();
        const QRectF rect = m_template.bands[r.band].items[r.item].rect;
        const QPointF mm(gi->pos().x() / kPx, gi->pos().y() / kPx - bandTopMm(r.band));
        const QPointF delta =
            mm - QPointF(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom()));
        // Converting to scene units and back leaves tiny differences, which must not count as a
        // move.
        if (std::abs(delta.x()) < 1e-6 && std::abs(delta.y()) < 1e-6)
            continue;
        refs.append(r);
        before.append(rect);
        // The distance is rounded to 0.1 mm, not the resulting position: an item at 5.25 mm
        // dragged by 3.14 mm moves by 3.1 and ends at 8.35.
        after.append(
            rect.translated(std::round(delta.x() * 10) / 10, std::round(delta.y() * 10) / 10));
    }
    if (!refs.isEmpty())
        m_undo->push(new MoveItemsCommand(this, u"移动"_s, refs, before, after));
}

void ReportDesigner::itemResized(const ItemRef &ref, const QRectF &rectMm) {
    const QRectF old = m_template.bands[ref.band].items[ref.item].rect;
    // An unchanged rectangle makes no undo step.
    if (old != rectMm)
        m_undo->push(new ResizeItemsCommand(this, u"改变大小"_s, {ref}, {old}, {rectMm}));
}

// Serves both the view and the dialog and returns whether the key was used up. Arrows move the
// selection by 1 mm, or by 0.1 mm with Ctrl; Shift resizes instead, so Ctrl+Shift+Right widens by
// 0.1 mm. The result false leaves the key to the caller's base class.
bool ReportDesigner::handleKey(QKeyEvent *e) {
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    const double step = e->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (e->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        case Qt::Key_Delete:
            deleteSelection();
            return true;
        default:
            if (e->matches(QKeySequence::Undo)) {
                m_undo->undo();
                return true;
            }
            if (e->matches(QKeySequence::Redo)) {
                m_undo->redo();
                return true;
            }
            if (e->matches(QKeySequence::Save)) {
                save();
                return true;
            }
            return false;
    }
    if (m_selection.isEmpty())
        return false;
    if (resize)
        resizeSelection(dx, dy);
    else
        moveSelection(dx, dy);
    return true;
}

// Catches keys that reach the dialog from widgets which did not use them. What is left goes to
// QDialog, where Escape calls reject() and so leads to the question about unsaved changes.
void ReportDesigner::keyPressEvent(QKeyEvent *e) {
    if (handleKey(e))
        return;
    QDialog::keyPressEvent(e);
}

// Returns false if the file choice is cancelled or the writing fails; reject() then keeps the
// dialog open. The engine's template, the clean mark and m_savedOnce change only after the file
// has been written, so a failed save still counts as modified.
bool ReportDesigner::save() {
    QString path = m_engine->templatePath();
    if (path.isEmpty()) {
        path = FileChooser::save(this, u"保存报表模板"_s, u"report.frf"_s, u"报表模板 (*.frf)"_s);
        if (path.isEmpty())
            return false;
        m_engine->setTemplatePath(path);
    }
    QString error;
    if (!m_template.save(path, &error)) {
        Prompt::error(u"保存报表模板失败：%1"_s.arg(error));
        return false;
    }
    m_engine->setTemplate(m_template);
    m_undo->setClean();
    m_savedOnce = true;
    m_message->hide();
    return true;
}

// The close button and Escape both end here, so unsaved edits are asked about in one place.
// Answering no needs no clean-up, because the edits exist only in the dialog's own template.
void ReportDesigner::reject() {
    if (isModified()) {
        const int answer = Prompt::ask(u"当前还没有保存，是否现在保存？"_s,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !save())
            return;
    }
    QDialog::reject();
}

// Returns the names in a text item that the engine's data does not know. A ref outside the
// template or an item of another kind gives an empty list, which DesignerItem draws as a normal
// outline.
QStringList ReportDesigner::unboundFields(const ItemRef &ref) const {
    if (ref.band < 0 || ref.band >= m_template.bands.size())
        return {};
    const ReportBand &band = m_template.bands.at(ref.band);
    if (ref.item < 0 || ref.item >= band.items.size())
        return {};
    const ReportItem &item = band.items.at(ref.item);
    if (item.kind != ReportItem::Text)
        return {};
    return ReportExpression::unboundNames(item.text, m_engine->data());
}

// Returns true if at least one save succeeded, even when later edits were dropped on closing. It
// tells the caller whether the engine now has a new template, not how the dialog was closed.
bool designReport(ReportEngine &engine, QWidget *parent) {
    ReportDesigner designer(&engine, parent);
    designer.exec();
    return designer.savedOnce();
}

}  // namespace qimora
