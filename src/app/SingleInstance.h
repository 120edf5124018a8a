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

    // acquire(), showing "程序已运行！" when another program holds the folder.
    bool acquireOrTell();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace qimora
