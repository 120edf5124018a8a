/*
 * Generates a shop's account set from word lists and one seeded random generator, keeps the result
 * for reuse and gives a benchmark its own copy to work on. A BenchShop opens a new database on
 * SQLite or PostgreSQL; its sized constructor then fetches a cached shop, built under a temporary
 * name and renamed once complete, and copies that in. The scale argument has to be parsed before a
 * shop is sized, so runBenchmarks reads it first. Open shops register themselves in a shared list,
 * through which runBenchmarks closes them before it returns.
 */
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/ProgramFolder.h"
#include "core/ShortSpelling.h"
#include "data/AccountSet.h"
#include "data/BatchInsert.h"
#include "data/ReportSums.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace qimora::bench {

namespace {

// Editing these lists changes the generated rows, so generatorVersion has to go up with them, or a
// cached shop with the old rows is used again. products and specs also name the categories and
// need at least ten entries each.
const QStringList brands{u"康师傅"_s, u"统一"_s,     u"农夫山泉"_s, u"蒙牛"_s,
                         u"伊利"_s,   u"可口可乐"_s, u"百事"_s,     u"旺旺"_s,
                         u"达利园"_s, u"立白"_s,     u"舒肤佳"_s,   u"雕牌"_s,
                         u"海天"_s,   u"金龙鱼"_s,   u"三只松鼠"_s, u"洽洽"_s};
const QStringList products{u"红烧牛肉面"_s, u"矿泉水"_s, u"纯牛奶"_s, u"酸奶"_s,   u"绿茶"_s,
                           u"雪饼"_s,       u"洗衣粉"_s, u"香皂"_s,   u"酱油"_s,   u"食用油"_s,
                           u"瓜子"_s,       u"面包"_s,   u"饼干"_s,   u"火腿肠"_s, u"方便面"_s,
                           u"洗洁精"_s,     u"牙膏"_s,   u"毛巾"_s,   u"训练本"_s, u"铅笔"_s};
const QStringList specs{u"120g"_s, u"500ml"_s, u"1L"_s,     u"250g"_s, u"5kg"_s,
                        u"10包"_s, u"大号"_s,  u"家庭装"_s, u"礼盒"_s, u"袋装"_s};
const QStringList units{u"袋"_s, u"瓶"_s, u"盒"_s, u"箱"_s, u"个"_s, u"包"_s};
const QStringList makers{u"天津顶益食品有限公司"_s, u"杭州娃哈哈集团"_s, u"内蒙古伊利实业"_s,
                         u"广州立白企业集团"_s, u"佛山海天调味食品"_s};
const QStringList surnames{u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"赵"_s,
                           u"黄"_s, u"周"_s, u"吴"_s, u"徐"_s, u"孙"_s, u"胡"_s, u"朱"_s};
const QStringList given{u"晓明"_s, u"伟"_s, u"芳"_s, u"娜"_s, u"秀英"_s, u"敏"_s, u"静"_s,
                        u"丽"_s,   u"强"_s, u"磊"_s, u"军"_s, u"洋"_s,   u"勇"_s, u"艳"_s,
                        u"杰"_s,   u"娟"_s, u"涛"_s, u"明"_s, u"超"_s,   u"训"_s};

// Rounds to two decimals, halves away from zero: 12.346 becomes 12.35.
double money(double v) {
    return std::round(v * 100.0) / 100.0;
}

// What the document lines repeat of an article, kept in memory so that they need no read back from
// bm_sp.
struct Article {
    QString code, name, barCode, unit, maker;
    double cost = 0, price = 0;
};

}  // namespace

// Treats i as a mixed-radix number: the brand changes fastest, then the product, then the size. 16
// * 20 * 10 = 3200 combinations exist, after which a series number keeps names distinct. i = 17
// gives brand 1, product 1, size 0, "统一矿泉水 120g"; i = 3200 starts again as "康师傅红烧牛肉面 120g 1号".
QString articleName(int i) {
    const int b = i % int(brands.size());
    const int p = (i / int(brands.size())) % int(products.size());
    const int s = (i / int(brands.size() * products.size())) % int(specs.size());
    QString name = brands[b] + products[p] + u' ' + specs[s];
    const int series = i / int(brands.size() * products.size() * specs.size());
    if (series > 0)
        name += u" %1号"_s.arg(series);
    return name;
}

