#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace qimora {

// One running program per program folder: a lock file named after the application title. The
// lock of a program that died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &folder);
    ~SingleInstance();
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // True when this is the only running program of the folder (the lock is now held).
    bool acquire();
    QString lockPath() const { return m_path; }

    // Why the last acquire() failed: another program holds the lock (empty), or the lock file
    // cannot be written at all (the folder is read-only, the disk full): a text naming it.
    QString failure() const { return m_failure; }

    // acquire(), showing "程序已运行！" when another program holds the folder, or the reason
    // when the lock cannot be written at all.
    bool acquireOrTell();

private:
    QString m_path;
    QString m_failure;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace qimora
