/*
 * Edits the employees of bm_yg through MasterListWindow and adds two rules: the signed-in
 * employee's row cannot be deleted, and a password is changed only by the reset button. The reset
 * bypasses the row set and updates the table directly, so it needs an employee already stored
 * there.
 */
#include "masterdata/TBM_YG.h"

#include "data/Rights.h"
#include "core/InstallSettings.h"
#include "core/Log.h"
#include "data/Password.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBM_YG::TBM_YG(QWidget *parent) : MasterListWindow(u"TBM_YG"_s, u"员工资料"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton_MM"_s, u"重设密码"_s), &QToolButton::clicked, this,
            &TBM_YG::resetPassword);
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    using C = RowSetColumn;
    // MM is hidden and read-only, so it cannot be typed into the list; resetPassword writes it by
    // its own update.
    setTable(u"bm_yg"_s,
             {C::text(u"BM"_s, u"编码"_s, 50), C::text(u"MC"_s, u"姓名"_s, 50),
              C::text(u"DLMC"_s, u"登录名称"_s, 50).setWidth(96),
              C::text(u"MM"_s, u"密码"_s).setHidden().setReadOnly(),
              C::text(u"DH"_s, u"电话"_s, 50).setWidth(110),
              C::text(u"DZ"_s, u"地址"_s, 50).setWidth(200), C::date(u"SR"_s, u"生日"_s),
              C::date(u"SRBZ"_s, u"生日备注"_s), C::text(u"BZ"_s, u"备注"_s, 50).setWidth(140)},
             {}, true);
    addFilterRow(false);
    navigator()->setVisibleButtons(DBNavigator::Insert | DBNavigator::Delete);
    // The signed-in employee stays: the documents of the run find their author and number by
    // the operator's row.
    grid()->setDeleteCheck([this](int row) {
        // A row not stored yet may go at once. A stored one is compared by its original code, so
        // if operator 001 has typed 009 over the own code, the row still counts as 001 and stays.
        if (rowSet()->rowState(row) == RowSetModel::Inserted ||
            rowSet()->originalValue(row, u"BM"_s).toString() != Session::current().operatorCode())
            return true;
        Prompt::warning(u"不能删除当前登录的员工！"_s, u"提示："_s);
        return false;
    });
    open(u"select * from bm_yg  where bm<>'000'"_s);
}

TBM_YG::~TBM_YG() = default;

// Runs its checks in order, and each can end it before the update: a stored employee, the
// operator's rights, the operator's consent.
void TBM_YG::resetPassword() {
    const int row = grid()->currentRow();
    // Without a current row the code stays empty and leads to the "choose first" message below.
    const QString code = row < 0 ? QString() : rowSet()->value(row, u"BM"_s).toString();
    const QString name = row < 0 ? QString() : rowSet()->value(row, u"MC"_s).toString();
    try {
        // The empty test comes first and spares the query. The count catches a code typed in the
        // list but not saved, for which the update would match no row.
        if (code.isEmpty() ||
            db().scalar(u"select count(*) from bm_yg where BM=?"_s, {code}).toInt() == 0) {
            Prompt::info(u"请先选择并保存要重设密码的员工！"_s, Prompt::defaultCaption(), this);
            return;
        }
        // A password reset signs in as that employee: never past the operator's own rights.
        if (const QString refusal =
                Rights::resetPasswordRefusal(db(), Session::current().operatorCode(), code);
            !refusal.isEmpty()) {
            Prompt::warning(refusal, Prompt::defaultCaption(), this);
            return;
        }
        // No is the preselected button, and any answer other than Yes leaves the password as it
        // is.
        if (Prompt::ask(u"将员工“%1”的登录密码重设为初始密码吗？"_s.arg(name),
                        QMessageBox::Yes | QMessageBox::No, Prompt::defaultCaption(),
                        QMessageBox::No, this) != QMessageBox::Yes)
            return;
        // Stores what hashPassword makes of the initial password, not the password itself, and
        // touches only the MM column of that one code.
        db().exec(u"update bm_yg set MM=? where BM=?"_s,
                  {hashPassword(InstallSettings::initialPassword()), code});
    } catch (const DbError &e) {
        // The log names the employee by code and leaves the password out. The return keeps the
        // success message at the end from showing after a failure.
        qCWarning(lcDb) << "password not reset for employee" << code << ":" << e.message();
        Prompt::error(u"重设密码失败！\n"_s + e.message(), Prompt::defaultCaption(), this);
        return;
    } catch (const std::exception &e) {
        qCWarning(lcQimora) << "password not reset for employee" << code << ":" << e.what();
        Prompt::error(u"重设密码失败！\n"_s + QString::fromUtf8(e.what()), Prompt::defaultCaption(),
                      this);
        return;
    }
    Prompt::info(u"密码已重设为初始密码，请该员工登录后在“修改密码”中修改。"_s,
                 Prompt::defaultCaption(), this);
}

}  // namespace qimora
