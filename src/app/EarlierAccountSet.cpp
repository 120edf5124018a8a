/*
 * Takes over an account set from an older program folder into the present one. offer decides
 * whether there is anything to take over, asks the operator, locks the old folder and calls copy.
 * copy gets the names from shopEntries, lets copyEntry fill a staging folder and then renames the
 * entries into place. Errors travel upwards as text until offer shows them.
 */
#include "app/EarlierAccountSet.h"

#include "app/SingleInstance.h"
#include "core/ProgramFolder.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace qimora::EarlierAccountSet {

namespace {
const QStringList &shopNames() {
    static const QStringList names{u"Default.ini"_s, u"Install.ini"_s, u"data"_s, u"PrintFormat"_s,
                                   u"backup"_s};
    return names;
}

// QDir matches name filters without regard to case by default, so PHOTO.JPG is found too.
const QStringList &pictureFilters() {
    static const QStringList filters{u"*.jpg"_s, u"*.jpeg"_s, u"*.png"_s, u"*.bmp"_s, u"*.gif"_s};
    return filters;
}

// Copies a file or, recursively, a whole folder and stops at the first failure. What was copied by
// then stays; the caller's staging folder takes it away. error must not be null here, unlike in
// copy.
bool copyEntry(const QString &from, const QString &to, QString *error) {
    const QFileInfo source(from);
    if (source.isDir()) {
        if (!QDir().mkpath(to)) {
            *error = u"无法建立文件夹 %1"_s.arg(QDir::toNativeSeparators(to));
            return false;
        }
        const QDir dir(from);
        // Hidden entries are copied as well. Without NoDotAndDotDot the recursion would enter the
        // folder itself again and not end.
        const QFileInfoList children =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &child : children)
            if (!copyEntry(child.filePath(), QDir(to).filePath(child.fileName()), error))
                return false;
        return true;
    }
    QFile file(from);
    if (!file.copy(to)) {
        *error = u"无法复制 %1：%2"_s.arg(QDir::toNativeSeparators(from), file.errorString());
        return false;
    }
    return true;
}
}  // namespace

QStringList shopEntries(const QString &folder) {
    const QDir dir(folder);
    QStringList entries;
    for (const QString &name : shopNames())
        if (dir.exists(name))
            entries << name;
    entries << dir.entryList(pictureFilters(), QDir::Files, QDir::Name);
    return entries;
}

bool copy(const QString &from, const QString &to, QString *error) {
    QString why;
    if (!QDir().mkpath(to)) {
        why = u"无法建立文件夹 %1"_s.arg(QDir::toNativeSeparators(to));
    } else {
        // Everything goes to a staging folder beside its target first and is renamed into place
        // at the end: a copy that fails half-way leaves the program folder as it was.
        QTemporaryDir staging(QDir(to).filePath(u".takeover-XXXXXX"_s));
        // Staging lies inside the target folder, so the renames below need not move data between
        // file systems. Its destructor removes what is left in it, on success and on failure. From
        // here on a non-empty why stops both loops at their next turn.
        if (!staging.isValid())
            why =
                u"无法在 %1 中写入：%2"_s.arg(QDir::toNativeSeparators(to), staging.errorString());
        QStringList copied;
        for (const QString &name : shopEntries(from)) {
            if (!why.isEmpty())
                break;
            // An existing folder is kept whole, not merged: if the target has PrintFormat, no file
            // of the old PrintFormat is added to it.
            if (QFileInfo::exists(QDir(to).filePath(name)))
                continue;  // the new folder's own file wins
            if (copyEntry(QDir(from).filePath(name), staging.filePath(name), &why))
                copied << name;
        }
        // data/ last, so an interrupted rename never leaves an account set without its settings.
        if (copied.removeOne(u"data"_s))
            copied << u"data"_s;
        // Holds only the names this call has renamed, so the undo below leaves alone what the
        // target had before. If Default.ini is placed and data then fails, Default.ini is removed
        // again.
        QStringList placed;
        for (const QString &name : copied) {
            if (!why.isEmpty())
                break;
            if (QDir().rename(staging.filePath(name), QDir(to).filePath(name)))
                placed << name;
            else
                why = u"无法写入 %1"_s.arg(QDir::toNativeSeparators(QDir(to).filePath(name)));
        }
        if (why.isEmpty())
            return true;
        for (const QString &name : placed) {
            const QString target = QDir(to).filePath(name);
            if (QFileInfo(target).isDir())
                QDir(target).removeRecursively();
            else
                QFile::remove(target);
        }
    }
    if (error)
        *error = why;
    return false;
}

Outcome offer(const QString &executableFolder, const QString &programFolder) {
    // Only an existing data.db rules the offer out, so after a Declined the question returns at
    // the next start unless an account set has been created by then.
    if (QFileInfo::exists(QDir(programFolder).filePath(u"data/data.db"_s)))
        return Outcome::NotOffered;
    const QStringList earlier = ProgramFolder::earlierBuildFolders(executableFolder);
    if (earlier.isEmpty())
        return Outcome::NotOffered;
    const QString from = earlier.first();
    const QString shownFrom = QDir::toNativeSeparators(from);
    const QString shownTo = QDir::toNativeSeparators(programFolder);
    if (!Prompt::yes(
            u"在 %1 找到以前版本的帐套（程序文件夹在编译目录中，删除编译目录会把它一起删除）。"
            u"\n是否把它复制到 %2 并从此在那里使用？（原来的文件保留不动）"_s.arg(shownFrom,
                                                                                  shownTo)))
        return Outcome::Declined;
    // A program still running on the old folder may be writing its database right now.
    SingleInstance old(from);
    // The lock is held until offer returns, so no other instance can start on the old folder while
    // it is copied. The lock file matches no name or filter of shopEntries and is not copied.
    if (!old.acquire()) {
        Prompt::warning(
            u"以前版本的程序还在使用 %1，请先退出它，再重新启动本程序。"_s.arg(shownFrom));
        return Outcome::Failed;
    }
    QString why;
    if (!copy(from, programFolder, &why)) {
        Prompt::error(u"复制帐套失败：%1"_s.arg(why));
        return Outcome::Failed;
    }
    Prompt::info(u"帐套已从 %1 复制到 %2。"_s.arg(shownFrom, shownTo));
    return Outcome::Copied;
}

}  // namespace qimora::EarlierAccountSet
