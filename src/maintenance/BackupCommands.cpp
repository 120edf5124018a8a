/*
 * Turns the operator's commands into calls of the Backup functions. Each handler first turns away
 * a session on PostgreSQL, then asks for a file name or a confirmation where it needs one,
 * finishes pending reads, does the file work under a wait cursor and reports the outcome. A
 * cancelled choice returns before the account set is touched. The handlers share no state beyond
 * the current session, whose connection they look up at each use.
 */
#include "maintenance/BackupCommands.h"

#include "app/WindowCatalog.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "data/AccountSet.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "maintenance/Backup.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"
#include "ui/WaitCursor.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace qimora::BackupCommands {

namespace {
Database &db() {
    return Session::current().db();
}

// True (after saying so) when the account set lives on a PostgreSQL server.
bool onServer() {
    // Asked first in every handler, because the Backup functions work on a database file and a
    // server's account set has none to copy or swap.
    if (db().engine() != Engine::PostgreSQL)
        return false;
    Prompt::info(serverNote());
    return true;
}
}  // namespace

QString serverNote() {
    return u"当前账套保存在 PostgreSQL 服务器上，账套的备份、恢复和压缩请使用服务器自身的工具"
           u"（如 pg_dump、pg_restore、VACUUM）。"_s;
}

void backUpAccountSet(QWidget *mainWindow) {
    if (onServer())
        return;
    const QString name = FileChooser::save(mainWindow, u"账套备份"_s,
                                           ProgramFolder::file(u"backup/"_s + Backup::datedName()),
                                           u"保存为 (*.bak) (*)"_s);
    if (name.isEmpty())
        return;
    bool ok;
    QString reason;
    {
        // The inner block ends before the result is shown, so the wait cursor's object is gone by
        // the time the message waits for an answer.
        WaitCursor wait;
        // Comes before the copy: SQLite refuses a VACUUM while another statement on the same
        // connection is still active.
        RowSetModel::finishAllReading();
        // An earlier backup of the name (the exit backup of the day) is kept.
        ok = Backup::copyDatabase(db(), AccountSet::defaultFile(),
                                  Backup::freeName(name + u".bak"_s), &reason);
    }
    Prompt::info(ok ? u"备份成功！"_s : u"备份失败，请重试！\n"_s + reason);
}

void restoreAccountSet(QWidget *mainWindow) {
    if (onServer())
        return;
    const QString name = FileChooser::open(mainWindow, u"账套恢复"_s,
                                           ProgramFolder::file(u"backup"_s), u"打开 (*.bak) (*)"_s);
    if (name.isEmpty())
        return;
    // No is the default button, and any answer other than Yes leaves the current account set
    // alone.
    if (Prompt::ask(u"恢复将替换当前帐套，是否继续？"_s, QMessageBox::Yes | QMessageBox::No,
                    Prompt::defaultCaption(), QMessageBox::No) != QMessageBox::Yes)
        return;
    bool ok;
    QString reason;
    QString kept;
    {
        WaitCursor wait;
        RowSetModel::finishAllReading();
        // Passing the backup folder makes restore save the present account set first; kept then
        // holds the path named in the success message.
        ok = Backup::restore(db(), name, AccountSet::defaultFile(), &reason,
                             ProgramFolder::file(u"backup"_s), &kept);
    }
    if (ok)
        Prompt::info(u"成功恢复数据！\n原帐套已备份为："_s + QDir::toNativeSeparators(kept));
    else
        Prompt::info(u"恢复失败，请重试!\n"_s + reason);
}

void compactAccountSet(QWidget *) {
    if (onServer())
        return;
    if (Prompt::ask(u"您确信要压缩、修复帐套吗？"_s, QMessageBox::Yes | QMessageBox::No,
                    Prompt::defaultCaption(), QMessageBox::No) != QMessageBox::Yes)
        return;
    QString reason;
    bool ok;
    {
        WaitCursor wait;
        RowSetModel::finishAllReading();
        ok = Backup::compact(db(), AccountSet::defaultFile(), &reason);
    }
    if (ok)
        Prompt::info(u"帐套压缩修复成功！"_s);
    else
        Prompt::warning(u"帐套压缩修复失败，原因："_s + reason, u"提示："_s);
}

// Asks nothing and stays silent on plain success. The two messages are independent: a backup that
// falls back to the program folder and then fails shows both.
void exitBackup(QWidget *) {
    if (onServer())
        return;
    Backup::ExitBackupResult result;
    {
        WaitCursor wait;
        RowSetModel::finishAllReading();
        result = Backup::exitBackup(db(), AccountSet::defaultFile(), ProgramFolder::path(),
                                    QDateTime::currentDateTime(), Settings().exitBackupDays());
    }
    if (result.usedFallback)
        Prompt::info(u"备份路径错，自动备份到软件安装目录下面\"backup\""_s);
    if (!result.ok)
        Prompt::info(u"备份失败！\n"_s + result.error);
}

void registerCommands() {
    WindowCatalog::addCommand(u"XT_ZTBF"_s, &backUpAccountSet);
    WindowCatalog::addCommand(u"XT_ZTHF"_s, &restoreAccountSet);
    WindowCatalog::addCommand(u"XT_YSXF"_s, &compactAccountSet);
    // Registered under the catalogue's own name for it rather than a menu code, so the caller at
    // closing and this entry cannot drift apart.
    WindowCatalog::addCommand(WindowCatalog::exitBackupCommand(), &exitBackup);
}

}  // namespace qimora::BackupCommands
