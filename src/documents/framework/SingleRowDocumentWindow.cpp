/*
 * Puts a single-row document on the screen and keeps the two in step in both directions. Edits in
 * a bound control go through the write function of bindHeader() into the document's header, and
 * the document's signals bring values back through refreshBound() and refreshAll(). Two guards
 * stop the echo: m_loading marks values the program sets itself, and m_writing names the column a
 * control is just writing. The buttons call the document's operations and show the outcome. The
 * event filter handles keys, the customer look-up and the unsaved-changes flag, which closeEvent()
 * then reads.
 */
#include "documents/framework/SingleRowDocumentWindow.h"
#include "core/FigureText.h"

#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/LineDocumentWindow.h"
#include "documents/printing/PrintService.h"
#include "ui/Prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SingleRowDocumentWindow::SingleRowDocumentWindow(const QString &kindCode, QWidget *parent)
    : DocumentWindow(kindCode, parent) {}

SingleRowDocumentWindow::~SingleRowDocumentWindow() = default;

// Has to be called from the derived constructor, not from this base: addFields(), createDocument()
// and hidePrinting() are virtual, and while the base constructor runs a call to them would not
// reach the derived class.
void SingleRowDocumentWindow::build() {
    if (m_built)
        return;
    m_built = true;
    m_doc = createDocument();
    m_layout = new QVBoxLayout(this);

    const QList<QToolButton *> bar = createToolBar({
        {u"SpeedButton1"_s, u"新增[&A]"_s, [this] { newDocument(); }},
        {u"SpeedButton2"_s, u"保存[&S]"_s, [this] { saveClicked(); }},
        {u"SpeedButton6"_s, u"删除[&D]"_s, [this] { deleteClicked(); }},
        {u"SpeedButton3"_s, u"退出[&E]"_s, [this] { close(); }},
        {u"SpeedButton4"_s, u"设计[&J]"_s, [this] { designClicked(); }},
        {u"SpeedButton5"_s, u"打印[&P]"_s, [this] { printDocument(); }},
    });
    m_layout->addLayout(toolBar());
    // Positions in the list above, counted from 0: after a reordering there, these would pick the
    // wrong buttons.
    for (QToolButton *b : {bar.at(4), bar.at(5)})  // 设计, 打印
        b->setVisible(!hidePrinting());

    auto *fields = new QGridLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(u"Edit_ID"_s);
    const TableDef *table = Schema::table(kind().headerTable);
    const ColumnDef *id = table ? table->column(u"ID"_s) : nullptr;
    m_number->setMaxLength(id && id->width > 0 ? id->width : 16);
    fields->addWidget(new QLabel(u"单号："_s, this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"RQ"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setDate(QDate::currentDate());
    fields->addWidget(new QLabel(u"日期："_s, this), 1, 0);
    fields->addWidget(m_date, 1, 1);
    // The kind has to create its controls in this call: the event filter is installed at the end
    // of build() on the children that exist by then. A control added later would get neither the
    // Enter key nor the focus handling.
    addFields(fields, 2);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"DBMemo1"_s);
    const ColumnDef *bz = table ? table->column(u"BZ"_s) : nullptr;
    m_remark->setMaxLength(bz && bz->width > 0 ? bz->width : 200);
    // Read after addFields(), so the remark lands under whatever rows the kind added: with rows 2
    // and 3 taken, rowCount() is 4 and the remark goes to row 4.
    const int remarkRow = fields->rowCount();
    fields->addWidget(new QLabel(u"备注："_s, this), remarkRow, 0);
    fields->addWidget(m_remark, remarkRow, 1);
    // The boxes get room for a sentence and keep to the left with the approval buttons below
    // them: on a large window the form does not stretch its boxes over the whole width.
    fields->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QString(44, u'0')));
    auto *column = new QVBoxLayout;
    column->addLayout(fields);
    auto *form = new QHBoxLayout;
    form->addLayout(column);
    form->addStretch(1);
    m_layout->addLayout(form);
    bindHeader(u"RQ"_s, m_date);
    bindHeader(u"BZ"_s, m_remark, false, true);
    m_remark->setProperty("qimoraMarksAlways", true);

    if (kind().hasApproval) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addLayout(createApprovalButtons(u"BitBtn1"_s, u"BitBtn2"_s));
        approveButton()->setEnabled(false);
        unapproveButton()->setEnabled(false);
        column->addLayout(buttons);
        connect(approveButton(), &QPushButton::clicked, this,
                &SingleRowDocumentWindow::approveDocument);
        connect(unapproveButton(), &QPushButton::clicked, this,
                &SingleRowDocumentWindow::unapproveDocument);
    }
    m_layout->addStretch();

    connect(m_number, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        if (text.isEmpty()) {
            m_doc->close();
            return;
        }
        // The box already shows this text, so setDocumentNumber() takes its loading branch instead
        // of setting the text again.
        setDocumentNumber(text);
    });
    connect(m_doc, &Document::headerValueChanged, this, [this](const QString &column) {
        // The box being typed in is left alone: otherwise an amount would be rewritten to two
        // decimals during typing, with the cursor thrown to the end.
        if (column != m_writing)
            refreshBound(column);
    });
    connect(m_doc, &Document::loaded, this, &SingleRowDocumentWindow::refreshAll);
    connect(m_doc, &Document::numberChanged, this, [this](const QString &number) {
        // The number comes from the document here, so the guard keeps textChanged from loading it
        // again.
        m_loading = true;
        m_number->setText(number);
        m_loading = false;
    });
    connect(m_doc, &Document::approvalStateChanged, this,
            &SingleRowDocumentWindow::applyApprovalState);

    // Key preview: Enter moves to the next control.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

