#include "data/AccountSet.h"

#include "core/InstallSettings.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/ShortSpelling.h"
#include "data/BatchInsert.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace qimora::AccountSet {

namespace {

bool isServer(const QString &target) {
    return target.startsWith(u"postgresql://"_s) || target.startsWith(u"postgres://"_s);
}

// The database as a message names it: a server address never shows its password.
QString shown(const QString &target) {
    if (isServer(target))
        return QUrl(target).toString(QUrl::RemovePassword);
    return QDir::toNativeSeparators(target);
}

struct PrintFormat {
    const char16_t *code;
    const char16_t *name;
};

// One default template per print code: the documents, the query and line reports, the stock
// detail list.
constexpr PrintFormat printFormats[] = {
    {u"xsd", u"销售出库单"},
    {u"xtd", u"销售退货单"},
    {u"rkd", u"采购入库单"},
    {u"thd", u"采购退货单"},
    {u"pdd", u"盘点单"},
    {u"skd", u"收款单"},
    {u"fkd", u"付款单"},
    {u"srd", u"其它收入单"},
    {u"zcd", u"费用支出单"},
    {u"bb_xsd", u"销售出库单查询"},
    {u"bb_xtd", u"销售退货单查询"},
    {u"bb_rkd", u"采购入库单查询"},
    {u"bb_thd", u"采购退货单查询"},
    {u"bb_pdd", u"盘点单查询"},
    {u"bb_skd", u"收款单查询"},
    {u"bb_fkd", u"付款单查询"},
    {u"bb_srd", u"其它收入单查询"},
    {u"bb_zcd", u"费用支出单查询"},
    {u"bb_czd", u"充值单查询"},
    {u"bb_djf", u"积分兑现单查询"},
    {u"bb_xsdmx", u"销售出库明细"},
    {u"bb_xtdmx", u"销售退货明细"},
    {u"bb_rkdmx", u"采购入库明细"},
    {u"bb_thdmx", u"采购退货明细"},
    {u"bb_skdmx", u"收款单明细"},
    {u"bb_fkdmx", u"付款单明细"},
    {u"kc_kcdtb", u"库存明细表"},
    {u"spbq", u"商品标签"},
};

// The master tables an operator moves between shops with import and export.
constexpr PrintFormat transferTables[] = {
    {u"bm_sp", u"商品资料"}, {u"bm_splb", u"商品类别"}, {u"bm_kh", u"客户资料"},
    {u"bm_ghs", u"供货商"},  {u"bm_xm", u"收支项目"},
};

// The initials of BM_JP: the shipped table ("字<TAB>X" per line), or derived afresh when a build
// carries none.
QList<std::pair<QString, QString>> initialRows() {
    QFile file(u":/bm_jp.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        return deriveInitialTable();
    QList<std::pair<QString, QString>> rows;
    rows.reserve(21000);
    const QString all = QString::fromUtf8(file.readAll());
    for (const QStringView line : QStringView(all).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0 || tab + 1 >= line.size())
            continue;
        rows.append({line.left(tab).toString(), line.mid(tab + 1).trimmed().toString()});
    }
    return rows;
}

void insertInitials(Database &db) {
    BatchInsert rows(db, u"BM_JP"_s, {u"MC"_s, u"JP"_s});
    for (const auto &[character, letter] : initialRows())
        rows.add({character, letter});
    rows.finish();
}

void insertInitialRows(Database &db) {
    const QString empty = u""_s;
    db.exec(
        u"INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QX5) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {u"000"_s, u"系统管理员"_s, u"sa"_s, hashPassword(InstallSettings::initialPassword()),
         empty, empty, empty, empty, empty});
    // The walk-in customer is the default customer, so the first sale needs no customer first.
    db.exec(u"INSERT INTO bm_kh (BM, MC, JP, JG, ZK) VALUES (?, ?, ?, ?, ?)"_s,
            {u"LSKH"_s, u"零售客户"_s, u"lskh"_s, u"原价"_s, QVariant(1)});
    db.exec(
        u"INSERT INTO bm_gsxx (GSMC, DH, DZ, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, LOG, BF, XJF) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {u"超市管理系统"_s, empty, empty, empty, empty, u"LSKH"_s, u"零售客户"_s, empty, empty,
         QVariant(1)});
    for (const PrintFormat &t : transferTables) {
        db.exec(u"INSERT INTO gg_xtb (MC, SM, XZ) VALUES (?, ?, ?)"_s,
                {QString::fromUtf16(t.code), QString::fromUtf16(t.name), u"F"_s});
    }
    for (const PrintFormat &f : printFormats) {
        const QString code = QString::fromUtf16(f.code);
        db.exec(u"INSERT INTO gg_dj (DM, MC, DZ) VALUES (?, ?, ?)"_s,
                {code, QString::fromUtf16(f.name), QString(code + u".frf"_s)});
    }
    insertInitials(db);
}

