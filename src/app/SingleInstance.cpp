/*
 * Holds a lock file in a folder for as long as the object lives; acquireOrTell adds a message to
 * acquire. Destruction releases the lock, so the object must outlive the work it protects.
 */
#include "app/SingleInstance.h"

#include "app/AppInfo.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QLockFile>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SingleInstance::SingleInstance(const QString &folder)
    : m_path(QDir(folder).filePath(AppInfo::title() + u".lock"_s)) {}

// Defined here because unique_ptr needs the complete QLockFile to delete it.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A second QLockFile on the same path would fail against this object's own lock.
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_path);
    lock->setStaleLockTime(0);  // only a lock whose program is gone is stale
    m_failure.clear();
    if (!lock->tryLock(0)) {
        // LockFailedError means that another holder exists; other errors concern the file itself
        // and fill m_failure, which acquireOrTell uses to choose its message.
        if (lock->error() != QLockFile::LockFailedError)
            m_failure = u"无法在程序文件夹中写入文件，程序不能启动：%1"_s.arg(
                QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::acquireOrTell() {
    if (acquire())
        return true;
    if (!m_failure.isEmpty()) {
        Prompt::show(
            {u"提示"_s, m_failure, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
        return false;
    }
    Prompt::show(
        {u"提示"_s, u"程序已运行！"_s, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

}  // namespace qimora
