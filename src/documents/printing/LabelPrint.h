#pragma once

#include "core/Outcome.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QComboBox;
class QRadioButton;

namespace qimora {

class Database;

// One article and how many labels it gets.
struct LabelRequest {
    QString article;  // bm_sp.BM
    int copies = 1;
};

// Shelf and price labels of goods, printed through the template of the print code "spbq"
// (gg_dj row "商品标签"): PrintFormat/spbq.frf for a 40×30 mm label roll (one label a page)
// or spbq_a4.frf for A4 sheets of 3×8 labels (70×37 mm, left to right, then down).
namespace LabelPrint {
inline constexpr auto kCode = u"spbq";
// At most this many labels of one article: a mistyped quantity does not empty the roll.
constexpr int kMaxCopies = 999;

// The price levels of bm_sp a label can show: 零售价 (LSJ), 售价一 … 售价五 (SJ1..SJ5).
QStringList priceLevels();
// The rows the label template runs over, one per label, in the order asked: SPBM, SPMC, TXM,
// XH, DW, CD (the maker, SCCJ), JG (the price of the level), JGMC (its name). An article not
// in bm_sp prints no label. Throws DbError.
QList<QVariantMap> labelRows(Database &db, const QList<LabelRequest> &requests, int priceLevel);
// Gives the label code its gg_dj row (商品标签, spbq.frf) when the account set has none (one
// made before labels were printed). Throws DbError.
void ensureFormat(Database &db);
// The articles of a purchase receipt (rkd_mx), in line order, each once: one label per received
// piece (the quantities of its lines, rounded up, at most kMaxCopies) or one per article.
QList<LabelRequest> fromReceipt(Database &db, const QString &id, bool perPiece);
}  // namespace LabelPrint

// "打印商品标签": per piece or per article (receipts), the price level, then 预览, 打印 (the
// default printer, as documents print without preview), 设计 (the designer on the label
// template) and 打印格式 (TGG_DJ of the label code).
class TLabelPrint final : public QDialog {
    Q_OBJECT
public:
    // requests: the articles; perPiece, when given, offers the choice for a receipt's lines.
    TLabelPrint(Database &db, const QList<LabelRequest> &perArticle,
                const QList<LabelRequest> &perPiece = {}, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TLabelPrint)

    // The label rows of the choices made, or why they could not be read.
    Result<QList<QVariantMap>> rows() const;
    void preview();
    void print();
    void design();

private:
    Database &m_db;
    QList<LabelRequest> m_perArticle;
    QList<LabelRequest> m_perPiece;
    QRadioButton *m_pieceButton = nullptr;
    QComboBox *m_price = nullptr;
};

// The entry of an approved purchase receipt: the label dialog over its lines.
void printReceiptLabels(Database &db, const QString &id, bool approved, QWidget *parent);

}  // namespace qimora
