#include "core/DocumentKinds.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Session.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/OpenDocuments.h"
#include "documents/settlements/SettlementApproval.h"
#include "maintenance/Backup.h"
#include "settlements/SettlementFixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// Several tills on one account set at once, and a till killed in the middle of its work. The
// tills are this test program run again as child processes ("--till", "--receipts"), each with
// its own connection, working through the widget-free document classes.
namespace {

const DocumentKind &xsd() {
    return DocumentKinds::get(u"xsd"_s);
}
const DocumentKind &rkd() {
    return DocumentKinds::get(u"rkd"_s);
}

constexpr int articleCount = 6;
constexpr double startQty = 1000;
constexpr double startValue = 2500;
constexpr double cost = 2.5;

QString article(int i) {
    return u"S%1"_s.arg(i);
}

// --- the child processes -----------------------------------------------------------------------

// Opens the account set as the administrator in the program folder of the parent's shop.
bool openAsTill(Session &session, const QString &target, const QString &folder) {
    ProgramFolder::set(folder);
    session.signIn(u"000"_s, u"系统管理员"_s, u"sa"_s);
    if (!session.db().open(target)) {
        std::printf("fail open %s\n", qPrintable(session.db().lastError()));
        return false;
    }
    return true;
}

// A receipt settling half of what a customer's first open sales leave open; cancelled again now
// and then. A receipt another till got in before is refused (it lists again): that is no failure.
int settleSomeSales(Database &db, QRandomGenerator &random) {
    const DocumentKind &skd = DocumentKinds::get(u"skd"_s);
    const QString customer = u"K%1"_s.arg(random.bounded(3));
    QList<QVariantMap> lines = OpenDocuments::list(db, skd, customer).mid(0, 4);
    if (lines.isEmpty())
        return 0;
    for (QVariantMap &l : lines)
        l.insert(u"BCSK"_s, std::round(l.value(u"QK"_s).toDouble() * 50) / 100);
    DocumentStore receipts(db, skd);
    receipts.save({{u"ID"_s, DocumentNumber::make(db, skd)},
                   {u"KHBM"_s, customer},
                   {u"KHMC"_s, u"顾客"_s},
                   {u"SS"_s, OpenDocuments::settledTotal(lines)},
                   {u"CS"_s, 0.0}},
                  lines, true);
    const QString id = receipts.savedNumber();
    SettlementApproval settling(db, skd);
    SettlementApproval::Result r = settling.approve(id);
    if (r.ok() && random.bounded(2) == 0)
        r = settling.unapprove(id);
    if (r.status == SettlementApproval::Result::Failed ||
        r.status == SettlementApproval::Result::StateChanged) {
        std::printf("fail settle %s %s\n", qPrintable(id), qPrintable(r.message + r.error));
        return 1;
    }
    return 0;
}

// A till for `seconds`: saves new sales of random articles for random customers, approves each,
// cancels some approvals and approves some again; now and then settles some open sales with a
// receipt (and cancels it), and cancels one of its older sales, saves it again from the copy it
// was saved from, as a window left open would (its open amount as it was then), and maybe
// approves it again. Prints "doc <number> <T|F>" for every document it saved, "mark <number>
// <T|F>" when an older one changed its mark (the last line of a number is its final mark) and
// "fail <reason>" for anything that did not work.
int runTill(const QString &target, const QString &folder, int seconds, quint32 seed) {
    Session session;
    if (!openAsTill(session, target, folder))
        return 1;
    Database &db = session.db();
    QRandomGenerator random(seed);
    DocumentStore store(db, xsd());
    ApprovalRunner runner(db, xsd());
    QList<std::pair<QVariantMap, QList<QVariantMap>>> copies;  // as saved, by this till
    int failures = 0;
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        QString id;
        try {
            id = DocumentNumber::make(db, xsd());
            QList<QVariantMap> lines;
            double total = 0;
            for (int l = 0; l < 3; ++l) {
                const double qty = random.bounded(1, 4);
                lines << QVariantMap{{u"SPBM"_s, article(random.bounded(articleCount))},
                                     {u"SL"_s, qty},
                                     {u"JJ"_s, cost},
                                     {u"DJ"_s, 4.0},
                                     {u"JE"_s, qty * 4}};
                total += qty * 4;
            }
            QVariantMap header{{u"ID"_s, id},          {u"KHBM"_s, u"K%1"_s.arg(random.bounded(3))},
                               {u"KHMC"_s, u"顾客"_s}, {u"ZJE"_s, total},
                               {u"SS"_s, total / 2},   {u"QK"_s, total / 2},
                               {u"HK"_s, 0.0},         {u"JF"_s, 1}};
            store.save(header, lines, true);
            id = store.savedNumber();
            header.insert(u"ID"_s, id);
            copies.append({header, lines});
        } catch (const DbError &e) {
            std::printf("fail save %s\n", qPrintable(e.message()));
            ++failures;
            continue;
        }
        bool approved = false;
        const int rounds = random.bounded(1, 4);  // approve; maybe cancel; maybe approve again
        for (int r = 0; r < rounds; ++r) {
            const ApprovalRunner::Result result =
                approved ? runner.unapprove(id) : runner.approve(id);
            if (!result.ok()) {
                std::printf("fail %s %s %s\n", approved ? "unapprove" : "approve", qPrintable(id),
                            qPrintable(result.error));
                ++failures;
                break;
            }
            approved = !approved;
        }
        std::printf("doc %s %s\n", qPrintable(id), approved ? "T" : "F");
        try {
            if (random.bounded(3) == 0)
                failures += settleSomeSales(db, random);
            if (random.bounded(3) == 0) {
                // An older sale: its approval cancelled (a receipt may have settled part of
                // it), saved again from the old copy, maybe approved again.
                const auto &[header, lines] = copies.at(random.bounded(int(copies.size())));
                const QString older = header.value(u"ID"_s).toString();
                bool mark = store.isApproved(older);
                if (mark) {
                    const ApprovalRunner::Result r = runner.unapprove(older);
                    if (!r.ok())
                        throw DbError(u"unapprove "_s + older + u" "_s + r.error);
                    mark = false;
                }
                store.save(header, lines);
                if (random.bounded(2) == 0) {
                    const ApprovalRunner::Result r = runner.approve(older);
                    if (!r.ok())
                        throw DbError(u"approve "_s + older + u" "_s + r.error);
                    mark = true;
                }
                std::printf("mark %s %s\n", qPrintable(older), mark ? "T" : "F");
            }
        } catch (const DbError &e) {
            std::printf("fail %s\n", qPrintable(e.message()));
            ++failures;
        }
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

// Approves and cancels the stored receipts over and over until it is killed. Prints "ready"
// once it works.
int runReceipts(const QString &target, const QString &folder, quint32 seed) {
    Session session;
    if (!openAsTill(session, target, folder))
        return 1;
    Database &db = session.db();
    QStringList ids;
    QSqlQuery q = db.query(u"select id from rkd_zb order by id"_s);
    while (q.next())
        ids << q.value(0).toString();
    q.finish();
    std::printf("ready\n");
    std::fflush(stdout);
    QRandomGenerator random(seed);
    ApprovalRunner runner(db, rkd());
    DocumentStore store(db, rkd());
    for (;;) {
        if (random.bounded(4) == 0) {
            // Now and then a new receipt of ten lines.
            QList<QVariantMap> lines;
            for (int l = 0; l < 10; ++l)
                lines << QVariantMap{
                    {u"SPBM"_s, u"A%1"_s.arg(random.bounded(200), 3, 10, QChar(u'0'))},
                    {u"SL"_s, 2},
                    {u"DJ"_s, 3.0},
                    {u"JE"_s, 6.0}};
            try {
                store.save({{u"ID"_s, DocumentNumber::make(db, rkd())},
                            {u"GHSBM"_s, u"G1"_s},
                            {u"GHSMC"_s, u"供货商"_s},
                            {u"ZJE"_s, 60.0},
                            {u"QK"_s, 60.0}},
                           lines, true);
                ids << store.savedNumber();
            } catch (const DbError &) {
            }
            continue;
        }
        const QString id = ids.at(random.bounded(int(ids.size())));
        if (store.isApproved(id))
            runner.unapprove(id);
        else
            runner.approve(id);
    }
}

// Restores the two given backups in turn until it is killed. Prints "ready" once it works.
int runRestores(const QString &target, const QString &folder, const QString &first,
                const QString &second) {
    Session session;
    if (!openAsTill(session, target, folder))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        QString reason;
        if (!Backup::restore(session.db(), i % 2 ? second : first, target, &reason)) {
            std::printf("fail %s\n", qPrintable(reason));
            std::fflush(stdout);
        }
    }
}

// --- checks --------------------------------------------------------------------------------------

// Articles whose stock is not their start plus (or minus) the lines of the approved documents.
QStringList stockMismatches(Database &db, const DocumentKind &kind, const QString &sign) {
    QStringList out;
    QSqlQuery q = db.query(
        u"select s.bm, s.kcsl, s.kcje, coalesce(x.qty,0), coalesce(x.amount,0), s.cbjj from bm_sp "
        u"s "
        u"left join (select m.spbm, sum(m.sl) as qty, sum("_s +
        (kind.code == u"xsd" ? u"m.jj*m.sl"_s : u"m.je"_s) + u") as amount from "_s +
        kind.lineTable + u" m join "_s + kind.headerTable +
        u" z on z.id=m.id where z.sh='T' group by m.spbm) x on x.spbm=s.bm order by s.bm"_s);
    const double factor = sign == u"-" ? -1 : 1;
    while (q.next()) {
        const double kcsl = q.value(1).toDouble();
        const double kcje = q.value(2).toDouble();
        const double wantQty = startQty + factor * q.value(3).toDouble();
        const double wantValue = startValue + factor * q.value(4).toDouble();
        const double cbjj = q.value(5).toDouble();
        const double wantCost = kcsl != 0 ? std::round(kcje / kcsl * 1e4) / 1e4 : kcje;
        if (qAbs(kcsl - wantQty) > 1e-6 || qAbs(kcje - wantValue) > 1e-6 ||
            qAbs(cbjj - wantCost) > 1e-6)
            out << u"%1: %2/%3, expected %4/%5"_s.arg(q.value(0).toString())
                       .arg(kcsl)
                       .arg(kcje)
                       .arg(wantQty)
                       .arg(wantValue);
    }
    return out;
}

QString selfPath() {
    return QCoreApplication::applicationFilePath();
}

}  // namespace