void removeDatabaseFile(const QString &path) {
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(path + suffix);
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// What a restore or a compaction that was cut short may have left beside a missing data file:
// the replaced file kept under ".old", the copy being swapped in, a copy being written.
QStringList leftOvers(const QString &file) {
    const QDir dir = QFileInfo(file).absoluteDir();
    QStringList found;
    for (const QString &name :
         {file + u".old"_s, dir.filePath(u"restore.tmp"_s), dir.filePath(u"temp.db"_s),
          file + u".part"_s, dir.filePath(u"temp.db.part"_s)})
        if (QFileInfo(name).isFile() && QFileInfo(name).size() > 0)
            found << name;
    return found;
}

// True when the file opens as an SQLite database holding the employees table.
bool holdsAccountSet(const QString &file) {
    Database probe;
    if (!probe.open(file))
        return false;
    try {
        return probe.scalar(u"PRAGMA quick_check"_s).toString() == u"ok"_s &&
               probe.tableExists(u"bm_yg"_s);
    } catch (const DbError &) {
        return false;
    }
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A whole copy of the open SQLite database into destination: written as destination.part by
// the engine (a consistent copy, readable by its owner only), then renamed.
void copyOpenDatabase(Database &db, const QString &destination) {
    const QString part = destination + u".part"_s;
    removeDatabaseFile(part);
    {
        QFile created(part);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw DbError(u"无法创建文件 %1：%2"_s.arg(QDir::toNativeSeparators(part),
                                                       created.errorString()));
    }
    try {
        db.exec(u"VACUUM INTO ?"_s, {part});
    } catch (const DbError &) {
        removeDatabaseFile(part);
        throw;
    }
    if (std::rename(QFile::encodeName(part).constData(),
                    QFile::encodeName(destination).constData()) != 0) {
        const QString why = systemError();
        removeDatabaseFile(part);
        throw DbError(u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(destination), why));
    }
}

// PostgreSQL's insufficient_privilege: the role may not alter the tables.
bool lacksPrivilege(const DbError &e) {
    return e.code() == u"42501"_s;
}

// The role that owns the account set's tables on a server.
QString ownerRole(Database &db) {
    try {
        return db
            .scalar(
                u"select pg_catalog.pg_get_userbyid(c.relowner) from pg_catalog.pg_class c "
                u"join pg_catalog.pg_namespace n on n.oid=c.relnamespace "
                u"where n.nspname=current_schema() and c.relname='bm_yg'"_s)
            .toString();
    } catch (const DbError &) {
        return {};
    }
}

}  // namespace

FolderLock::FolderLock(const QString &folder)
    : m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(u"qimora-copy.lock"_s))) {
    m_lock->setStaleLockTime(0);  // only a lock whose program is gone is stale
    m_lock->tryLock(0);
}

FolderLock::~FolderLock() = default;

bool FolderLock::held() const {
    return m_lock->isLocked();
}

QStringList removeStaleCopies(const QString &folder, const FolderLock &lock) {
    QStringList removed;
    if (!lock.held())
        return removed;
    static const QRegularExpression own(
        uR"(^((恢复前)?\d{8}(-\d{6}(-\d+)?)?\.bak|temp\.db|data\.db\.v\d+\.bak)\.part$)"_s);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u"*.part"_s}, QDir::Files | QDir::Hidden)) {
        if (!own.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (QFile::remove(path))
            removed << path;
        else
            qCWarning(lcDb) << "stale copy not removed:" << path;
    }
    return removed;
}

void upgrade(Database &db) {
    try {
        if (!SchemaUpgrade::needed(db))
            return;
        if (db.engine() == Engine::SQLite) {
            // The account set as it came, before the first step changes it.
            const QString file = db.sqliteFile();
            const QString folder = QFileInfo(file).absolutePath();
            FolderLock lock(folder);
            copyOpenDatabase(db, file + u".v%1.bak"_s.arg(qMax(1, Schema::storedVersion(db))));
        }
        SchemaUpgrade::run(db);
    } catch (const DbError &e) {
        qCWarning(lcDb) << "account set not upgraded:" << e.message();
        if (db.dialect().isPostgres() && lacksPrivilege(e)) {
            const QString owner = ownerRole(db);
            throw DbError(
                u"帐套升级失败：当前数据库用户没有修改数据表的权限，请用数据表的所有者 %1 "
                u"登录数据库运行一次本程序，完成帐套升级后再使用（%2）"_s.arg(
                    owner.isEmpty() ? u"（帐套的建立者）"_s : owner, e.message()),
                e.code());
        }
        throw DbError(u"帐套升级失败："_s + e.message(), e.code());
    }
}

void create(Database &db) {
    Transaction tx(db);
    Schema::create(db);
    insertInitialRows(db);
    tx.commit();
}

QString defaultFile() {
    return ProgramFolder::file(u"data/data.db"_s);
}

QString target(const Settings &settings) {
    if (!settings.useNamedDatabase())
        return defaultFile();
    const QString named = settings.namedDatabase().trimmed();
    if (isServer(named) || named.isEmpty())
        return named;
    // A relative path is taken from the program folder, not from wherever the program started.
    return QDir(ProgramFolder::path()).absoluteFilePath(named);
}

