/*
 * Turns a list of articles with copy counts into one row per label and hands the rows to
 * PrintService under the label code. A receipt is read twice, once for each way of counting, and
 * the dialog holds both lists so that the operator can switch between them without another read.
 * The article data is read afresh at each preview, print or design, so the price level chosen last
 * is the one shown. Database errors travel as DbError up to the dialog or the receipt entry, which
 * log them and show a message.
 */
#include "documents/printing/LabelPrint.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "data/Database.h"
#include "documents/printing/PrintService.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace LabelPrint {

namespace {
// The price columns, by level: only these names are ever spliced into the statement.
constexpr const char16_t *kPriceColumns[] = {u"LSJ", u"SJ1", u"SJ2", u"SJ3", u"SJ4", u"SJ5"};
}  // namespace

// The position in this list is the price level: labelRows uses it as an index into kPriceColumns,
// and the combo box passes its current index. Both lists must keep the same length and order, or a
// label shows one level's name with another level's price.
QStringList priceLevels() {
    return {u"零售价"_s, u"售价一"_s, u"售价二"_s, u"售价三"_s, u"售价四"_s, u"售价五"_s};
}

QList<QVariantMap> labelRows(Database &db, const QList<LabelRequest> &requests, int priceLevel) {
    // An index outside the table moves to the nearest end: -1, which a combo box without a choice
    // gives, becomes 0 (LSJ), and 9 becomes 5 (SJ5).
    const int level = std::clamp(priceLevel, 0, int(std::size(kPriceColumns)) - 1);
    const QString price = QString::fromUtf16(kPriceColumns[level]);
    const QString levelName = priceLevels().at(level);
    // The articles of all requests in a few reads of up to 500 codes each.
    QStringList codes;
    // An article asked for twice takes only one placeholder; its copies are still counted per
    // request further down.
    QSet<QString> seen;
    for (const LabelRequest &r : requests) {
        if (!seen.contains(r.article)) {
            seen.insert(r.article);
            codes << r.article;
        }
    }
    QHash<QString, QVariantMap> articles;
    constexpr qsizetype chunk = 500;
    // 1200 codes make three reads of 500, 500 and 200; an empty list makes none.
    for (qsizetype from = 0; from < codes.size(); from += chunk) {
        const QStringList some = codes.mid(from, chunk);
        // Three codes give "?,?,?,", and chop leaves "?,?,?". The loop condition guarantees at
        // least one code here, so the IN list is not empty.
        QString marks = QString(u"?,"_s).repeated(some.size());
        marks.chop(1);
        // Only the column name from the fixed table and the marks become part of the text; the
        // codes are bound, one to each mark.
        const QString sql =
            u"select BM, MC, TXM, XH, DW, SCCJ, %1 from bm_sp where BM in (%2)"_s.arg(price, marks);
        QVariantList values;
        for (const QString &c : some)
            values << c;
        QSqlQuery q = db.query(sql, values);
        while (q.next()) {
            // Keyed by the code as the database returns it. The lookup below compares exactly, so
            // a request that differs from it in case alone finds no article. The values follow the
            // column order of the select, and a null price becomes 0.
            articles.insert(q.value(0).toString(), {{u"SPBM"_s, q.value(0)},
                                                    {u"SPMC"_s, q.value(1)},
                                                    {u"TXM"_s, q.value(2)},
                                                    {u"XH"_s, q.value(3)},
                                                    {u"DW"_s, q.value(4)},
                                                    {u"CD"_s, q.value(5)},
                                                    {u"JG"_s, q.value(6).toDouble()},
                                                    {u"JGMC"_s, levelName}});
        }
    }
    QList<QVariantMap> rows;
    for (const LabelRequest &r : requests) {
        const auto it = articles.constFind(r.article);
        if (it == articles.constEnd())
            continue;
        // Limited here as well, since requests can come from callers other than fromReceipt: 0 or
        // a negative count gives no row, 1500 gives 999. The limit holds per request, so two
        // requests for one article may exceed it together.
        for (int i = 0; i < std::clamp(r.copies, 0, kMaxCopies); ++i)
            rows.append(*it);
    }
    return rows;
}

void ensureFormat(Database &db) {
    const QString code = QString::fromUtf16(kCode);
    // Test and insert are one statement, so calling this before each print leaves an existing row,
    // with a file name changed since, as it is. The code is bound twice, as DM of the new row and
    // in the test.
    db.exec(
        u"INSERT INTO gg_dj (DM, MC, DZ) SELECT ?, ?, ? WHERE NOT EXISTS "
        u"(SELECT 1 FROM gg_dj WHERE DM = ?)"_s,
        {code, u"商品标签"_s, code + u".frf"_s, code});
}

QList<LabelRequest> fromReceipt(Database &db, const QString &id, bool perPiece) {
    QList<LabelRequest> out;
    QSqlQuery q = db.query(u"select SPBM, SL from rkd_mx where ID = ?"_s, {id});
    QHash<QString, qsizetype> seen;  // article -> its request: one per article, pieces summed
    while (q.next()) {
        const QString article = q.value(0).toString();
        const double sl = q.value(1).toDouble();
        // Subtracting 1e-9 absorbs floating-point noise before rounding up: 2.0000000001 gives 2,
        // while 2.3 gives 3. The cap is applied while the value is still a double, so a huge
        // quantity cannot overflow the int. Zero and negative quantities give 0.
        const int copies =
            perPiece ? (sl > 0 ? int(std::min<double>(std::ceil(sl - 1e-9), kMaxCopies)) : 0) : 1;
        const auto it = seen.constFind(article);
        if (it != seen.constEnd()) {
            // Later lines add to the article's first request: 600 and then 500 pieces stop at 999.
            // Counted per article, the request stays at 1.
            if (perPiece)
                out[*it].copies = std::min(kMaxCopies, out[*it].copies + copies);
            continue;
        }
        // A line without pieces is not entered in seen either, so a later line of the same article
        // with a positive quantity still makes a request, at that line's place.
        if (copies > 0) {
            // The size before the append is the index the new request is about to get.
            seen.insert(article, out.size());
            out.append({article, copies});
        }
    }
    return out;
}

}  // namespace LabelPrint