SingleRowDocument *SingleRowDocumentWindow::createDocument() {
    return new SingleRowDocument(db(), kind(), this);
}

void SingleRowDocumentWindow::bindHeader(const QString &column, QWidget *widget, bool money,
                                         bool marksModified) {
    // Upper case gives m_bound, m_money and m_writing one key per column, whichever case the
    // caller used.
    const QString col = column.toUpper();
    m_bound.insert(col, widget);
    m_money.insert(col, money);
    widget->setProperty("qimoraMarks", marksModified);
    const auto write = [this, col](const QVariant &v) {
        m_writing = col;
        m_doc->setHeaderValue(col, v, true);
        m_writing.clear();
    };
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        const TableDef *table = Schema::table(kind().headerTable);
        if (const ColumnDef *c = table ? table->column(col) : nullptr;
            c && c->type == ColumnType::Text && c->width > 0)
            edit->setMaxLength(c->width);
        // Text set by the program (a pick, a test) is the document's too; a refresh is not.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, money, write](const QString &t) {
            if (m_loading)
                return;
            // Edited since shown: leaving the box then counts as a change (eventFilter).
            edit->setProperty("qimoraEdited", true);
            if (!money) {
                write(t);
                return;
            }
            // A blank box stores a null value and a readable figure a double. Text that is no
            // number is stored as typed, so it is not silently turned into 0.
            const std::optional<double> d = FigureText::parse(t);
            write(t.trimmed().isEmpty() ? QVariant() : (d ? QVariant(*d) : QVariant(t)));
        });
        if (money) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &t) {
                // Does not look at m_loading, so an amount set by a refresh is coloured too. Text
                // that is no number counts as 0 and keeps the normal colour.
                QPalette p = edit->palette();
                p.setColor(QPalette::Text, FigureText::parse(t).value_or(0) < 0
                                               ? QColor(Qt::red)
                                               : palette().color(QPalette::Text));
                edit->setPalette(p);
            });
        }
        // A typed amount shows as every other one once the box is left: "246.2" as "246.20".
        if (money)
            connect(edit, &QLineEdit::editingFinished, this, [this, col] {
                bool number = false;
                m_doc->headerValue(col).toString().toDouble(&number);
                if (number)  // what is not a number stays as typed, for the check to name
                    refreshBound(col);
            });
    } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        connect(date, &QDateEdit::dateChanged, this, [this, write](const QDate &d) {
            if (!m_loading)
                write(d);
        });
    }
}

