/*
 * Builds a window with one check box per right, in five groups, and edits the rights of the
 * employee whose name stands in the combo box. The constructor fills the name list first and then
 * loads the rights of the name shown. Loading turns the stored strings into ticks, saving turns
 * the ticks back into strings, and both walk the same map of check boxes keyed by right name. Each
 * database call catches DbError and reports it, so a failed read or write leaves the window open.
 */
#include "app/TGGQX.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "data/Rights.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TGGQX::TGGQX(QWidget *parent) : QWidget(parent) {
    setObjectName(u"GGQX"_s);
    setWindowTitle(u"权限设置"_s);

    auto *save = new QToolButton(this);
    save->setObjectName(u"SpeedButton2"_s);
    save->setText(u"保存[&S]"_s);
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto *quit = new QToolButton(this);
    quit->setObjectName(u"SpeedButton3"_s);
    quit->setText(u"退出[&E]"_s);
    quit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton *b : {save, quit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
    }
    m_employee = new QComboBox(this);
    m_employee->setObjectName(u"YG_1"_s);
    m_employee->setEditable(true);
    m_employee->setInsertPolicy(QComboBox::NoInsert);  // the list holds the employees only
    m_employee->setMinimumWidth(160);
    // Stays as the shown text when loadNames() finds no employee or fails.
    m_employee->setEditText(u"请选择员工"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(save);
    top->addWidget(quit);
    top->addSpacing(24);
    top->addWidget(new QLabel(u"员工："_s, this));
    top->addWidget(m_employee);
    top->addStretch();

    auto *groups = new QGridLayout;
    groups->setSpacing(10);
    // Groups 1 to 4 fill grid columns 0 to 3 of the first row; group 5 spans all four columns of
    // the second.
    for (int column = 1; column <= 5; ++column) {
        auto *group = new QGroupBox(Rights::groupCaption(column), this);
        auto *inner = new QVBoxLayout(group);
        for (const QString &name : Rights::boxes(column)) {
            auto *check = new QCheckBox(Rights::boxCaption(name), group);
            check->setObjectName(name);
            inner->addWidget(check);
            m_boxes.insert(name, check);
        }
        inner->addStretch();
        if (column <= 4)
            groups->addWidget(group, 0, column - 1);
        else
            groups->addWidget(group, 1, 0, 1, 4);
    }
    // Hidden but still in m_boxes, so its stored tick is loaded and saved with the others instead
    // of being lost. The name must be among those of Rights::boxes(), since the looked-up pointer
    // is used unchecked.
    m_boxes.value(u"C4_3"_s)->setVisible(false);  // 现金日报 has no entry in the menu

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);

    connect(save, &QToolButton::clicked, this, &TGGQX::saveRights);
    // Inside the main window the parent is the MDI frame, which has to close together with its
    // content; otherwise the widget closes itself.
    connect(quit, &QToolButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // activated comes from the user's choice, not from text set in code, which is why the
    // constructor loads the first employee itself.
    connect(m_employee, &QComboBox::activated, this, &TGGQX::showChosenEmployee);

    loadNames();
    loadEmployee(m_employee->currentText());
}

void TGGQX::loadNames() {
    try {
        QSqlQuery q = Session::current().db().query(u"select mc from bm_yg"_s);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        if (names.isEmpty()) {
            Prompt::info(u"请在“基础资料-员工资料”中输入至少一个有姓名的员工"_s,
                         Prompt::defaultCaption(), this);
            return;
        }
        m_employee->addItems(names);
        // After addItems(), because filling an empty combo box selects its first entry and would
        // replace this text.
        m_employee->setEditText(Session::current().operatorName());
    } catch (const DbError &e) {
        qCWarning(lcDb) << "employee names not read:" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), this);
    }
}

void TGGQX::loadEmployee(const QString &name) {
    // Cleared before the read, so that after a failure the ticks of the previous employee do not
    // stand under the new name.
    for (QCheckBox *check : std::as_const(m_boxes))
        check->setChecked(false);
    try {
        const RightStrings strings = Rights::byName(Session::current().db(), name);
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
            it.value()->setChecked(Rights::boxTicked(it.key(), strings));
    } catch (const DbError &e) {
        qCWarning(lcDb) << "rights of" << name << "not read:" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), this);
    }
}

void TGGQX::showChosenEmployee() {
    loadEmployee(m_employee->currentText());
}

void TGGQX::saveRights() {
    // Only ticked names are collected; a right missing from the set counts as not granted.
    QSet<QString> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            ticked.insert(it.key());
    const QString name = m_employee->currentText();
    try {
        // Zero means that no employee has this name, which can happen because the combo box
        // accepts typed text.
        if (Rights::save(Session::current().db(), name, Rights::build(ticked)) == 0) {
            Prompt::warning(u"员工“"_s + name + u"”不存在，权限没有保存！"_s,
                            Prompt::defaultCaption(), this);
            return;
        }
    } catch (const DbError &e) {
        qCWarning(lcDb) << "rights of" << name << "not saved:" << e.message();
        Prompt::error(withReason(u"保存失败！"_s, e.message()), Prompt::defaultCaption(), this);
        return;
    }
    Prompt::info(u"保存成功！"_s, Prompt::defaultCaption(), this);
}

}  // namespace qimora
