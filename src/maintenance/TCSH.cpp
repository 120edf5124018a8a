/*
 * Builds a fixed-size dialog whose two buttons empty an account set, with the same backup question
 * in front of both. Each button calls runList with its scope; runList asks offerBackup first, and
 * only a true answer lets AccountSetReset::run touch the data. What is offered depends on the
 * engine: a file copy for SQLite, a reminder with a plain yes or no for PostgreSQL. No answer is
 * remembered, so the question returns at each press.
 */
#include "maintenance/TCSH.h"

#include "core/ProgramFolder.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupCommands.h"
#include "maintenance/MaintenanceLog.h"
#include "ui/Prompt.h"
#include "ui/WaitCursor.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Looks the connection up at each call, so the dialog stores no reference that could outlive a
// session.
Database &db() {
    return Session::current().db();
}
}  // namespace

TCSH::TCSH(QWidget *parent) : QDialog(parent) {
    setObjectName(u"CSH"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"帐套初始化"_s);

    auto *warning = new QLabel(u"初始化前请先备份好，以免数据丢失！"_s, this);
    warning->setObjectName(u"Label1"_s);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setStyleSheet(u"color: #c62828;"_s);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumHeight(34);
        return b;
    };
    QPushButton *documents = button(u"BitBtn3"_s, u"初 始 化 业 务 单 据"_s);
    QPushButton *all = button(u"BitBtn4"_s, u"初始化所有数据（包括业务单据和基础资料）"_s);
    QPushButton *quit = button(u"BitBtn5"_s, u"退 出"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(warning, 0, Qt::AlignHCenter);
    layout->addWidget(documents);
    layout->addWidget(all);
    layout->addWidget(quit);
    // Must come after the layout is filled, since the size hint is taken from it. Only the width
    // has a floor: a hint of 300 by 200 becomes 380 by 200, one of 420 by 200 stays.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    connect(documents, &QPushButton::clicked, this,
            [this] { runList(AccountSetReset::Scope::Documents); });
    connect(all, &QPushButton::clicked, this, [this] { runList(AccountSetReset::Scope::AllData); });
    connect(quit, &QPushButton::clicked, this, &QDialog::hide);
}

void TCSH::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *p = parentWidget())
        move(p->window()->geometry().center() - rect().center());
}

bool TCSH::offerBackup() {
    const QString caption = u"提示："_s;
    if (db().engine() == Engine::PostgreSQL) {
        return Prompt::ask(
                   u"当前账套保存在 PostgreSQL 服务器上，初始化前请先用服务器自身的工具"
                   u"（如 pg_dump）备份。初始化后数据无法恢复，是否现在初始化？"_s,
                   QMessageBox::Yes | QMessageBox::No, caption,
                   QMessageBox::No) == QMessageBox::Yes;
    }
    const auto answer = Prompt::ask(
        u"初始化将删除帐套中的数据，且无法撤销。是否先把帐套备份到软件目录下的"
        u"“backup”文件夹？"_s,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, caption, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    // No has already returned, so Cancel or any other answer that is not Yes ends here and nothing
    // is deleted.
    if (answer != QMessageBox::Yes)
        return false;
    const QString folder = ProgramFolder::file(u"backup"_s);
    // The name carries the time to the second, which keeps a later backup apart from an earlier
    // one: 14:07:09 ends in 140709.
    const QString file = QDir(folder).filePath(
        u"初始化前"_s + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s) + u".bak"_s);
    QString reason;
    bool ok = QDir().mkpath(folder);
    if (!ok)
        reason = u"无法创建文件夹 "_s + QDir::toNativeSeparators(folder);
    if (ok) {
        WaitCursor wait;
        RowSetModel::finishAllReading();
        ok = Backup::copyDatabase(db(), db().sqliteFile(), file, &reason);
    }
    if (!ok) {
        qCWarning(lcMaintenance) << "backup before initialization failed:" << reason;
        Prompt::warning(u"备份失败，帐套没有初始化。原因："_s + reason, caption);
    }
    return ok;
}

void TCSH::runList(AccountSetReset::Scope scope) {
    const QString caption = u"提示："_s;
    if (!offerBackup())
        return;
    try {
        WaitCursor wait;
        // If this throws, the wait cursor object is destroyed before the handler opens its
        // message. That message says the account set is unchanged, which holds only while run
        // leaves nothing half done on a DbError.
        AccountSetReset::run(db(), scope);
    } catch (const DbError &e) {
        qCWarning(lcMaintenance) << "initialization failed:" << e.message();
        Prompt::warning(u"帐套初始化失败，帐套保持原样。原因："_s + e.message(), caption);
        return;
    }
    Prompt::info(
        scope == AccountSetReset::Scope::Documents ? u"帐套初始化成功！"_s : u"帐套初始化！"_s,
        caption);
}

}  // namespace qimora