QStringList articleNames(int count) {
    QStringList out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i)
        out << articleName(i);
    return out;
}

// The surname changes fastest, then the given name. The 14 * 20 = 280 pairs are used up at i =
// 280, which becomes "王晓明1"; below that no number is added.
QString customerName(int i) {
    return surnames[i % surnames.size()] + given[(i / surnames.size()) % given.size()] +
           (i >= surnames.size() * given.size()
                ? QString::number(i / (surnames.size() * given.size()))
                : QString());
}

// Customers, suppliers, lines per document and days keep the defaults of BenchShopSize.
void createBenchShop(Database &db, int articles, int storedLines) {
    BenchShopSize size;
    size.articles = articles;
    size.storedLines = storedLines;
    createBenchShop(db, size);
}

void createBenchShop(Database &db, const BenchShopSize &size) {
    // Every random value comes from this one generator, so the order of the draws is part of the
    // result: an added or moved draw changes all rows generated after it and calls for a new
    // generatorVersion.
    std::mt19937 rng(20240101);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    // Gives 0 to n - 1. n has to be at least 1, since the distribution requires a lower bound no
    // greater than the upper one.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    // A large cache keeps the one big transaction from spilling pages into the WAL over and over.
    if (!db.dialect().isPostgres())
        db.exec(u"PRAGMA cache_size=-524288"_s);
    Transaction tx(db);
    // Indexes are built once at the end, not kept up row by row.
    const QStringList bulkTables{u"bm_sp"_s,  u"bm_kh"_s,  u"rkd_zb"_s,
                                 u"rkd_mx"_s, u"xsd_zb"_s, u"xsd_mx"_s};
    for (const QString &t : bulkTables) {
        // There is no IF EXISTS here: the account set has to be fresh, with the indexes of its
        // schema still in place.
        for (const QString &c : Schema::table(t)->indexed)
            db.exec(u"DROP INDEX "_s + Schema::indexName(*Schema::table(t), c));
    }
    {
        // Ten top categories with ten children each; a child's code is its parent's code plus two
        // digits. "0203" is the third child of "02", named "矿泉水1L".
        BatchInsert cats(db, u"bm_splb"_s, {u"BM"_s, u"MC"_s});
        for (int top = 1; top <= 10; ++top) {
            const QString code = u"%1"_s.arg(top, 2, 10, QLatin1Char('0'));
            cats.add({code, products[top - 1]});
            for (int sub = 1; sub <= 10; ++sub)
                cats.add({QString(code + u"%1"_s.arg(sub, 2, 10, QLatin1Char('0'))),
                          QString(products[top - 1] + specs[sub - 1])});
        }
    }

    QList<Article> goods;
    goods.reserve(size.articles);
    {
        BatchInsert sp(db, u"bm_sp"_s,
                       {u"BM"_s, u"MC"_s, u"TXM"_s, u"XH"_s, u"DW"_s, u"SCCJ"_s, u"KCSL"_s,
                        u"CBJJ"_s, u"KCJE"_s, u"JJ"_s, u"LSJ"_s, u"SJ1"_s, u"SJ2"_s, u"SJ3"_s,
                        u"SJ4"_s, u"SJ5"_s, u"JP"_s, u"LB"_s});
        // Counting starts at 1, so the first code is SP000001. Six digits are a minimum width:
        // article 1000000 becomes SP1000000 and is not cut.
        for (int i = 1; i <= size.articles; ++i) {
            Article a;
            a.code = u"SP%1"_s.arg(i, 6, 10, QLatin1Char('0'));
            a.name = articleName(i);
            // Makes 13 characters: i = 1 gives "6900000007919". 7919 shares no factor with the
            // modulus, so codes repeat only after 100000000000 articles. The product is computed
            // in 64 bits because an int would overflow from about i = 271000.
            a.barCode = u"69%1"_s.arg(qint64(i) * 7919 % 100000000000LL, 11, 10, QLatin1Char('0'));
            a.unit = units[i % units.size()];
            a.maker = makers[i % makers.size()];
            a.cost = money(uniform(0.5, 200.0));
            // The selling price is 1.3 times the cost, and the five further prices are fractions
            // of it. A cost of 10.00 gives 13.00, then 12.74 down to 11.05, so even the lowest
            // stays above cost.
            a.price = money(a.cost * 1.3);
            const double qty = double(pick(500));
            // Articles go only into second-level categories and cycle through all 100 of them: i =
            // 1 gives "0201", i = 10 gives "0102".
            const QString category = u"%1%2"_s.arg(1 + i % 10, 2, 10, QLatin1Char('0'))
                                         .arg(1 + (i / 10) % 10, 2, 10, QLatin1Char('0'));
            // Values follow the column list above by position. The cost is stored twice, as CBJJ
            // and as JJ, and the stock value is the rounded product of quantity and cost.
            sp.add({a.code, a.name, a.barCode, specs[i % specs.size()], a.unit, a.maker, qty,
                    a.cost, money(qty * a.cost), a.cost, a.price, money(a.price * 0.98),
                    money(a.price * 0.95), money(a.price * 0.9), money(a.price * 0.88),
                    money(a.price * 0.85), ShortSpelling(a.name), category});
            goods.append(a);
        }
    }
    QStringList customerCodes, customerNames;
    {
        const QStringList levels{u"原价"_s, u"售价一"_s, u"售价二"_s, u"售价三"_s};
        BatchInsert kh(db, u"bm_kh"_s,
                       {u"BM"_s, u"MC"_s, u"DH"_s, u"SR"_s, u"JP"_s, u"JG"_s, u"ZK"_s, u"ZJF"_s,
                        u"SYJF"_s, u"LJXF"_s, u"ZHYE"_s, u"ZHQK"_s});
        for (int i = 1; i <= size.customers; ++i) {
            const QString code = u"KH%1"_s.arg(i, 6, 10, QLatin1Char('0'));
            const QString name = customerName(i);
            const double points = double(pick(5000));
            // The day of birth stays within 1 to 28, so the date is valid in every month. Each
            // fifth customer gets the 0.95 discount, the others 1.0.
            kh.add({code, name, u"139%1"_s.arg(i, 8, 10, QLatin1Char('0')),
                    QDate(1960 + i % 45, 1 + i % 12, 1 + i % 28), ShortSpelling(name),
                    levels[i % levels.size()], i % 5 ? 1.0 : 0.95, points, points,
                    money(points * 1.0), money(uniform(0, 500)), 0.0});
            customerCodes << code;
            customerNames << name;
        }
    }
    QStringList supplierCodes, supplierNames;
    {
        BatchInsert ghs(db, u"bm_ghs"_s,
                        {u"BM"_s, u"MC"_s, u"LXR"_s, u"DH"_s, u"DZ"_s, u"LJJE"_s, u"ZHQK"_s});
        for (int i = 1; i <= size.suppliers; ++i) {
            const QString code = u"GHS%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            const QString name = makers[i % makers.size()] + QString::number(i);
            ghs.add({code, name, customerName(i + 7), u"0571%1"_s.arg(i, 7, 10, QLatin1Char('0')),
                     u"杭州市"_s, 0.0, 0.0});
            supplierCodes << code;
            supplierNames << name;
        }
    }

    // Documents copy article data, so without articles none are made. With stored lines asked for,
    // customers and suppliers must not be empty either, as one is picked for each document.
    if (size.storedLines > 0 && !goods.isEmpty()) {
        const int perDoc = std::max(1, size.linesPerDocument);
        // The division drops a remainder, and at least one document is made: 1005 lines at 10 per
        // document give 100 documents with 1000 lines, while 5 lines give one document with 10.
        const int documents = std::max(1, size.storedLines / perDoc);
        const QDate today = QDate::currentDate();
        BatchInsert rkdZb(db, u"rkd_zb"_s,
                          {u"ID"_s, u"RQ"_s, u"GHSBM"_s, u"GHSMC"_s, u"JBR"_s, u"ZDR"_s, u"ZSL"_s,
                           u"ZJE"_s, u"SF"_s, u"QK"_s, u"HK"_s, u"SH"_s});
        BatchInsert rkdMx(db, u"rkd_mx"_s,
                          {u"ID"_s, u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"DW"_s, u"SCCJ"_s, u"SL"_s,
                           u"DJ"_s, u"JE"_s});
        BatchInsert xsdZb(
            db, u"xsd_zb"_s,
            {u"ID"_s, u"RQ"_s, u"KHBM"_s, u"KHMC"_s, u"JBR"_s, u"ZDR"_s, u"ZSL"_s, u"ZJE"_s,
             u"SK"_s, u"ZL"_s, u"SS"_s, u"QK"_s, u"HK"_s, u"ZML"_s, u"JF"_s, u"SH"_s});
        BatchInsert xsdMx(db, u"xsd_mx"_s,
                          {u"ID"_s, u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"DW"_s, u"SCCJ"_s, u"ZQDJ"_s,
                           u"SL"_s, u"ZK"_s, u"DJ"_s, u"JE"_s, u"JJ"_s, u"ML"_s});
        const QString clerk = u"系统管理员"_s;
        for (int d = 0; d < documents; ++d) {
            // Even numbers are purchases and odd ones sales, so d / 2 counts the documents within
            // each kind.
            const bool sale = d % 2 == 1;
            const int days = std::max(1, size.days);
            // The minus binds before the remainder, which gives 0 down to -(days - 1). With 365
            // days, d = 7 falls three days back with sequence 1, and d = 730 is today again with
            // sequence 2. Day and sequence together keep an id unique within its table; a purchase
            // and a sale may share one.
            const QDate day = today.addDays(-(d / 2) % days);
            const int sequence = 1 + (d / 2) / days;
            const QString id = day.toString(u"yyyyMMdd"_s) + u"000"_s +
                               u"%1"_s.arg(sequence, 5, 10, QLatin1Char('0'));
            double totalQty = 0, total = 0, margin = 0;
            for (int l = 0; l < perDoc; ++l) {
                const Article &a = goods[pick(int(goods.size()))];
                const double qty = double(1 + pick(sale ? 5 : 50));
                if (sale) {
                    // Each line is rounded before it is added, so the header total equals the sum
                    // of the stored lines. Three pieces at 13.00 with a cost of 10.00 give an
                    // amount of 39.00 and a margin of 9.00.
                    const double amount = money(qty * a.price);
                    const double lineMargin = money(amount - qty * a.cost);
                    xsdMx.add({id, a.code, a.name, a.barCode, a.unit, a.maker, a.price, qty, 1.0,
                               a.price, amount, a.cost, lineMargin});
                    total += amount;
                    margin += lineMargin;
                } else {
                    const double amount = money(qty * a.cost);
                    rkdMx.add(
                        {id, a.code, a.name, a.barCode, a.unit, a.maker, qty, a.cost, amount});
                    total += amount;
                }
                totalQty += qty;
            }
            // Adding doubles leaves tiny errors even when each term has two decimals, so the sum
            // is rounded once more.
            total = money(total);
            if (sale) {
                const int c = pick(int(customerCodes.size()));
                // Every seventh sale leaves half its total owed: of 39.00, 19.50 is paid and 19.50
                // owed. Paid is derived from owed, so the two add up to the total again after
                // rounding.
                const double owed = d % 7 == 0 ? money(total * 0.5) : 0.0;
                const double paid = money(total - owed);
                xsdZb.add({id, day, customerCodes[c], customerNames[c], clerk, clerk, totalQty,
                           total, paid, 0.0, paid, owed, 0.0, money(margin), std::floor(total),
                           u"T"_s});
            } else {
                const int s = pick(int(supplierCodes.size()));
                // Every fifth purchase is owed in full and the others are paid in full.
                const double owed = d % 5 == 0 ? total : 0.0;
                rkdZb.add({id, day, supplierCodes[s], supplierNames[s], clerk, clerk, totalQty,
                           total, money(total - owed), owed, 0.0, u"T"_s});
            }
        }
    }
    // The BatchInsert objects have gone out of scope by now, and the indexes return inside the
    // same transaction, so no commit holds the rows without them.
    for (const QString &t : bulkTables) {
        for (const QString &sql : Schema::createIndexSql(*Schema::table(t)))
            db.exec(sql);
    }
    // The documents were written without their approvals: the reports' kept sums are made.
    ReportSums::rebuild(db);
    tx.commit();
    // A negative cache_size counts KiB, so this returns the connection from 512 MiB to SQLite's
    // usual 2000 KiB.
    if (!db.dialect().isPostgres())
        db.exec(u"PRAGMA cache_size=-2000"_s);
}