bool openOrCreate(Database &db, const Settings &settings, QString *error) {
    auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString where = target(settings);
    if (where.isEmpty())
        return failed(u"没有指定数据库（Default.ini 的 [dbdz] Tdbdz）"_s);
    const QString password = InstallSettings::databasePassword();

    bool newFile = false;
    if (!isServer(where)) {
        const QFileInfo info(where);
        if (info.exists() && !info.isFile())
            return failed(u"数据库文件无法打开：%1 不是文件"_s.arg(where));
        const auto samePath = [](const QString &a, const QString &b) {
            return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
                   QDir::cleanPath(QFileInfo(b).absoluteFilePath());
        };
        if (!info.exists()) {
            // Only the program's own data file is made; a file named in the settings must exist.
            if (!samePath(where, defaultFile()))
                return failed(u"数据库文件不存在：%1"_s.arg(where));
            // A restore or compaction cut short between its steps may have left the account
            // set under another name: it is put back, or named, never replaced by a new one.
            const QStringList found = leftOvers(where);
            const QString old = where + u".old"_s;
            if (found.contains(old) && holdsAccountSet(old) &&
                std::rename(QFile::encodeName(old).constData(),
                            QFile::encodeName(where).constData()) == 0) {
                qWarning("account set recovered from %s", qPrintable(old));
            } else if (!found.isEmpty()) {
                QStringList shownFiles;
                for (const QString &f : found)
                    shownFiles << QDir::toNativeSeparators(f);
                return failed(
                    u"数据库文件 %1 不存在，但找到了上次恢复或压缩留下的文件：%2。为免覆盖数据，"
                    u"程序没有新建帐套；请确认后把其中正确的文件改名为 %3"_s.arg(
                        shown(where), shownFiles.join(u"、"_s), QFileInfo(where).fileName()));
            } else {
                if (!QDir().mkpath(info.absolutePath()))
                    return failed(u"无法创建数据文件夹：%1"_s.arg(info.absolutePath()));
                QFile created(where);
                if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
                    return failed(
                        u"无法创建数据库文件 %1：%2"_s.arg(shown(where), created.errorString()));
                created.close();
                newFile = true;
            }
        }
        const QFileInfo file(where);
        if (!file.isWritable())
            return failed(u"数据库文件是只读的，无法保存数据：%1"_s.arg(shown(where)));
        if (!QFileInfo(file.absolutePath()).isWritable())
            return failed(u"数据库文件所在的文件夹不可写，无法保存数据：%1"_s.arg(
                QDir::toNativeSeparators(file.absolutePath())));
        // The account set holds the shop's figures and the employees' password hashes.
        if (samePath(where, defaultFile())) {
            QFile::setPermissions(where, ownerOnly);
            // What copies killed midway left behind, when no other program is copying there.
            for (const QString &folder : {info.absolutePath(), ProgramFolder::file(u"backup"_s)}) {
                const FolderLock lock(folder);
                removeStaleCopies(folder, lock);
            }
        }
    }
    if (!db.open(where, password, newFile)) {
        if (newFile)
            removeDatabaseFile(where);
        return failed(u"无法打开数据库 %1：%2"_s.arg(shown(where), db.lastError()));
    }
    try {
        if (!db.tableExists(u"bm_yg"_s)) {
            // An SQLite file that holds other tables belongs to something else: leave it be.
            if (!isServer(where) &&
                db.scalar(u"select count(*) from sqlite_master where type='table'"_s).toInt() > 0)
                throw DbError(u"文件中有其它数据表，却没有帐套数据表 bm_yg"_s);
            create(db);
        } else {
            upgrade(db);
        }
    } catch (const DbError &e) {
        if (e.message().startsWith(u"帐套升级失败"_s)) {
            db.close();
            return failed(e.message() + u"\n"_s + shown(where));
        }
        qCWarning(lcDb) << "account set not created in" << shown(where) << ":" << e.message();
        db.close();
        if (newFile)
            removeDatabaseFile(where);
        return failed(u"无法建立帐套 %1：%2"_s.arg(shown(where), e.message()));
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "account set not created in" << shown(where) << ":" << e.what();
        db.close();
        if (newFile)
            removeDatabaseFile(where);
        return failed(u"无法建立帐套 %1：%2"_s.arg(shown(where), QString::fromLocal8Bit(e.what())));
    }
    // The templates the print formats name, and the folders of the program folder.
    installDefaultFiles();
    return true;
}

void installDefaultFiles() {
    const QDir home(ProgramFolder::path());
    for (const QString &folder : {u"data"_s, u"backup"_s, u"PrintFormat"_s})
        home.mkpath(folder);
    const QString prefix = u":/PrintFormat"_s;
    QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(prefix.size() + 1);
        const QString dest = home.filePath(u"PrintFormat/"_s + relative);
        if (QFileInfo::exists(dest))
            continue;
        home.mkpath(QFileInfo(dest).absolutePath());
        if (QFile::copy(source, dest)) {
            QFile::setPermissions(
                dest, QFile::permissions(dest) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        }
    }
}

}  // namespace qimora::AccountSet