void SingleRowDocumentWindow::refreshBound(const QString &column) {
    QWidget *w = m_bound.value(column);
    if (!w)
        return;
    const QVariant v = m_doc->headerValue(column);
    m_loading = true;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const QString text = m_money.value(column) && !isBlankValue(v)
                                 ? QString::number(LineArithmetic::number(v), 'f', 2)
                                 : v.toString();
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
        // A value that does not convert is tried by its first ten characters, which cuts off a
        // time part: "2024-03-05 10:20" gives "2024-03-05". Failing that, the box shows today, but
        // the document does not learn of it until collectHeader().
        QDate d = v.toDate();
        if (!d.isValid())
            d = QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
        date->setDate(d.isValid() ? d : QDate::currentDate());
    }
    m_loading = false;
}

void SingleRowDocumentWindow::refreshAll() {
    m_loading = true;
    if (m_number->text() != m_doc->number())
        m_number->setText(m_doc->number());
    m_loading = false;
    // What is shown now is the starting point for the unsaved-changes flag, so the bound controls
    // forget earlier edits.
    for (auto it = m_bound.constBegin(); it != m_bound.constEnd(); ++it) {
        refreshBound(it.key());
        if (it.value())
            it.value()->setProperty("qimoraEdited", false);
    }
    if (!m_doc->isLoaded())
        applyApprovalState(false);
    afterLoad();
}

void SingleRowDocumentWindow::applyApprovalState(bool approved) {
    applyApprovalLook(m_doc->isLoaded(), approved);
}

void SingleRowDocumentWindow::partyCodeEntered() {
    auto *box = qobject_cast<QLineEdit *>(m_bound.value(kind().partyCodeColumn).data());
    if (!box || box->text().trimmed().isEmpty())
        return;
    DocumentParty found;
    const Outcome o = m_doc->enterCustomerCode(box->text().trimmed(), &found);
    // The look-up fills found on success only, so an empty code covers both an unknown customer
    // and a failed look-up. partyChosen() runs in either case, which lets a kind clear what it
    // shows of the former customer.
    if (found.code.isEmpty()) {
        LineDocumentWindow::showOutcome(o);
        box->setFocus();
    }
    partyChosen(found);
}

// Runs before saving, approving, cancelling and printing, so that the date on the screen is the
// one used, even if the box fell back to today and never wrote it. m_writing suppresses the
// refresh that each value could set off.
void SingleRowDocumentWindow::collectHeader() {
    if (!m_doc->isLoaded())
        return;
    m_writing = u"BZ"_s;
    m_doc->setHeaderValue(u"BZ"_s, m_remark->text(), true);
    m_writing = u"RQ"_s;
    m_doc->setHeaderValue(u"RQ"_s, m_date->date(), true);
    m_writing.clear();
}

QString SingleRowDocumentWindow::documentNumber() const {
    return m_number->text();
}

// Works in two passes: a number other than the one shown only goes into the box, whose textChanged
// handler calls back here with equal text and loads. A call with the number already shown loads it
// again.
void SingleRowDocumentWindow::setDocumentNumber(const QString &id) {
    if (m_number->text() != id) {
        m_number->setText(id);  // loads through textChanged
        return;
    }
    m_loading = true;
    const Outcome o = m_doc->load(id);
    m_loading = false;
    LineDocumentWindow::showOutcome(o);
}