TLabelPrint::TLabelPrint(Database &db, const QList<LabelRequest> &perArticle,
                         const QList<LabelRequest> &perPiece, QWidget *parent)
    : QDialog(parent), m_db(db), m_perArticle(perArticle), m_perPiece(perPiece) {
    setObjectName(u"TLabelPrint"_s);
    setWindowTitle(u"打印商品标签"_s);
    setModal(true);
    auto *form = new QFormLayout;
    // Without a per-piece list there are no radio buttons and m_pieceButton stays null, which
    // rows() takes as one label per article.
    if (!perPiece.isEmpty()) {
        m_pieceButton = new QRadioButton(u"每件商品一张"_s, this);
        m_pieceButton->setObjectName(u"perPiece"_s);
        // Needs no member: radio buttons with the same parent exclude each other by default, so
        // the state of m_pieceButton alone tells the choice.
        auto *article = new QRadioButton(u"每种商品一张"_s, this);
        article->setObjectName(u"perArticle"_s);
        m_pieceButton->setChecked(true);
        auto *choice = new QHBoxLayout;
        choice->addWidget(m_pieceButton);
        choice->addWidget(article);
        form->addRow(u"标签数量："_s, choice);
    }
    m_price = new QComboBox(this);
    m_price->setObjectName(u"priceLevel"_s);
    m_price->addItems(LabelPrint::priceLevels());
    form->addRow(u"价格："_s, m_price);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text, void (TLabelPrint::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // A QPushButton in a dialog is autoDefault unless told otherwise and would take Enter when
        // focused; switched off, Enter stays with the preview button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("preview", u"预览"_s, &TLabelPrint::preview)->setDefault(true);
    button("print", u"打印"_s, &TLabelPrint::print);
    button("design", u"设计"_s, &TLabelPrint::design);
    auto *formats = new QPushButton(u"打印格式"_s, this);
    formats->setObjectName(u"formats"_s);
    formats->setAutoDefault(false);
    connect(formats, &QPushButton::clicked, this, [this] {
        PrintService(m_db).showFormats(QString::fromUtf16(LabelPrint::kCode), this);
    });
    buttons->addWidget(formats);
    auto *quit = new QPushButton(u"退出"_s, this);
    quit->setObjectName(u"quit"_s);
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(quit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Catches DbError here, so that the button handlers receive a failure to show and no exception
// passes through Qt's event loop.
Result<QList<QVariantMap>> TLabelPrint::rows() const {
    const bool piece = m_pieceButton && m_pieceButton->isChecked();
    try {
        return LabelPrint::labelRows(m_db, piece ? m_perPiece : m_perArticle,
                                     m_price->currentIndex());
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "label rows not read:" << e.message();
        return Outcome::failure(u"读取失败！"_s, e.message());
    }
}

namespace {
// Shared by the three buttons. An empty list stops preview and print, but the designer opens
// without rows too. The format row must be there before PrintService looks it up, or an account
// set without one would print an empty report.
void run(Database &db, const Result<QList<QVariantMap>> &rows, PrintMode mode, QWidget *parent) {
    if (!rows) {
        Prompt::error(rows.failure().text, Prompt::defaultCaption(), parent);
        return;
    }
    if (rows->isEmpty() && mode != PrintMode::Design) {
        Prompt::info(u"没有可打印标签的商品。"_s);
        return;
    }
    try {
        LabelPrint::ensureFormat(db);
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "label print format not stored:" << e.message();
        Prompt::error(withReason(u"保存失败！"_s, e.message()), Prompt::defaultCaption(), parent);
        return;
    }
    PrintJob job;
    job.code = QString::fromUtf16(LabelPrint::kCode);
    job.rows = *rows;
    job.mode = mode;
    PrintService(db).print(job, parent);
}
}  // namespace

void TLabelPrint::preview() {
    run(m_db, rows(), PrintMode::Preview, this);
}

void TLabelPrint::print() {
    run(m_db, rows(), PrintMode::Direct, this);
}

void TLabelPrint::design() {
    run(m_db, rows(), PrintMode::Design, this);
}

void printReceiptLabels(Database &db, const QString &id, bool approved, QWidget *parent) {
    if (!approved) {
        Prompt::info(u"请先审核入库单，再打印商品标签。"_s);
        return;
    }
    try {
        // When no line has a positive quantity the per-piece list is empty and the per-article
        // list takes its place, so both radio buttons then give one label per article. A receipt
        // without lines leaves both empty, and preview or print then says there is nothing to
        // print.
        const QList<LabelRequest> perArticle = LabelPrint::fromReceipt(db, id, false);
        const QList<LabelRequest> perPiece = LabelPrint::fromReceipt(db, id, true);
        TLabelPrint dialog(db, perArticle, perPiece.isEmpty() ? perArticle : perPiece, parent);
        dialog.exec();
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "lines of receipt" << id << "not read:" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), parent);
    }
}

}  // namespace qimora