namespace {
// Bump when createBenchShop makes different rows.
constexpr int generatorVersion = 1;

// A BenchShop constructor calls this first, so the vector is complete before a static shop is.
// Statics are destroyed in reverse order, so the vector still exists when that shop's destructor
// removes its entry.
std::vector<BenchShop *> &openShops() {
    static std::vector<BenchShop *> shops;
    return shops;
}

int &scaleArgument() {
    static int scale = 0;  // 0: not given on the command line
    return scale;
}

// The day's name of a generated shop: the day, the size and a key of the schema and the
// generator (an account set of another schema is another shop).
QString cacheName(const BenchShopSize &size) {
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(Schema::createStatements(Dialect(Engine::SQLite)).join(u';').toUtf8());
    // Every field of BenchShopSize has to appear here; a field left out would let two different
    // sizes share one cached shop. masterListShop() at scale 1 adds
    // "1/100000/1000/100000/200/10/365".
    key.addData(u"%1/%2/%3/%4/%5/%6/%7"_s.arg(generatorVersion)
                    .arg(size.articles)
                    .arg(size.storedLines)
                    .arg(size.customers)
                    .arg(size.suppliers)
                    .arg(size.linesPerDocument)
                    .arg(size.days)
                    .toUtf8());
    return QDate::currentDate().toString(u"yyyyMMdd"_s) + u'_' +
           QString::fromLatin1(key.result().toHex().left(16));
}

QString cacheFolder() {
    const QString chosen = qEnvironmentVariable("QIMORA_BENCH_CACHE");
    const QDir folder(chosen.isEmpty() ? QDir::temp().filePath(u"qimora-bench"_s) : chosen);
    folder.mkpath(u"."_s);
    return folder.absolutePath();
}

// A shop is kept for a week: one made on an earlier day is used again (its documents end on the
// day it was made), so a run after midnight does not build another shop of gigabytes.
constexpr int keptDays = 7;

// Whether a kept shop of that name (day_key) was made keptDays or more ago, or on no day that
// has come yet.
bool isStale(const QString &name) {
    // A shop made on the 1st is used up to the 7th, at age 6, and is stale on the 8th. A name
    // without a leading date gets age -1 and counts as stale too, so the cache folder should hold
    // no other .db files.
    const QDate made = QDate::fromString(name.left(8), u"yyyyMMdd"_s);
    const qint64 age = made.isValid() ? made.daysTo(QDate::currentDate()) : -1;
    return age < 0 || age >= keptDays;
}

// The newest of the kept shops of the key of `name` that is not stale; empty if none.
QString recentCopy(const QStringList &names, const QString &name) {
    QString best;
    for (const QString &n : names) {
        // Names with the same key differ only in their first eight characters, and yyyyMMdd sorts
        // as text in date order, so the greatest name is the newest.
        if (n.size() == name.size() && n.mid(8) == name.mid(8) && !isStale(n) && n > best)
            best = n;
    }
    return best;
}

QString cachedShopFile(const BenchShopSize &size) {
    const QDir folder(cacheFolder());
    const QString name = cacheName(size);
    const QString path = folder.filePath(name + u".db"_s);
    QStringList made;
    // Half-built files end in ".part" and a process id, so this filter leaves them out.
    for (const QString &f : folder.entryList({u"*.db"_s}, QDir::Files))
        made << f.chopped(3);
    if (const QString recent = recentCopy(made, name); !recent.isEmpty())
        return folder.filePath(recent + u".db"_s);
    for (const QString &old : made) {
        if (isStale(old))
            QFile::remove(folder.filePath(old + u".db"_s));
    }
    // The process id keeps parallel runs from writing into one file, and the final name appears
    // only once the shop is complete.
    const QString building =
        path + u".part"_s + QString::number(QCoreApplication::applicationPid());
    {
        Database db;
        if (!db.open(building, {}, true))
            qFatal("cannot create %s: %s", qPrintable(building), qPrintable(db.lastError()));
        AccountSet::create(db);
        createBenchShop(db, size);
        db.close();
    }
    // This has to follow the close: while the database is open, the WAL can hold committed pages
    // that the main file lacks.
    QFile::remove(building + u"-wal"_s);
    QFile::remove(building + u"-shm"_s);
    // QFile::rename does not overwrite an existing file, so the first finished run wins and the
    // others use its file.
    if (!QFile::rename(building, path))
        QFile::remove(building);  // another run made it meanwhile
    return path;
}

// The prefix goes into a LIKE pattern, where a bare underscore matches any character; callers have
// to escape it.
QStringList schemaNames(Database &db, const QString &prefix) {
    QStringList out;
    QSqlQuery q = db.query(u"select nspname from pg_namespace where nspname like ?"_s,
                           {QString(prefix + u"%"_s)});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The schema on the server that holds the day's generated shop of this size, made when missing
// (one run at a time: the others wait on the advisory lock).
QString cachedShopSchema(const QString &server, const BenchShopSize &size) {
    const QString schema = u"bc_"_s + cacheName(size);
    Database admin;
    if (!admin.open(server))
        qFatal("cannot reach the PostgreSQL server: %s", qPrintable(admin.lastError()));
    // The lock belongs to this connection, so the unlock has to go through admin as well; the
    // server also frees it when the connection ends. The schemas are listed only after the lock is
    // held, so a run that waited finds the shop made meanwhile.
    admin.query(u"select pg_advisory_lock(20240101)"_s);
    QStringList made;
    for (const QString &s : schemaNames(admin, u"bc\\_"_s))
        made << s.mid(3);
    if (const QString recent = recentCopy(made, schema.mid(3)); !recent.isEmpty()) {
        admin.query(u"select pg_advisory_unlock(20240101)"_s);
        return u"bc_"_s + recent;
    }
    {
        // Names from the server are quoted, while the ones made here consist of lower-case
        // letters, digits and underscores and need no quotes.
        for (const QString &old : made) {
            if (isStale(old))
                admin.exec(u"DROP SCHEMA \"bc_"_s + old + u"\" CASCADE"_s);
        }
        const QString building = schema + u"_part"_s;
        // Clears what an interrupted run left. Such a "_part" schema is never taken for a finished
        // shop, because recentCopy compares the whole rest of the name.
        admin.exec(u"DROP SCHEMA IF EXISTS "_s + building + u" CASCADE"_s);
        admin.exec(u"CREATE SCHEMA "_s + building);
        {
            QUrl url(server);
            QUrlQuery q(url);
            // The schema travels as a query item of the URL; one already present is removed so
            // that it appears only once.
            q.removeAllQueryItems(u"schema"_s);
            q.addQueryItem(u"schema"_s, building);
            url.setQuery(q);
            Database db;
            if (!db.open(url.toString()))
                qFatal("cannot open %s: %s", qPrintable(building), qPrintable(db.lastError()));
            AccountSet::create(db);
            createBenchShop(db, size);
        }
        admin.exec(u"ALTER SCHEMA "_s + building + u" RENAME TO "_s + schema);
    }
    admin.query(u"select pg_advisory_unlock(20240101)"_s);
    return schema;
}

// The rows of the cached shop into the account set of db (same schema): every table copied on
// the server, the bulk tables' indexes built once after their rows.
void copyShop(Database &db, const QString &from) {
    Transaction tx(db);
    for (const TableDef &t : Schema::tables()) {
        const QString table = t.name.toLower();
        if (!db.tableExists(table))
            continue;
        for (const QString &c : t.indexed)
            db.exec(u"DROP INDEX IF EXISTS "_s + Schema::indexName(t, c));
        // AccountSet::create may have put rows into the table, and these would otherwise stand
        // beside the copied ones. The SELECT * below matches columns by position, so both schemas
        // need the same column order.
        db.exec(u"DELETE FROM "_s + table);
        db.exec(u"INSERT INTO %1 SELECT * FROM %2.%1"_s.arg(table, from));
        for (const QString &sql : Schema::createIndexSql(t))
            db.exec(sql);
    }
    tx.commit();
    // Refreshes the planner's statistics, which a bulk copy does not do by itself.
    for (const TableDef &t : Schema::tables()) {
        if (t.indexed.size() || t.name.endsWith(u"_mx"_s))
            db.exec(u"ANALYZE "_s + t.name.toLower());
    }
}
}  // namespace

// An environment value that is no number, or is below 1, counts as not given, whereas a bad
// --scale stops the program.
int benchScale() {
    if (scaleArgument() > 0)
        return scaleArgument();
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("QIMORA_BENCH_SCALE", &ok);
    return ok && scale > 0 ? scale : 1;
}

BenchShopSize scaled(BenchShopSize size) {
    const int scale = benchScale();
    // The products have to fit an int: the default 1,000,000 stored lines allow a scale of up to
    // 2147.
    size.articles *= scale;
    size.storedLines *= scale;
    return size;
}

// Delegates without creating an account set, because on SQLite the new database file is thrown
// away: QFile::copy refuses to overwrite, so it is closed and removed before the cached copy takes
// its place. On PostgreSQL the tables are created first and then filled.
BenchShop::BenchShop(const BenchShopSize &size) : BenchShop(false) {
    if (m_schema.isEmpty()) {
        db().close();
        QFile::remove(m_target);
        if (!QFile::copy(cachedShopFile(size), m_target) || !db().open(m_target))
            qFatal("cannot open the benchmark shop: %s", qPrintable(db().lastError()));
        QFile::setPermissions(m_target, QFile::permissions(m_target) | QFileDevice::WriteOwner);
    } else {
        const QString cache = cachedShopSchema(qEnvironmentVariable("QIMORA_BENCH_PG"), size);
        AccountSet::create(db());
        copyShop(db(), cache);
    }
}

BenchShop::BenchShop(bool createAccountSet) {
    openShops().push_back(this);
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    ProgramFolder::set(m_dir.path());
    QDir(m_dir.path()).mkpath(u"data"_s);
    m_session = std::make_unique<Session>();
    const QString server = qEnvironmentVariable("QIMORA_BENCH_PG");
    if (!server.isEmpty()) {
        Database admin;
        if (!admin.open(server))
            qFatal("cannot reach the PostgreSQL server: %s", qPrintable(admin.lastError()));
        // The random part keeps parallel runs apart. The prefix "b_" differs from the cache's
        // "bc_", so the search for stale cached shops does not match a shop in use.
        m_schema = u"b_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
        admin.exec(u"CREATE SCHEMA "_s + m_schema);
        QUrl url(server);
        QUrlQuery q(url);
        q.removeAllQueryItems(u"schema"_s);
        q.addQueryItem(u"schema"_s, m_schema);
        url.setQuery(q);
        m_target = url.toString();
    } else {
        m_target = QDir(m_dir.path()).filePath(u"data/data.db"_s);
    }
    if (!db().open(m_target, {}, true))
        qFatal("cannot open the benchmark database: %s", qPrintable(db().lastError()));
    if (createAccountSet)
        AccountSet::create(db());
    m_session->signIn(u"000"_s, u"系统管理员"_s, u"sa"_s);
}

BenchShop::~BenchShop() {
    close();
    std::erase(openShops(), this);
}

// May be called twice, as the destructor calls it again: the second call finds no session and no
// schema. After it db() must not be used, since the session is gone. DbError is caught because an
// exception leaving the destructor would end the program.
void BenchShop::close() {
    m_session.reset();
    if (m_schema.isEmpty())
        return;
    Database admin;
    if (admin.open(qEnvironmentVariable("QIMORA_BENCH_PG"))) {
        try {
            admin.exec(u"DROP SCHEMA "_s + m_schema + u" CASCADE"_s);
        } catch (const DbError &e) {
            fprintf(stderr, "schema %s not dropped: %s\n", qPrintable(m_schema),
                    qPrintable(e.message()));
        }
    }
    m_schema.clear();
}

int readEveryValue(QSqlQuery &query) {
    const int fields = query.record().count();
    int rows = 0;
    while (query.next()) {
        // DoNotOptimize keeps the compiler from dropping reads whose values are not used.
        for (int i = 0; i < fields; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

int runBenchmarks(int argc, char **argv) {
    // --scale=N is ours; the rest is Google Benchmark's.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(u"--scale="_s))
            continue;
        bool ok = false;
        const int scale = arg.mid(8).toInt(&ok);
        if (!ok || scale <= 0) {
            fprintf(stderr, "--scale takes a whole number from 1 up: %s\n", argv[i]);
            return 1;
        }
        scaleArgument() = scale;
        // Moves the later arguments down one place and steps i back so that the moved one is
        // examined too. Google Benchmark would otherwise report --scale as unknown. When it is
        // given twice, the last one counts.
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("bench_scale", std::to_string(benchScale()));
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // close() leaves the list itself unchanged, so the loop stays valid; only the destructor
    // removes an entry.
    for (BenchShop *shop : openShops())
        shop->close();
    benchmark::Shutdown();
    return 0;
}

int windowBenchmarkMain(int argc, char **argv) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

}  // namespace qimora::bench