void SingleRowDocumentWindow::newDocument() {
    // The new number comes back to the box by the document's signals; the guard keeps that from
    // starting a second load.
    m_loading = true;
    const Outcome o = m_doc->newDocument();
    m_loading = false;
    LineDocumentWindow::showOutcome(o);
}

void SingleRowDocumentWindow::saveClicked() {
    collectHeader();
    LineDocumentWindow::showOutcome(m_doc->saveChecked());
}

void SingleRowDocumentWindow::deleteClicked() {
    LineDocumentWindow::showOutcome(m_doc->remove());
}

void SingleRowDocumentWindow::approveDocument() {
    collectHeader();
    LineDocumentWindow::showOutcome(m_doc->approve());
}

void SingleRowDocumentWindow::unapproveDocument() {
    collectHeader();
    LineDocumentWindow::showOutcome(m_doc->unapprove(Session::current().operatorName()));
}

void SingleRowDocumentWindow::printDocument() {
    if (!m_doc->isLoaded())
        return;
    collectHeader();
    PrintJob job;
    job.code = kind().printCode;
    job.header = m_doc->header();
    job.rows = {m_doc->header()};  // the data band runs once, over the row
    job.mode = PrintMode::Preview;
    PrintService(db()).print(job, this);
}

void SingleRowDocumentWindow::designClicked() {
    PrintService(db()).showFormats(kind().printCode, this);
}

bool SingleRowDocumentWindow::eventFilter(QObject *watched, QEvent *event) {
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && w) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier tells this 0 from the one in the top row. The key is swallowed even
        // when the action is absent or disabled.
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
            (key->modifiers() & Qt::KeypadModifier)) {
            Tform1 *main = Tform1::instance();
            if (QAction *a = main ? main->action(u"BB_KCMX"_s) : nullptr; a && a->isEnabled())
                a->trigger();
            return true;
        }
        // Push buttons keep Enter for themselves. Elsewhere the key does not reach the control,
        // and moving the focus sets off the FocusOut handling below.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !qobject_cast<QPushButton *>(w)) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && w && !m_loading &&
               kind().party == PartyKind::CustomerCode &&
               w == m_bound.value(kind().partyCodeColumn)) {
        // A context menu or a switch to another window takes the focus before the user is done
        // with the box, so neither starts the look-up. As this branch comes first, leaving the
        // customer box does not reach the flag handling below.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            partyCodeEntered();
    } else if (event->type() == QEvent::FocusOut && w && w->property("qimoraMarks").toBool()) {
        // The unsaved-changes flag: leaving the remark, or a marking box that holds text, once
        // it was edited since the document was shown (a stored document only walked through
        // closes without the question). The flag takes the edit; the next leave needs another.
        auto *edit = qobject_cast<QLineEdit *>(w);
        // A marking box that was emptied does not set the flag but stays marked as edited, so a
        // later leave with text in it still counts.
        if (m_doc->isLoaded() && w->property("qimoraEdited").toBool() &&
            (w->property("qimoraMarksAlways").toBool() || (edit && !edit->text().isEmpty()))) {
            m_doc->setModified(true);
            w->setProperty("qimoraEdited", false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SingleRowDocumentWindow::closeEvent(QCloseEvent *event) {
    if (m_number->text().isEmpty())
        m_doc->setModified(false);
    if (m_doc->isModified()) {
        const QMessageBox::StandardButton answer = askToSave();
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            collectHeader();
            // An empty party and a failed write both come back as not ok, so the opening text
            // tells them apart below. It has to match the text that save() reports.
            const Outcome o = m_doc->closingSave();
            LineDocumentWindow::showOutcome(o);
            // A failed save keeps the window, so nothing typed is lost; an empty party or item
            // saves nothing and closes.
            if (!o.ok && o.text.startsWith(u"保存失败！"_s)) {
                event->ignore();
                return;
            }
        }
    }
    // Also reached after No and after an empty party; both give up the edits.
    m_doc->setModified(false);
    event->accept();
}

}  // namespace qimora
