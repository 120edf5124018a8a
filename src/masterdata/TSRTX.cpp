/*
 * Builds the birthday reminder dialog and runs its searches: the day count and the chosen mode go
 * through BirthdayQuery, which checks the number and supplies the SQL, and the result fills the
 * row set behind the grid plus a count box. Edits in the grid go back to the database through that
 * same row set. Since loading or clearing would drop a pending edit, the search and both ways of
 * closing first ask the grid to post its current row and give up when it cannot.
 */
#include "masterdata/TSRTX.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "masterdata/BirthdayQuery.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TSRTX::TSRTX(QWidget *parent) : QDialog(parent), m_model(new RowSetModel(this)) {
    setObjectName(u"TSRTX"_s);
    setWindowTitle(u"生日提醒"_s);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    auto *find = new QToolButton(this);
    find->setObjectName(u"SpeedButton1"_s);
    find->setText(u"查询[&H]"_s);
    auto *exit = new QToolButton(this);
    exit->setObjectName(u"SpeedButton2"_s);
    exit->setText(u"退出[&E]"_s);
    bar->addWidget(find);
    bar->addWidget(exit);
    bar->addStretch();
    layout->addLayout(bar);

    auto *options = new QHBoxLayout;
    auto *byFirst = new QRadioButton(u"按生日查询"_s, this);
    byFirst->setObjectName(u"RadioButton1"_s);
    byFirst->setChecked(true);
    m_bySecond = new QRadioButton(u"按生日备注查询"_s, this);
    m_bySecond->setObjectName(u"RadioButton2"_s);
    m_days = new QLineEdit(u"1"_s, this);
    m_days->setObjectName(u"Edit1"_s);
    m_days->setMaximumWidth(60);
    m_count = new QLineEdit(this);
    m_count->setObjectName(u"Edit2"_s);
    m_count->setReadOnly(true);
    m_count->setMaximumWidth(80);
    options->addWidget(byFirst);
    options->addWidget(m_bySecond);
    options->addWidget(new QLabel(u"查询范围："_s, this));
    options->addWidget(m_days);
    options->addWidget(new QLabel(u"天以内"_s, this));
    options->addStretch();
    options->addWidget(new QLabel(u"客户数量："_s, this));
    options->addWidget(m_count);
    layout->addLayout(options);

    using C = RowSetColumn;
    const QString money = u"#0.00"_s;
    m_model->setColumns(
        {C::text(u"BM"_s, u"编码"_s, 50), C::text(u"MC"_s, u"名称"_s, 50),
         C::text(u"LJ"_s, u"年龄"_s, 50).setWidth(48), C::text(u"XB"_s, u"性别"_s, 50).setWidth(48),
         C::text(u"DH"_s, u"电话"_s, 50).setWidth(110), C::text(u"QQ"_s, u"QQ"_s, 50),
         C::date(u"SR"_s, u"生日"_s), C::date(u"SRBAK"_s, u"生日备注"_s),
         C::text(u"DW"_s, u"单位"_s, 100).setWidth(140),
         C::text(u"DZ"_s, u"地址"_s, 100).setWidth(200), C::text(u"JG"_s, u"适用价格"_s, 50),
         C::number(u"ZK"_s, u"适用折扣"_s), C::number(u"ZJF"_s, u"总积分"_s),
         C::number(u"DXJF"_s, u"兑现积分"_s), C::number(u"SYJF"_s, u"剩余积分"_s),
         C::number(u"LJXF"_s, u"累计消费"_s, money), C::number(u"ZHQK"_s, u"账户欠款"_s, money),
         C::number(u"ZHYE"_s, u"账户余额"_s, money),
         C::text(u"BZ"_s, u"备注"_s, 50).setWidth(140)});
    // Edited rows are written to bm_kh, found by their BM. Without a session at construction this
    // is left unset and the search below returns at once, so the dialog can still be built.
    if (Session::exists())
        m_model->setWriteThrough(&Session::current().db(), u"bm_kh"_s, {u"BM"_s});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    layout->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, [this] { search(); });
    connect(exit, &QToolButton::clicked, this, &QDialog::close);
    connect(m_days, &QLineEdit::textChanged, this, &TSRTX::daysChanged);
    resize(860, 420);
    // Comes last because the search reads the day box and the mode button and fills the grid and
    // the count box, which must all exist by now.
    search();
}

TSRTX::~TSRTX() = default;

void TSRTX::search(const QDate &today) {
    if (!Session::exists() || !Session::current().db().isOpen())
        return;
    int days = 1;
    // A refused day count ends the search without a message here; daysChanged reports it at the
    // moment the text changes.
    if (BirthdayQuery::checkDays(m_days->text(), &days) != BirthdayQuery::DaysOk)
        return;
    // A changed row the database refused stays in the list (the grid has said why) until the
    // operator mends it; the search waits for that.
    if (!m_grid->postCurrentRow())
        return;
    Database &db = Session::current().db();
    // One query object serves the list and the count, so both use the same start day, day range
    // and values.
    const BirthdayQuery q =
        BirthdayQuery::make(db.dialect(), m_bySecond->isChecked(),
                            today.isValid() ? today : QDate::currentDate(), days);
    // A database error from either read is caught here, so it reaches the operator as a warning
    // and does not leave the click handler or the constructor.
    try {
        m_model->load(db, q.listSql, q.values);
        m_count->setText(db.scalar(q.countSql, q.values, 0).toString());
    } catch (const DbError &e) {
        qCWarning(lcDb) << "birthdays not read:" << e.message();
        Prompt::warning(withReason(u"读取失败！"_s, e.message()));
    }
}

// Each refusal puts "1" back, which fires textChanged again; that nested call finds a valid number
// and returns, so the correction ends after one step.
void TSRTX::daysChanged(const QString &text) {
    switch (BirthdayQuery::checkDays(text)) {
        case BirthdayQuery::DaysOk:
            return;
        case BirthdayQuery::DaysNotInteger:
            Prompt::info(u"请输入1至100之间的整数！"_s);
            m_days->setText(u"1"_s);
            return;
        case BirthdayQuery::DaysOutOfRange:
            Prompt::info(u"输入天数有误！"_s + u'\n' + u"请输入1至100之间的整数！"_s);
            m_days->setText(u"1"_s);
            m_days->setFocus();
            return;
    }
}

bool TSRTX::clearList() {
    if (!m_grid->postCurrentRow())
        return false;
    m_model->clear();
    m_count->clear();
    // Keeps the reset from running daysChanged; the box returns to its starting value without a
    // check.
    const QSignalBlocker block(m_days);
    m_days->setText(u"1"_s);
    return true;
}

// Closing empties the list; a changed row the database refused keeps the window open (the grid
// has said why) until the operator mends it, so that nothing typed vanishes with the list.
void TSRTX::done(int result) {
    if (clearList())
        QDialog::done(result);
}

void TSRTX::closeEvent(QCloseEvent *event) {
    if (!clearList()) {
        event->ignore();
        return;
    }
    // QDialog's handler rejects a visible dialog, which leads to done and a second clearList; by
    // then the list is already empty.
    QDialog::closeEvent(event);
}

}  // namespace qimora
