#include "app/SingleInstance.h"

#include "app/AppInfo.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QLockFile>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SingleInstance::SingleInstance(const QString &folder)
    : m_path(QDir(folder).filePath(AppInfo::title() + u".lock"_s)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_path);
    lock->setStaleLockTime(0);  // only a lock whose program is gone is stale
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::acquireOrTell() {
    if (acquire())
        return true;
    Prompt::show(
        {u"提示"_s, u"程序已运行！"_s, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

}  // namespace qimora
