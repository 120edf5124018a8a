/*
 * The stock-take window: a line document window with a button that generates lines from the
 * articles in stock. The button is usable while a loaded document is not approved; afterLoad,
 * afterDocumentClosed and lockedWhenApproved keep it so. generate hands the lines to
 * StockTakeGeneration and then marks the document as changed.
 */
#include "documents/purchasing/Tpdd.h"

#include "data/Database.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "documents/purchasing/StockTakeGeneration.h"
#include "ui/WaitCursor.h"

#include <QBrush>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The counted quantity is shown in red.
class StockTakeLines final : public RowSetModel {
public:
    using RowSetModel::RowSetModel;
    // Overrides the text colour of the XSL column alone; other roles and columns keep what
    // RowSetModel answers.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::ForegroundRole && index.isValid() &&
            fieldName(index.column()).compare(u"XSL"_s, Qt::CaseInsensitive) == 0)
            return QBrush(Qt::red);
        return RowSetModel::data(index, role);
    }
};

}  // namespace

RowSetModel *Tpdd::createLineModel() {
    return new StockTakeLines(this);
}

Tpdd::Tpdd(QWidget *parent) : LineDocumentWindow(u"pdd"_s, parent) {
    // Must come before the button is touched, as m_generate is created in addHeaderControls during
    // the build. The button starts disabled because no document is loaded yet.
    build();
    m_generate->setEnabled(false);
}

Tpdd::~Tpdd() = default;

void Tpdd::addHeaderControls(FlowLayout *header) {
    m_generate = new QPushButton(u"生 成"_s, this);
    m_generate->setObjectName(u"BitBtn2"_s);
    m_withZero = new QCheckBox(u"含库存为零商品"_s, this);
    m_withZero->setObjectName(u"CheckBox3"_s);
    auto *stockTake = new QHBoxLayout;
    stockTake->addWidget(m_generate);
    stockTake->addWidget(m_withZero);
    stockTake->addStretch();
    header->addField(nullptr, stockTake);
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
}

void Tpdd::addBottomControls(FlowLayout *row) {
    auto *quantity = new QLineEdit(this);
    quantity->setObjectName(u"ZSL"_s);
    // Hidden, yet still bound below to the header's ZSL and ZJE.
    quantity->setVisible(false);
    auto *amount = new QLineEdit(this);
    amount->setObjectName(u"ZJE"_s);
    amount->setVisible(false);
    row->addWidget(quantity);
    row->addWidget(amount);
    bindHeader(u"ZSL"_s, quantity);
    bindHeader(u"ZJE"_s, amount, true);
}

QList<QWidget *> Tpdd::lockedWhenApproved() const {
    QList<QWidget *> out = LineDocumentWindow::lockedWhenApproved();
    out << m_generate;
    return out;
}

void Tpdd::afterLoad() {
    m_generate->setEnabled(!isApproved());
}

void Tpdd::afterDocumentClosed() {
    // Nothing loaded: nothing to generate lines for.
    m_generate->setEnabled(false);
}

// Returns the number of lines added, 0 when no document is loaded.
int Tpdd::generate() {
    if (!isLoaded())
        return 0;
    const int before = lines()->rowCount();
    const WaitCursor wait;
    try {
        StockTakeGeneration::appendLines(db(), *lines(), documentNumber(), m_withZero->isChecked());
    } catch (const DbError &e) {
        // The lines made so far stay.
        qCWarning(lcDocuments).noquote() << "pdd"
                                         << "生成" << e.message();
        showFailure(withReason(u"生成失败！"_s, e.message()));
    }
    // Counted from the rows rather than from appendLines' result, which is lost when it throws. If
    // 40 lines stood before and a failure comes after 25 more, made is 25 and the document is
    // still marked as modified.
    const int made = lines()->rowCount() - before;
    if (made > 0) {
        setModified();
        linePosted();
    }
    return made;
}

}  // namespace qimora