class tst_Concurrency : public QObject {
    Q_OBJECT

    static void addArticles(Database &db) {
        for (int i = 0; i < articleCount; ++i)
            addArticle(db, article(i), u"商品"_s, cost, startQty, startValue);
    }

private Q_SLOTS:
    // A new document whose number another till stored meanwhile takes the next free number of
    // the same day and operator, inside the save; the other document stays as it was. A number
    // typed by hand cannot be renumbered and is refused without writing anything.
    void aTakenNumberTakesTheNextOne_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("made number") << u"2024030500000007"_s << u"2024030500000009"_s;
        QTest::newRow("typed by hand") << u"X1"_s << QString();
    }
    void aTakenNumberTakesTheNextOne() {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        TestShop shop;
        Database &db = shop.db();
        addArticles(db);
        DocumentStore store(db, xsd());
        const QList<QVariantMap> line{{{u"SPBM"_s, article(0)}, {u"SL"_s, 1}}};
        store.save({{u"ID"_s, number}, {u"BZ"_s, u"先到"_s}}, line, true);
        if (!expected.isEmpty())  // a higher number of the same day and operator is stored too
            store.save({{u"ID"_s, number.left(15) + u"8"_s}}, line, true);
        const int before = db.scalar(u"select count(*) from xsd_zb"_s).toInt();
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(
                DocumentStore::NumberTaken,
                store.save({{u"ID"_s, number}, {u"BZ"_s, u"后到"_s}}, line, true));
            QCOMPARE(db.scalar(u"select count(*) from xsd_zb"_s).toInt(), before);
        } else {
            store.save({{u"ID"_s, number}, {u"BZ"_s, u"后到"_s}}, line, true);
            QCOMPARE(store.savedNumber(), expected);
            QCOMPARE(store.header(expected)->value(u"BZ"_s).toString(), u"后到"_s);
            QCOMPARE(store.lines(expected).size(), 1);
        }
        QCOMPARE(store.header(number)->value(u"BZ"_s).toString(), u"先到"_s);
        QCOMPARE(store.lines(number).size(), 1);
    }

    // Tills saving, approving and cancelling sales of the same articles at once, settling them
    // with receipts and saving them again from old copies: every save and approval succeeds, no
    // number is given twice, stock and customers end as the approved documents say, as if one
    // till had done it all, and every sale's open and settled amounts add up to what it leaves
    // unpaid.
    void tillsSellTheSameArticlesAtOnce() {
        TestShop shop;
        Database &db = shop.db();
        addArticles(db);
        for (int k = 0; k < 3; ++k)
            db.exec(u"insert into bm_kh (bm,mc) values (?,?)"_s, {u"K%1"_s.arg(k), u"顾客"_s});
        const int tills = TestShop::usesPostgres() ? 8 : 4;
        const int seconds = 6;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int t = 0; t < tills; ++t) {
            auto p = std::make_unique<QProcess>();
            p->setStandardOutputFile(shop.file(u"till%1.log"_s.arg(t)));
            p->start(selfPath(), {u"--till"_s, shop.target(), shop.folder(),
                                  QString::number(seconds), QString::number(1000 + t)});
            QVERIFY(p->waitForStarted());
            processes.push_back(std::move(p));
        }
        QHash<QString, QString> marks;  // number -> final SH
        QStringList failures;
        int saved = 0;
        for (int t = 0; t < tills; ++t) {
            QProcess *p = processes[size_t(t)].get();
            QVERIFY(p->waitForFinished(60000));
            QFile log(shop.file(u"till%1.log"_s.arg(t)));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QStringList out =
                QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString &line : out) {
                const QStringList parts = line.split(u' ');
                if (parts.value(0) == u"doc") {
                    ++saved;
                    QVERIFY2(!marks.contains(parts.value(1)), qPrintable(parts.value(1)));
                    marks.insert(parts.value(1), parts.value(2));
                } else if (parts.value(0) == u"mark") {
                    QVERIFY2(marks.contains(parts.value(1)), qPrintable(parts.value(1)));
                    marks.insert(parts.value(1), parts.value(2));
                } else {
                    failures << line;
                }
            }
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 5).join(u'\n')));
        QVERIFY(saved > tills);
        QCOMPARE(db.scalar(u"select count(*) from xsd_zb"_s).toInt(), saved);
        QSqlQuery q = db.query(u"select id, sh from xsd_zb"_s);
        while (q.next())
            QCOMPARE(q.value(1).toString(), marks.value(q.value(0).toString(), u"?"_s));
        q.finish();
        const QStringList stock = stockMismatches(db, xsd(), u"-"_s);
        QVERIFY2(stock.isEmpty(), qPrintable(stock.join(u'\n')));
        // Customers: points, spending and debt of exactly their approved sales.
        QSqlQuery k = db.query(
            u"select k.bm, k.zjf, k.ljxf, k.zhqk, coalesce(x.jf,0), coalesce(x.zje,0), "
            u"coalesce(x.qk,0) from bm_kh k left join (select khbm, sum(jf) as jf, sum(zje) as "
            u"zje, sum(qk) as qk from xsd_zb where sh='T' group by khbm) x on x.khbm=k.bm"_s);
        int customers = 0;
        while (k.next()) {
            ++customers;
            for (int c = 1; c <= 3; ++c)
                QVERIFY2(qAbs(k.value(c).toDouble() - k.value(c + 3).toDouble()) < 1e-6,
                         qPrintable(k.value(0).toString()));
        }
        QCOMPARE(customers, 3 + 1);  // and the new account set's walk-in customer
        k.finish();
        const QStringList open = openAmountMismatches(db);
        QVERIFY2(open.isEmpty(), qPrintable(open.mid(0, 5).join(u'\n')));
        QVERIFY(db.scalar(u"select count(*) from xsd_zb where coalesce(hk,0)<>0"_s).toInt() > 0);
    }

    // The approval unit (its locks included) runs for every kind with an approval, whatever
    // its lines name.
    void approvalUnitRunsForEveryKind_data() {
        QTest::addColumn<QString>("kind");
        for (const char *code : {"xsd", "xtd", "rkd", "thd", "pdd", "skd", "fkd", "czd", "djf"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void approvalUnitRunsForEveryKind() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &k = DocumentKinds::get(kind);
        DocumentStore(db, k).save({{u"ID"_s, u"d1"_s}}, {});
        ApprovalRunner runner(db, k);
        const QList<PostingStatement> touch{{u"update bm_gsxx set xjf=xjf where ?<>''"_s, 1}};
        ApprovalRunner::Result r = runner.approve(u"d1"_s, touch);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(DocumentStore(db, k).approvalMark(u"d1"_s), u"T"_s);
        r = runner.unapprove(u"d1"_s, touch);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(DocumentStore(db, k).approvalMark(u"d1"_s), u"F"_s);
    }

    // Backups taken while a till saves and approves are each a whole, sound account set
    // holding every document the till had finished when the copy began.
    void backupsTakenWhileATillWritesAreSound() {
        if (TestShop::usesPostgres())
            QSKIP("the server's own tools back up a server");
        TestShop shop;
        Database &db = shop.db();
        addArticles(db);
        db.exec(u"insert into bm_kh (bm,mc) values ('K0','顾客'),('K1','顾客'),('K2','顾客')"_s);
        QProcess till;
        till.setStandardOutputFile(QProcess::nullDevice());
        till.start(selfPath(), {u"--till"_s, shop.target(), shop.folder(), u"3"_s, u"7"_s});
        QVERIFY(till.waitForStarted());
        int copies = 0;
        while (till.state() == QProcess::Running || copies == 0) {
            const int before = db.scalar(u"select count(*) from xsd_zb"_s).toInt();
            const QString copy = shop.file(u"backup/%1.bak"_s.arg(copies++));
            QString reason;
            QVERIFY2(Backup::copyDatabase(db, AccountSet::defaultFile(), copy, &reason),
                     qPrintable(reason));
            QVERIFY2(Backup::isAccountSet(copy, &reason), qPrintable(reason));
            Database check;
            QVERIFY(check.open(copy));
            QCOMPARE(check.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            QVERIFY(check.scalar(u"select count(*) from xsd_zb"_s).toInt() >= before);
            const QStringList stock = stockMismatches(check, xsd(), u"-"_s);
            QVERIFY2(stock.isEmpty(), qPrintable(stock.join(u'\n')));
            till.waitForFinished(0);
        }
        QVERIFY(till.state() == QProcess::NotRunning || till.waitForFinished(30000));
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QCOMPARE(till.exitCode(), 0);
        QVERIFY(copies > 1);
    }

    // A restore killed at any moment leaves data.db a whole account set, the old or the new
    // one, never missing or half copied.
    void killedRestoreLeavesAWholeAccountSet() {
        if (TestShop::usesPostgres())
            QSKIP("the server's own tools restore a server");
        TestShop shop;
        Database &db = shop.db();
        const QString dataFile = AccountSet::defaultFile();
        QStringList backups;
        for (const QString &name : {u"一号店"_s, u"二号店"_s}) {
            db.exec(u"update bm_gsxx set GSMC=?"_s, {name});
            backups << shop.file(u"backup/%1.bak"_s.arg(backups.size()));
            QVERIFY(Backup::copyDatabase(db, dataFile, backups.last()));
        }
        db.close();
        QRandomGenerator random(77);
        for (int k = 0; k < 25; ++k) {
            QProcess restorer;
            restorer.start(selfPath(),
                           {u"--restores"_s, dataFile, shop.folder(), backups[0], backups[1]});
            QVERIFY(restorer.waitForStarted());
            QVERIFY(restorer.waitForReadyRead(30000));
            QThread::usleep(random.bounded(1000, 80000));
            restorer.kill();
            QVERIFY(restorer.waitForFinished(30000));
            const QString out = QString::fromUtf8(restorer.readAllStandardOutput());
            QVERIFY2(!out.contains(u"fail"_s), qPrintable(out));
            QString reason;
            QVERIFY2(Backup::isAccountSet(dataFile, &reason),
                     qPrintable(u"kill %1: "_s.arg(k) + reason));
        }
        QString error;
        QVERIFY2(AccountSet::openOrCreate(db, IniFile(), &error), qPrintable(error));
        QVERIFY(QStringList({u"一号店"_s, u"二号店"_s})
                    .contains(db.scalar(u"select GSMC from bm_gsxx"_s).toString()));
    }

    // A till killed at random moments while it approves and cancels receipts of 1,000 lines
    // (and now and then saves a new one):
    // after every kill each article's stock is its start plus the lines of the approved
    // receipts, and the supplier's totals are those of the approved receipts.
    void killedTillLeavesNothingHalfPosted() {
        TestShop shop;
        Database &db = shop.db();
        constexpr int articles = 200;
        for (int i = 0; i < articles; ++i)
            addArticle(db, u"A%1"_s.arg(i, 3, 10, QChar(u'0')), u"商品"_s, cost, startQty,
                       startValue);
        addSupplier(db, u"G1"_s, u"供货商"_s);
        DocumentStore store(db, rkd());
        for (int d = 0; d < 4; ++d) {
            QList<QVariantMap> lines;
            double total = 0;
            for (int l = 0; l < 1000; ++l) {
                const double qty = 1 + (l * 7 + d) % 5;
                lines << QVariantMap{
                    {u"SPBM"_s, u"A%1"_s.arg((l * 13 + d) % articles, 3, 10, QChar(u'0'))},
                    {u"SL"_s, qty},
                    {u"DJ"_s, 3.0},
                    {u"JE"_s, qty * 3}};
                total += qty * 3;
            }
            store.save({{u"ID"_s, u"r%1"_s.arg(d)},
                        {u"GHSBM"_s, u"G1"_s},
                        {u"GHSMC"_s, u"供货商"_s},
                        {u"ZJE"_s, total},
                        {u"QK"_s, total - 100}},
                       lines);
        }
        QRandomGenerator random(4242);
        const int kills = 50;
        for (int k = 0; k < kills; ++k) {
            QProcess till;
            till.start(selfPath(), {u"--receipts"_s, shop.target(), shop.folder(),
                                    QString::number(random.generate())});
            QVERIFY(till.waitForStarted());
            QVERIFY(till.waitForReadyRead(30000));
            QVERIFY(till.readAllStandardOutput().startsWith("ready"));
            // Let it get into its work, then kill it wherever it is.
            QThread::usleep(random.bounded(2000, 60000));
            till.kill();
            QVERIFY(till.waitForFinished(30000));

            const QStringList stock = stockMismatches(db, rkd(), u"+"_s);
            QVERIFY2(stock.isEmpty(),
                     qPrintable(u"kill %1: "_s.arg(k) + stock.mid(0, 3).join(u'\n')));
            QSqlQuery g = db.query(
                u"select g.ljje, g.zhqk, (select coalesce(sum(zje),0) from rkd_zb where sh='T'), "
                u"(select coalesce(sum(qk),0) from rkd_zb where sh='T') from bm_ghs g "
                u"where g.bm='G1'"_s);
            QVERIFY(g.next());
            QCOMPARE(g.value(0).toDouble(), g.value(2).toDouble());
            QCOMPARE(g.value(1).toDouble(), g.value(3).toDouble());
            // A receipt is stored whole or not at all.
            QCOMPARE(db.scalar(u"select count(*) from rkd_zb z where (select count(*) from rkd_mx "
                               u"m where m.id=z.id) not in (10,1000)"_s)
                         .toInt(),
                     0);
        }
        if (!db.dialect().isPostgres())
            QCOMPARE(db.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }
};

// Runs like QIMORA_DUAL_ENGINE_TEST_MAIN, and as a till when called with one of the child
// arguments.
int main(int argc, char *argv[]) {
    if (argc >= 6 && qstrcmp(argv[1], "--till") == 0) {
        QCoreApplication app(argc, argv);
        return runTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toUInt());
    }
    if (argc >= 5 && qstrcmp(argv[1], "--receipts") == 0) {
        QCoreApplication app(argc, argv);
        return runReceipts(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QByteArray(argv[4]).toUInt());
    }
    if (argc >= 6 && qstrcmp(argv[1], "--restores") == 0) {
        QCoreApplication app(argc, argv);
        return runRestores(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if (TestShop::usesPostgres() && qEnvironmentVariableIsEmpty("QIMORA_TEST_PG"))
        return 77;
    QCoreApplication app(argc, argv);
    tst_Concurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Concurrency.moc"
