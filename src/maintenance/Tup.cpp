/*
 * Previews a schema upgrade of the current account set and runs it on request. Each time the
 * program shows the window, a trial run that is rolled back fills m_plan and the memo; the start
 * button then runs the same SchemaUpgrade code for real and fills the outcome list. The two lists
 * stay hidden until Ctrl+F12. After a failed run, m_plan supplies the steps shown as undone, so it
 * is refreshed only once the outcome has been listed.
 */
#include "maintenance/Tup.h"

#include "core/Outcome.h"
#include "data/SchemaUpgrade.h"
#include "data/Session.h"
#include "maintenance/MaintenanceLog.h"
#include "ui/Prompt.h"
#include "ui/WaitCursor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
Database &db() {
    return Session::current().db();
}

// What SchemaUpgrade::run would do now, learnt by running it inside a transaction that is rolled
// back: the plan and the run are the same code.
QStringList plannedSteps(Database &db) {
    if (!SchemaUpgrade::needed(db))
        return {};
    // Begun outside the try block: if begin itself throws, no rollback is attempted for a
    // transaction that never started.
    db.begin();
    try {
        const QStringList steps = SchemaUpgrade::run(db);
        db.rollback();
        return steps;
    } catch (...) {
        // Catches every exception type, so the trial transaction cannot stay open on the session's
        // shared connection.
        db.rollback();
        throw;
    }
}
}  // namespace

Tup::Tup(QWidget *parent) : QDialog(parent) {
    setObjectName(u"up"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(u"账套升级"_s);

    auto *start = new QPushButton(u"开 始"_s, this);
    start->setObjectName(u"BitBtn3"_s);
    start->setMinimumSize(110, 34);
    auto *quit = new QPushButton(u"退 出"_s, this);
    quit->setObjectName(u"Button1"_s);
    quit->setMinimumSize(110, 34);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"Memo1"_s);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_outcome = new QListWidget(this);
    m_outcome->setObjectName(u"CheckListBox1"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addSpacing(16);
    buttons->addWidget(quit);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_outcome, 1);
    layout->addLayout(buttons);
    m_memo->hide();
    m_outcome->hide();

    connect(start, &QPushButton::clicked, this, &Tup::upgrade);
    connect(quit, &QPushButton::clicked, this, &QDialog::hide);
    compact();
}

void Tup::compact() {
    m_memo->hide();
    m_outcome->hide();
    // setFixedSize below pins minimum and maximum alike, so both are released first. Activating
    // the layout then makes it measure its height without the hidden lists.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    setFixedSize(QSize(360, layout()->minimumSize().height()));
}

void Tup::showLists() {
    m_memo->show();
    m_outcome->show();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(360, 320);
    resize(520, 420);
}

void Tup::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        showLists();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tup::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; it
    // neither hides opened lists nor repeats the trial run.
    if (!event->spontaneous()) {
        compact();
        refreshPlan();
        // Follows compact(), since centring uses the final size: a 360-wide window on a 1920-wide
        // area starting at 0 goes to x = 959 - 179 = 780.
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
}

void Tup::refreshPlan() {
    try {
        m_plan = plannedSteps(db());
    } catch (const DbError &e) {
        qCWarning(lcMaintenance) << "upgrade plan:" << e.message();
        // The error becomes a one-line plan, so a later failed upgrade lists that line too.
        m_plan = {withReason(u"读取失败！"_s, e.message())};
    }
    m_memo->setPlainText(m_plan.isEmpty() ? u"帐套已是最新版本，无需升级。"_s : m_plan.join(u'\n'));
}

void Tup::upgrade() {
    QStringList done;
    QString failure;
    {
        // The inner scope ends the wait cursor before a message box opens.
        WaitCursor wait;
        try {
            done = SchemaUpgrade::run(db());
        } catch (const DbError &e) {
            failure = e.message();
        }
    }
    m_outcome->clear();
    auto add = [this](const QString &text, bool ok) {
        auto *item = new QListWidgetItem(text, m_outcome);
        // Without ItemIsUserCheckable the box shows the result but cannot be toggled.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(ok ? Qt::Checked : Qt::Unchecked);
    };
    if (!failure.isEmpty()) {
        // Nothing of the run stays: the steps it meant to do are listed undone, with the reason.
        for (const QString &step : std::as_const(m_plan))
            add(step, false);
        add(failure, false);
        qCWarning(lcMaintenance) << "upgrade failed:" << failure;
        Prompt::warning(u"帐套升级失败！原因："_s + failure, u"提示："_s);
    } else {
        for (const QString &step : std::as_const(done))
            add(step, true);
        if (done.isEmpty())
            add(u"帐套已是最新版本，无需升级。"_s, true);
        Prompt::info(u"帐套升级成功！"_s, u"提示："_s);
    }
    // Plans again from the database as the run left it.
    refreshPlan();
}

}  // namespace qimora
