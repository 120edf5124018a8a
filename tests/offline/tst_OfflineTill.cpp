#include "core/DocumentKinds.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Database.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/LineDocument.h"
#include "documents/framework/TXZSP.h"
#include "documents/framework/Txspx.h"
#include "documents/offline/HandOver.h"
#include "documents/offline/LocalCopy.h"
#include "documents/offline/OfflineTill.h"
#include "documents/offline/Outbox.h"
#include "documents/purchasing/Trkd.h"
#include "documents/sales/Tsysz.h"
#include "documents/sales/Txsd.h"
#include "masterdata/TBM_KH.h"
#include "reports/ReportListWindow.h"
#include "support/ScriptedPrompt.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

const DocumentKind &xsd() {
    return DocumentKinds::get(u"xsd"_s);
}

// A PostgreSQL cluster of the test's own in a temporary folder, reached through a Unix socket
// there, so a test can stop and start it. Run as the postgres user when the test runs as root.
class PgCluster {
public:
    PgCluster() {
        QDir versions(u"/usr/lib/postgresql"_s);
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(found.begin(), found.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (const QString &v : found) {
            if (QFile::exists(versions.filePath(v + u"/bin/initdb"_s)))
                m_bin = versions.filePath(v + u"/bin"_s);
        }
    }
    ~PgCluster() {
        if (m_started)
            stop();
    }
    Q_DISABLE_COPY_MOVE(PgCluster)

    bool hasBinaries() const { return !m_bin.isEmpty(); }

    bool init(QString *error) {
        if (!m_dir.isValid())
            return fail(error, u"no temporary folder"_s);
        if (asRoot() && !run(u"chown"_s, {u"postgres"_s, m_dir.path()}, error))
            return false;
        if (!run(m_bin + u"/initdb"_s,
                 {u"-D"_s, data(), u"-A"_s, u"trust"_s, u"-U"_s, u"qimora"_s, u"-E"_s, u"UTF8"_s},
                 error, true))
            return false;
        return start(error);
    }
    bool start(QString *error = nullptr) {
        m_started = run(
            m_bin + u"/pg_ctl"_s,
            {u"-D"_s, data(), u"-w"_s, u"-l"_s, m_dir.filePath(u"log"_s), u"-o"_s,
             u"-k %1 -c listen_addresses='' -c fsync=off -c max_connections=60"_s.arg(m_dir.path()),
             u"start"_s},
            error, true);
        return m_started;
    }
    bool stop(QString *error = nullptr) {
        m_started = false;
        return run(m_bin + u"/pg_ctl"_s, {u"-D"_s, data(), u"-m"_s, u"fast"_s, u"-w"_s, u"stop"_s},
                   error, true);
    }
    bool createDatabase(const QString &name, const QString &from = {}) {
        Database admin;
        if (!admin.open(url(u"postgres"_s)))
            return false;
        admin.exec(from.isEmpty() ? u"CREATE DATABASE "_s + name
                                  : u"CREATE DATABASE %1 TEMPLATE %2"_s.arg(name, from));
        return true;
    }
    QString url(const QString &database) const {
        return u"postgresql://qimora@/%1?host=%2"_s.arg(database, m_dir.path());
    }
    QString folder() const { return m_dir.path(); }

private:
    static bool asRoot() { return qEnvironmentVariable("USER") == u"root" || ::getuid() == 0; }
    QString data() const { return m_dir.filePath(u"data"_s); }
    static bool fail(QString *error, const QString &why) {
        if (error)
            *error = why;
        return false;
    }
    static bool run(const QString &program, QStringList args, QString *error,
                    bool asPostgres = false) {
        QString command = program;
        if (asPostgres && asRoot()) {
            args.prepend(program);
            args = QStringList{u"-u"_s, u"postgres"_s, u"--"_s} + args;
            command = u"runuser"_s;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(command, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return fail(error, QString::fromLocal8Bit(p.readAll()) + p.errorString());
        return true;
    }

    QString m_bin;
    QTemporaryDir m_dir{QDir::tempPath() + u"/qimora-offline-XXXXXX"_s};
    bool m_started = false;
};

struct SaleLine {
    QString article;
    double quantity;
};
struct Sale {
    QString customer;  // empty: the walk-in customer
    QList<SaleLine> lines;
    double cash;
};

// The sales the tests make, online on one database and offline on another.
QList<Sale> shopDay() {
    return {{{}, {{u"A1"_s, 1}, {u"A2"_s, 2}}, 50},
            {u"K1"_s, {{u"A3"_s, 1.5}, {u"A1"_s, 1}}, 100},
            {{}, {{u"A4"_s, 3}}, 30},
            {u"K1"_s, {{u"A2"_s, 1}, {u"A2"_s, 1}, {u"A5"_s, 4}}, 200}};
}

// Articles A1..A5 (stock 10, cost 3, price 5, A3 at 8), customer K1 with a discount.
void seed(Database &db) {
    for (int i = 1; i <= 5; ++i)
        db.exec(
            u"INSERT INTO bm_sp (BM, MC, TXM, DW, KCSL, KCJE, CBJJ, JJ, LSJ, SJ1, JP) "
            u"VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {u"A%1"_s.arg(i), u"商品%1"_s.arg(i), u"69000000000%1"_s.arg(i), u"个"_s, 10.0, 30.0,
             3.0, 3.0, i == 3 ? 8.0 : 5.0, 4.5, u"sp%1"_s.arg(i)});
    db.exec(u"INSERT INTO bm_kh (BM, MC, JP, JG, ZK) VALUES ('K1', '会员', 'hy', '售价一', 0.9)"_s);
    db.exec(u"UPDATE bm_gsxx SET XJF = 10"_s);
}

void addLines(LineDocument &doc, const Sale &sale, OfflineTill *till) {
    for (const SaleLine &l : sale.lines) {
        const int row = doc.newLine();
        if (till)
            QVERIFY(doc.setLineArticle(row, l.article, LineArithmetic::FillSource::QuickSelection,
                                      till->copy()).ok);
        else
            QVERIFY(
                doc.setLineArticle(row, l.article, LineArithmetic::FillSource::QuickSelection).ok);
        if (l.quantity != 1) {
            doc.setLineMap(row, {{u"SL"_s, l.quantity}});
            doc.recomputeLine(row, u"SL"_s);
        }
    }
    doc.postLines();
    doc.setHeaderValue(u"SS"_s, sale.cash);
    doc.setPaymentEntered(true);
    doc.updatePayment();
}

void sellOnline(Database &db, const Sale &sale) {
    LineDocument doc(db, xsd());
    QVERIFY(doc.newDocument().ok);
    if (!sale.customer.isEmpty())
        QVERIFY(doc.enterPartyCode(sale.customer).ok);
    addLines(doc, sale, nullptr);
    const Outcome o = doc.approve();
    QVERIFY2(o.ok, qPrintable(o.text));
}

QString sellOffline(OfflineTill &till, Database &server, const Sale &sale) {
    LineDocument doc(server, xsd());
    if (!till.startSale(doc).ok)
        return {};
    if (!sale.customer.isEmpty() && !till.setCustomer(doc, sale.customer).ok)
        return {};
    addLines(doc, sale, &till);
    const Outcome o = till.approve(doc);
    if (!o.ok) {
        qWarning() << o.text;
        return {};
    }
    return doc.number();
}

// A sale of the walk-in customer on a sales window: cash, no printing.
void sellOnWindow(Txsd &w, const QString &code, double cash) {
    w.findChild<QLineEdit *>(u"TXMXZ"_s)->setText(code);
    QVERIFY(w.scan());
    w.document()->setHeaderValue(u"SS"_s, cash);
    w.document()->updatePayment();
    w.approveClicked();
    QVERIFY(w.isApproved());
}

QStringList rows(Database &db, const QString &sql) {
    QStringList out;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::LongLong;
            row << (number && !v.isNull() ? QString::number(v.toDouble(), 'f', 4) : v.toString());
        }
        out << row.join(u'|');
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What the shop's figures say: stock, customers, the sales and their lines (numbers aside).
QStringList figures(Database &db) {
    return rows(db, u"SELECT 'sp', BM, KCSL, KCJE, CBJJ FROM bm_sp"_s) +
           rows(db, u"SELECT 'kh', BM, ZJF, SYJF, LJXF, ZHQK, ZHYE FROM bm_kh"_s) +
           rows(db,
                u"SELECT 'xs', RQ, KHBM, KHMC, ZSL, ZJE, SK, ZL, SS, QK, ZML, JF, SH "
                u"FROM xsd_zb"_s) +
           rows(db, u"SELECT 'mx', SPBM, SPMC, ZQDJ, SL, ZK, DJ, JE, JJ, ML FROM xsd_mx"_s);
}

QString selfPath() {
    return QCoreApplication::applicationFilePath();
}

// The child of the killed hand-over: hands the outbox over until it is empty.
int runHandOver(const QString &url, const QString &outboxFile) {
    Session session;
    session.signIn(u"000"_s, u"系统管理员"_s, u"sa"_s);
    if (!session.db().open(url)) {
        std::printf("fail open %s\n", qPrintable(session.db().lastError()));
        return 1;
    }
    Outbox outbox;
    QString error;
    if (!outbox.open(outboxFile, &error)) {
        std::printf("fail outbox %s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const HandOver::Summary r =
        HandOver::run(session.db(), outbox, [](const OfflineSale &, HandOver::Delivery) {
            std::printf("sent\n");
            std::fflush(stdout);
        });
    std::printf("posted %d already %d refused %d\n", r.posted, r.alreadyPosted, r.refused);
    return r.unreachable || r.refused > 0 ? 1 : 0;
}

}  // namespace

class tst_OfflineTill : public QObject {
    Q_OBJECT

    PgCluster m_pg;
    QTemporaryDir m_home;
    Session *m_session = nullptr;
    int m_databases = 0;

    // A new account set on the test's server with the articles and the member.
    QString newShop() {
        const QString name = u"shop%1"_s.arg(++m_databases);
        if (!m_pg.createDatabase(name, u"tpl"_s))
            return {};
        return m_pg.url(name);
    }
    OfflineTill::Options options(const QString &tag) const {
        OfflineTill::Options o;
        o.copyFile = m_home.filePath(tag + u"-copy.db"_s);
        o.outboxFile = m_home.filePath(tag + u"-outbox.db"_s);
        o.series = tag.left(3);
        return o;
    }
    // The server started again answers the till's connection (which pauses briefly between
    // attempts to open a lost connection).
    static void backOnline(Database &server) {
        QTRY_VERIFY_WITH_TIMEOUT(HandOver::reachable(server), 30000);
    }

    // The till's server connection goes offline with its first failing statement.
    static void goOffline(OfflineTill &till, Database &server) {
        try {
            server.scalar(u"SELECT COUNT(*) FROM bm_sp"_s);
            QFAIL("the stopped server answered");
        } catch (const DbError &e) {
            QVERIFY2(e.isUnreachable(), qPrintable(e.message()));
            QVERIFY(till.takeOver(e));
            QVERIFY(!till.takeOver(e));  // said once
        }
    }

private Q_SLOTS:
    void initTestCase() {
        ProgramFolder::set(m_home.path());
        m_session = new Session;
        m_session->signIn(u"000"_s, u"系统管理员"_s, u"sa"_s);
        if (!m_pg.hasBinaries())
            return;
        QString error;
        QVERIFY2(m_pg.init(&error), qPrintable(error));
        QVERIFY(m_pg.createDatabase(u"tpl"_s));
        Database tpl;
        QVERIFY(tpl.open(m_pg.url(u"tpl"_s)));
        AccountSet::create(tpl);
        seed(tpl);
    }
    void cleanupTestCase() { delete m_session; }
    void init() {
        static const QList<QByteArray> withoutServer{"engineEdge", "offlineNumbers",
                                                     "embeddedDatabaseSellsAsAlways",
                                                     "tillSettingsOfTheOfflineTill"};
        if (!m_pg.hasBinaries() && !withoutServer.contains(QTest::currentTestFunction()))
            QSKIP(
                "no PostgreSQL binaries under /usr/lib/postgresql: these need a server "
                "of their own to stop and start");
    }

    // Only a failure that says the server cannot be reached counts as out of reach.
    void engineEdge_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("connection failure 08006") << u"08006"_s << false << true;
        QTest::newRow("cannot connect 08001") << u"08001"_s << false << true;
        QTest::newRow("admin shutdown 57P01") << u"57P01"_s << false << true;
        QTest::newRow("closed socket, no code") << QString() << true << true;
        QTest::newRow("duplicate key") << u"23505"_s << false << false;
        QTest::newRow("no such table") << u"42P01"_s << false << false;
        QTest::newRow("deadlock") << u"40P01"_s << false << false;
        QTest::newRow("sqlite busy") << u"5"_s << false << false;
    }
    void engineEdge() {
        QFETCH(QString, code);
        QFETCH(bool, lost);
        QFETCH(bool, unreachable);
        QCOMPARE(DbError(u"x"_s, code, lost).isUnreachable(), unreachable);
    }

    // On the embedded database the offline till is never active: nothing changes there.
    void embeddedDatabaseSellsAsAlways() {
        Database file;
        QVERIFY(file.open(m_home.filePath(u"embedded.db"_s), {}, true));
        OfflineTill till(file, options(u"emb"_s));
        QVERIFY(!till.isAvailable());
        QVERIFY(!till.takeOver(DbError(u"lost"_s, {}, true)));
        QVERIFY(!till.isOffline());
    }

    // Offline numbers are the till's own: never of the form an online till makes.
    void offlineNumbers_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("series");
        QTest::newRow("three characters") << u"A01"_s << u"A01"_s;
        QTest::newRow("short, lower case") << u"b"_s << u"00B"_s;
        QTest::newRow("not a series: from the till's id") << u"A-1"_s << QString();
        QTest::newRow("empty: from the till's id") << QString() << QString();
    }
    void offlineNumbers() {
        QFETCH(QString, configured);
        QFETCH(QString, series);
        Outbox outbox;
        QVERIFY(outbox.open(m_home.filePath(u"numbers-outbox.db"_s)));
        const QString s = outbox.series(configured);
        if (!series.isEmpty())
            QCOMPARE(s, series);
        QVERIFY(Outbox::isSeries(s) && s.size() == 3);
        QCOMPARE(outbox.series(configured), s);  // the same till keeps its series
        const QString number = Outbox::numberOf(s, QDate(2026, 12, 21), 7);
        QCOMPARE(number.size(), 16);  // the width of a document number
        QVERIFY(Outbox::isOfflineNumber(number));
        QVERIFY(!Outbox::isOfflineNumber(DocumentNumber::next({}, QDate(2026, 12, 21), u"X01"_s)));
        QVERIFY(!number.at(0).isDigit());  // online numbers start with their year
    }

    // A till sells while its server is stopped; when the server is back the outbox empties and
    // stock, customer figures and the sales equal those of the same sales made online.
    void offlineSalesEqualOnlineSales() {
        const QString onlineUrl = newShop();
        const QString offlineUrl = newShop();
        {
            Database online;
            QVERIFY(online.open(onlineUrl));
            for (const Sale &s : shopDay())
                sellOnline(online, s);
        }
        Database server;
        QVERIFY(server.open(offlineUrl));
        OfflineTill till(server, options(u"T1"_s));
        QVERIFY(till.isAvailable());
        LocalCopy::refresh(server, options(u"T1"_s).copyFile);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        QStringList numbers;
        for (const Sale &s : shopDay())
            numbers << sellOffline(till, server, s);
        QVERIFY(!numbers.contains(QString()));
        QCOMPARE(till.waitingCount(), int(shopDay().size()));
        // Still down: nothing is sent and nothing is lost.
        HandOver::Summary r = HandOver::run(server, till.outbox());
        QVERIFY(r.unreachable);
        QCOMPARE(till.waitingCount(), int(shopDay().size()));

        QVERIFY(m_pg.start());
        backOnline(server);
        r = HandOver::run(server, till.outbox());
        QVERIFY2(!r.unreachable, qPrintable(r.error));
        QCOMPARE(r.posted, int(shopDay().size()));
        QCOMPARE(till.waitingCount(), 0);
        Database online;
        QVERIFY(online.open(onlineUrl));
        QCOMPARE(figures(server), figures(online));
        // Stored under the till's own numbers, each with its sale id.
        QCOMPARE(rows(server, u"SELECT ID FROM xsd_zb"_s), [&] {
            QStringList n = numbers;
            std::sort(n.begin(), n.end());
            return n;
        }());
        QCOMPARE(server.scalar(u"SELECT COUNT(DISTINCT LXID) FROM xsd_zb"_s).toInt(),
                 int(shopDay().size()));
    }

    // Offline a sale takes cash only: what would become the customer's debt is refused with
    // the reason, and nothing reaches the outbox. The customer's discount and price level hold
    // offline; the account figures and the points stay on the server (shown as 0).
    void offlineSaleTakesCashOnly() {
        Database server;
        QVERIFY(server.open(newShop()));
        server.exec(u"UPDATE bm_kh SET ZHYE = 50, ZHQK = 7, JG = '售价一' WHERE BM = 'K1'"_s);
        OfflineTill till(server, options(u"C1"_s));
        LocalCopy::refresh(server, options(u"C1"_s).copyFile);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        CustomerTerms terms;
        int priceLevel = -1;
        double points = -1;
        const Outcome o = [&] {
            LineDocument doc(server, xsd());
            till.startSale(doc);
            till.setCustomer(doc, u"k1"_s);
            terms = doc.customerTerms();
            priceLevel = doc.priceLevel();
            addLines(doc, {u"K1"_s, {{u"A1"_s, 2}}, 5}, &till);
            points = doc.headerNumber(u"JF"_s);
            return till.approve(doc);
        }();
        QVERIFY(m_pg.start());
        backOnline(server);
        QCOMPARE(terms.code, u"K1"_s);
        QCOMPARE(terms.name, u"会员"_s);
        QCOMPARE(terms.discount, 0.9);
        QCOMPARE(priceLevel, 1);
        QCOMPARE(terms.balance, 0.0);
        QCOMPARE(terms.debt, 0.0);
        QCOMPARE(points, 0.0);
        QVERIFY(!o.ok);
        QVERIFY2(o.text.contains(u"只收现金"_s), qPrintable(o.text));
        QCOMPARE(till.waitingCount(), 0);
    }

    // The server committed a sale and the till died before its outbox let it go: the next
    // hand-over lets it go without posting it again.
    void saleTheServerHoldsIsNotPostedAgain() {
        Database server;
        QVERIFY(server.open(newShop()));
        OfflineTill till(server, options(u"R1"_s));
        LocalCopy::refresh(server, options(u"R1"_s).copyFile);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        QVERIFY(!sellOffline(till, server, shopDay().first()).isEmpty());
        QVERIFY(m_pg.start());
        backOnline(server);
        const OfflineSale sale = till.outbox().waiting().first();
        QCOMPARE(HandOver::send(server, sale), HandOver::Delivery::Posted);
        QCOMPARE(HandOver::send(server, sale), HandOver::Delivery::AlreadyPosted);
        const HandOver::Summary r = HandOver::run(server, till.outbox());
        QCOMPARE(r.alreadyPosted, 1);
        QCOMPARE(r.posted, 0);
        QCOMPARE(till.waitingCount(), 0);
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM='A2'"_s).toDouble(), 8.0);
    }

    // A sale begun online whose approval met the server going away: the cashier approves it
    // again offline. Whatever the server kept of it, the sale is there once, approved.
    void saleBegunOnlineIsPostedOnce_data() {
        QTest::addColumn<QString>("onServer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("underOnlineNumber");
        QTest::newRow("its approval committed")
            << u"approved"_s << int(HandOver::Delivery::AlreadyPosted) << true;
        QTest::newRow("only its save got through")
            << u"saved"_s << int(HandOver::Delivery::Posted) << false;
        QTest::newRow("nothing got through")
            << QString() << int(HandOver::Delivery::Posted) << false;
    }
    void saleBegunOnlineIsPostedOnce() {
        QFETCH(QString, onServer);
        QFETCH(int, outcome);
        QFETCH(bool, underOnlineNumber);
        Database server;
        QVERIFY(server.open(newShop()));
        OfflineTill till(server, options(u"G1"_s + onServer.left(1)));
        LocalCopy::refresh(server, options(u"G1"_s + onServer.left(1)).copyFile);
        LineDocument doc(server, xsd());
        QVERIFY(doc.newDocument().ok);
        addLines(doc, {{}, {{u"A1"_s, 2}}, 10}, nullptr);
        const QString online = doc.number();
        if (!onServer.isEmpty()) {
            QVERIFY(doc.save().ok);
            if (onServer == u"approved") {
                LineDocument twin(server, xsd());
                twin.load(online);
                QVERIFY(twin.approve().ok);
            }
        }
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        QVERIFY2(till.approve(doc).ok, "approved into the outbox");
        QVERIFY(m_pg.start());
        backOnline(server);
        const OfflineSale sale = till.outbox().waiting().value(0);
        QCOMPARE(sale.origin(), online);
        QCOMPARE(int(HandOver::send(server, sale)), outcome);
        QCOMPARE(rows(server, u"SELECT ID, SH FROM xsd_zb"_s),
                 QStringList{(underOnlineNumber ? online : sale.number) + u"|T"_s});
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM='A1'"_s).toDouble(), 8.0);
    }

    // The hand-over killed at random points, many times: every sale reaches the server once.
    void killedHandOverPostsEverySaleOnce() {
        const QString url = newShop();
        Database server;
        QVERIFY(server.open(url));
        const OfflineTill::Options o = options(u"K9"_s);
        OfflineTill till(server, o);
        LocalCopy::refresh(server, o.copyFile);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        constexpr int sales = 60;
        for (int i = 0; i < sales; ++i)
            QVERIFY(!sellOffline(till, server, {{}, {{u"A%1"_s.arg(i % 5 + 1), 1}}, 10}).isEmpty());
        QVERIFY(m_pg.start());
        backOnline(server);
        QRandomGenerator random(2812);
        for (int k = 0; k < 15 && till.waitingCount() > 0; ++k) {
            QProcess child;
            child.start(selfPath(), {u"--hand-over"_s, url, o.outboxFile});
            QVERIFY(child.waitForStarted());
            // Killed after a few sales, somewhere in the next one: in its transaction, at the
            // server's commit, or between the commit and the outbox letting it go.
            for (int lines = 1 + random.bounded(3); lines > 0 && !child.waitForFinished(0);) {
                if (child.canReadLine() || child.waitForReadyRead(30000)) {
                    while (child.canReadLine()) {
                        const QByteArray line = child.readLine();
                        QVERIFY2(!line.startsWith("fail"), line.constData());
                        if (line.startsWith("sent"))
                            --lines;
                    }
                }
            }
            QThread::usleep(random.bounded(0, 20000));
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            const QString out = QString::fromUtf8(child.readAllStandardOutput());
            QVERIFY2(!out.contains(u"fail"_s), qPrintable(out));
        }
        const HandOver::Summary r = HandOver::run(server, till.outbox());
        QVERIFY2(!r.unreachable && r.refused == 0, qPrintable(r.error));
        QCOMPARE(till.waitingCount(), 0);
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_zb"_s).toInt(), sales);
        QCOMPARE(server.scalar(u"SELECT COUNT(DISTINCT LXID) FROM xsd_zb"_s).toInt(), sales);
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_mx"_s).toInt(), sales);
        QCOMPARE(server.scalar(u"SELECT SUM(KCSL) FROM bm_sp"_s).toDouble(),
                 50.0 - sales);  // five articles of 10
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE SH<>'T'"_s).toInt(), 0);
    }

    // Two tills offline at once, handing over at the same time: every sale of both, each under
    // its till's own numbers.
    void twoTillsOfflineAtOnce() {
        const QString url = newShop();
        Database server;
        QVERIFY(server.open(url));
        const OfflineTill::Options a = options(u"TA"_s);
        const OfflineTill::Options b = options(u"TB"_s);
        OfflineTill first(server, a);
        Database otherServer;
        QVERIFY(otherServer.open(url));
        OfflineTill second(otherServer, b);
        LocalCopy::refresh(server, a.copyFile);
        LocalCopy::refresh(server, b.copyFile);
        QVERIFY(m_pg.stop());
        goOffline(first, server);
        goOffline(second, otherServer);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(!sellOffline(first, server, {{}, {{u"A1"_s, 1}, {u"A2"_s, 1}}, 20}).isEmpty());
            QVERIFY(!sellOffline(second, otherServer, {{}, {{u"A2"_s, 1}, {u"A1"_s, 1}}, 20})
                         .isEmpty());
        }
        QVERIFY(m_pg.start());
        backOnline(server);
        QProcess one;
        QProcess two;
        one.start(selfPath(), {u"--hand-over"_s, url, a.outboxFile});
        two.start(selfPath(), {u"--hand-over"_s, url, b.outboxFile});
        for (QProcess *p : {&one, &two}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardOutput().constData());
        }
        QCOMPARE(first.waitingCount(), 0);
        QCOMPARE(second.waitingCount(), 0);
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE ID LIKE 'X0TA%'"_s).toInt(), 10);
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE ID LIKE 'X0TB%'"_s).toInt(), 10);
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM='A1'"_s).toDouble(), -10.0);
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM='A2'"_s).toDouble(), -10.0);
    }

    // A price changed on the server meanwhile: the sale keeps the prices it was sold at.
    // An article deleted meanwhile: that sale is refused, kept with the reason, the others go
    // on; mended, it is sent again.
    void serverChangedMeanwhile() {
        Database server;
        QVERIFY(server.open(newShop()));
        OfflineTill till(server, options(u"P1"_s));
        LocalCopy::refresh(server, options(u"P1"_s).copyFile);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        const QString refusedNumber =
            sellOffline(till, server, {{}, {{u"A4"_s, 1}, {u"A1"_s, 1}}, 10});
        const QString keptNumber = sellOffline(till, server, {{}, {{u"A1"_s, 2}}, 10});
        QVERIFY(!refusedNumber.isEmpty() && !keptNumber.isEmpty());
        QVERIFY(m_pg.start());
        backOnline(server);
        server.exec(u"UPDATE bm_sp SET LSJ = 9 WHERE BM = 'A1'"_s);
        server.exec(u"DELETE FROM bm_sp WHERE BM = 'A4'"_s);
        HandOver::Summary r = HandOver::run(server, till.outbox());
        QCOMPARE(r.posted, 1);
        QCOMPARE(r.refused, 1);
        QCOMPARE(server.scalar(u"SELECT DJ FROM xsd_mx WHERE ID = ?"_s, {keptNumber}).toDouble(),
                 5.0);
        QCOMPARE(server.scalar(u"SELECT ZJE FROM xsd_zb WHERE ID = ?"_s, {keptNumber}).toDouble(),
                 10.0);
        const QList<OfflineSale> refused = till.refusedSales();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().number, refusedNumber);
        QVERIFY2(refused.first().reason.contains(u"A4"_s), qPrintable(refused.first().reason));
        QCOMPARE(
            server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE ID = ?"_s, {refusedNumber}).toInt(),
            0);
        // A refused sale is not sent again by itself ...
        QCOMPARE(HandOver::run(server, till.outbox()).refused, 0);
        QCOMPARE(till.waitingCount(), 1);
        // ... but once the master data is mended and it is retried.
        server.exec(
            u"INSERT INTO bm_sp (BM, MC, KCSL, CBJJ, JJ, LSJ) "
            u"VALUES ('A4', '商品4', 10, 3, 3, 5)"_s);
        till.outbox().retry(refused.first().saleId);
        r = HandOver::run(server, till.outbox());
        QCOMPARE(r.posted, 1);
        QCOMPARE(till.waitingCount(), 0);
    }

    // Offline selling switched off while sales wait: the till goes offline no more, but the
    // sales of its outbox still reach the server.
    void switchedOffTillStillHandsOverItsSales() {
        Database server;
        QVERIFY(server.open(newShop()));
        OfflineTill::Options o = options(u"S0"_s);
        o.checkSeconds = 1;
        {
            OfflineTill till(server, o);
            LocalCopy::refresh(server, o.copyFile);
            QVERIFY(till.takeOver(DbError(u"lost"_s, {}, true)));
            QVERIFY(!sellOffline(till, server, {{}, {{u"A1"_s, 1}}, 10}).isEmpty());
        }
        o.enabled = false;
        OfflineTill till(server, o);
        QVERIFY(!till.takeOver(DbError(u"lost"_s, {}, true)));
        till.start();
        QTRY_COMPARE_WITH_TIMEOUT(
            server.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE SH = 'T'"_s).toInt(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(till.waitingCount(), 0, 60000);
    }

    // The local copy is refreshed while a sale is being entered: the sale keeps its lines, the
    // counter goes on reading the copy during the refresh, and new lines take the new prices.
    void refreshUnderARunningSale() {
        const QString url = newShop();
        Database server;
        QVERIFY(server.open(url));
        const OfflineTill::Options o = options(u"F1"_s);
        OfflineTill till(server, o);
        LocalCopy::refresh(server, o.copyFile);
        // Enough articles that the refresh takes a while.
        server.exec(
            u"INSERT INTO bm_sp (BM, MC, KCSL, JJ, LSJ) SELECT 'B' || g, 'bulk', 1, 1, 2 "
            u"FROM generate_series(1, 20000) g"_s);
        QVERIFY(m_pg.stop());
        goOffline(till, server);
        LineDocument doc(server, xsd());
        QVERIFY(till.startSale(doc).ok);
        QVERIFY(doc.setLineArticle(doc.newLine(), u"A1"_s, LineArithmetic::FillSource::QuickSelection,
                                      till.copy()).ok);
        QVERIFY(m_pg.start());
        backOnline(server);
        server.exec(u"UPDATE bm_sp SET LSJ = 7 WHERE BM = 'A1'"_s);
        std::atomic<bool> done = false;
        QString refreshError;
        std::thread refresher([&] {
            Database own;
            if (!own.open(url)) {
                refreshError = own.lastError();
            } else {
                try {
                    LocalCopy::refresh(own, o.copyFile);
                } catch (const DbError &e) {
                    refreshError = e.message();
                }
            }
            done = true;
        });
        int scans = 0;
        while (!done || scans == 0) {
            QVERIFY(doc.setLineArticle(doc.newLine(), u"A2"_s, LineArithmetic::FillSource::QuickSelection,
                                      till.copy()).ok);
            ++scans;
        }
        refresher.join();
        QVERIFY2(refreshError.isEmpty(), qPrintable(refreshError));
        QVERIFY(doc.setLineArticle(doc.newLine(), u"A1"_s, LineArithmetic::FillSource::QuickSelection,
                                      till.copy()).ok);
        const int last = doc.lines()->rowCount() - 1;
        QCOMPARE(doc.lineMap(0).value(u"DJ"_s).toDouble(), 5.0);
        QCOMPARE(doc.lineMap(last).value(u"DJ"_s).toDouble(), 7.0);
        QCOMPARE(doc.lines()->rowCount(), scans + 2);
        QVERIFY(till.copyRefreshedAt().isValid());
    }

    // 收银设置 keeps the switch, the series and the refresh period; a series that is none is
    // refused with the reason.
    void tillSettingsOfTheOfflineTill() {
        test::ScriptedPrompt prompt;
        Database file;
        QVERIFY(file.open(m_home.filePath(u"settings.db"_s), {}, true));
        Tsysz dialog(file);
        dialog.findChild<QLineEdit *>(u"LXXL"_s)->setText(u"A-1"_s);
        QVERIFY(!dialog.save());
        QCOMPARE(prompt.lastText(), u"离线单号序列应为1至3位字母或数字"_s);
        dialog.findChild<QLineEdit *>(u"LXXL"_s)->setText(u"b2"_s);
        dialog.findChild<QCheckBox *>(u"LXXS"_s)->setChecked(false);
        dialog.findChild<QSpinBox *>(u"LXSX"_s)->setValue(12);
        QVERIFY(dialog.save());
        const TillSettings s = TillSettings::read();
        QVERIFY(!s.offlineSelling);
        QCOMPARE(s.offlineSeries, u"b2"_s);
        QCOMPARE(s.refreshMinutes, 12);
        QFile::remove(ProgramFolder::file(u"Default.ini"_s));
    }

    // The sales window: a scan that cannot reach the server turns the till offline (said once),
    // the 离线 mark counts the sales waiting, the approval goes into the outbox, and once the
    // server is back the sale reaches it and the mark goes.
    void salesWindowSellsOfflineAndHandsOver() {
        test::ScriptedPrompt prompt;
        Database &db = m_session->db();
        QVERIFY(db.open(newShop()));
        const QDateTime opened = QDateTime::currentDateTime();
        Txsd w;
        w.show();
        QVERIFY(w.offlineTill()->isAvailable());
        QTRY_VERIFY_WITH_TIMEOUT(w.offlineTill()->copyRefreshedAt() >= opened, 60000);
        w.newSale();
        QVERIFY(w.isLoaded());
        w.findChild<QCheckBox *>(u"CheckBox2"_s)->setChecked(false);
        auto *quick = w.findChild<QLineEdit *>(u"TXMXZ"_s);
        auto *mark = w.findChild<QToolButton *>(u"LXBZ"_s);
        QVERIFY(quick && mark);
        QVERIFY(!mark->isVisible());

        QVERIFY(m_pg.stop());
        quick->setText(u"690000000001"_s);
        QVERIFY(w.scan());
        QCOMPARE(prompt.texts().count(u"服务器连接中断，已转为离线销售"_s), 1);
        QVERIFY(w.offlineTill()->isOffline());
        QVERIFY(mark->isVisible());
        quick->setText(u"A2"_s);
        QVERIFY(w.scan());
        QCOMPARE(prompt.texts().count(u"服务器连接中断，已转为离线销售"_s), 1);
        QCOMPARE(w.lines()->rowCount(), 2);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), 10.0);
        w.cashBox()->setText(u"20"_s);
        w.document()->setHeaderValue(u"SS"_s, 20.0);
        w.document()->updatePayment();
        w.approveClicked();
        QCOMPARE(w.offlineTill()->waitingCount(), 1);
        QCOMPARE(mark->text(), u"离线 待上传 1 笔"_s);
        const QString number = w.headerValue(u"ID"_s).toString();
        QVERIFY(Outbox::isOfflineNumber(number));
        // The window shows the sale under its offline number, approved.
        QCOMPARE(w.findChild<QLineEdit *>(u"Edit_id"_s)->text(), number);
        QVERIFY(w.isApproved());
        QVERIFY(!quick->isEnabled());

        QVERIFY(m_pg.start());
        w.offlineTill()->checkNow();
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisible(), 60000);
        QVERIFY(!w.offlineTill()->isOffline());
        backOnline(db);
        QCOMPARE(rows(db, u"SELECT ID, ZJE FROM xsd_zb"_s), QStringList{number + u"|10.0000"_s});
        QCOMPARE(db.scalar(u"SELECT KCSL FROM bm_sp WHERE BM = 'A1'"_s).toDouble(), 9.0);
        w.setModified(false);
    }

    // A sale the server refuses is listed with the reason in the sales window's list of offline
    // sales and, once the master data is mended, sent again from there.
    void refusedSaleIsListedAndSentAgain() {
        test::ScriptedPrompt prompt;
        Database &db = m_session->db();
        QVERIFY(db.open(newShop()));
        // The copy of an earlier test may lie in the same folder: this window's own refresh is
        // the one to wait for.
        const QDateTime opened = QDateTime::currentDateTime();
        Txsd w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.offlineTill()->copyRefreshedAt() >= opened, 60000);
        // Deleted on the server after the copy was made.
        db.exec(u"DELETE FROM bm_sp WHERE BM = 'A3'"_s);
        w.newSale();
        w.findChild<QCheckBox *>(u"CheckBox2"_s)->setChecked(false);
        QVERIFY(m_pg.stop());
        auto *quick = w.findChild<QLineEdit *>(u"TXMXZ"_s);
        quick->setText(u"A3"_s);
        QVERIFY2(w.scan(), qPrintable(prompt.texts().join(u" | "_s)));
        w.document()->setHeaderValue(u"SS"_s, 8.0);
        w.document()->updatePayment();
        w.approveClicked();
        QCOMPARE(w.offlineTill()->waitingCount(), 1);
        QVERIFY(m_pg.start());
        w.offlineTill()->checkNow();
        auto *mark = w.findChild<QToolButton *>(u"LXBZ"_s);
        QTRY_COMPARE_WITH_TIMEOUT(mark->text(), u"离线销售 1 笔未上传"_s, 60000);
        QVERIFY(!w.offlineTill()->isOffline());
        backOnline(db);
        db.exec(u"INSERT INTO bm_sp (BM, MC, KCSL, JJ, LSJ) VALUES ('A3', '商品3', 10, 3, 8)"_s);
        QString reason;
        test::whenModal([&reason](QWidget *dialog) {
            auto *list = dialog->findChild<QTableWidget *>(u"LXLB"_s);
            reason = list->item(0, 3)->text();
            list->selectRow(0);
            dialog->findChild<QPushButton *>(u"CXSC"_s)->click();
            dialog->findChild<QPushButton *>(u"GB"_s)->click();
        });
        w.openOfflineSales();
        QVERIFY2(reason.contains(u"A3"_s), qPrintable(reason));
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisible(), 60000);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE SH = 'T'"_s).toInt(), 1);
        w.setModified(false);
    }
    // Two sales windows open at once sell through one offline till: the message once, one
    // outbox, the same mark and count in both, and both online again once the server has the
    // sales.
    void salesWindowsShareOneOfflineTill() {
        test::ScriptedPrompt prompt;
        Database &db = m_session->db();
        QVERIFY(db.open(newShop()));
        const QDateTime opened = QDateTime::currentDateTime();
        Txsd first;
        Txsd second;
        first.show();
        second.show();
        QVERIFY(first.offlineTill() && first.offlineTill() == second.offlineTill());
        OfflineTill &till = *first.offlineTill();
        QTRY_VERIFY_WITH_TIMEOUT(till.copyRefreshedAt() >= opened, 60000);
        for (Txsd *w : {&first, &second}) {
            w->newSale();
            w->findChild<QCheckBox *>(u"CheckBox2"_s)->setChecked(false);
        }
        QVERIFY(m_pg.stop());
        sellOnWindow(first, u"A1"_s, 5);
        sellOnWindow(second, u"A2"_s, 5);
        QCOMPARE(prompt.texts().count(u"服务器连接中断，已转为离线销售"_s), 1);
        QCOMPARE(till.waitingCount(), 2);
        for (Txsd *w : {&first, &second}) {
            auto *mark = w->findChild<QToolButton *>(u"LXBZ"_s);
            QVERIFY(mark->isVisible());
            QCOMPARE(mark->text(), u"离线 待上传 2 笔"_s);
        }
        QVERIFY(m_pg.start());
        till.checkNow();
        for (Txsd *w : {&first, &second})
            QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QToolButton *>(u"LXBZ"_s)->isVisible(), 60000);
        backOnline(db);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM xsd_zb WHERE SH = 'T'"_s).toInt(), 2);
        QCOMPARE(db.scalar(u"SELECT SUM(KCSL) FROM bm_sp WHERE BM IN ('A1', 'A2')"_s).toDouble(),
                 18.0);
        first.setModified(false);
        second.setModified(false);
    }

    // A sale that meets another till in its way at the hand-over (a deadlock, a serialization
    // failure; injected by a trigger with the engine's own code) is run again, and when it
    // still fails it waits for the next round instead of being listed as refused. A refusal of
    // the sale itself stays a refusal.
    void saleInAnotherTillsWayWaitsForTheNextRound_data() {
        QTest::addColumn<QString>("till");
        QTest::addColumn<QString>("trigger");  // where the failure is injected
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("failures");  // how many times the statement fails
        QTest::addColumn<int>("outcome");
        const int posted = int(HandOver::Delivery::Posted);
        const int later = int(HandOver::Delivery::TryLater);
        QTest::newRow("deadlock in the posting, once")
            << u"W1"_s << u"BEFORE UPDATE ON bm_sp"_s << u"40P01"_s << 1 << posted;
        QTest::newRow("deadlock in the posting, again and again")
            << u"W2"_s << u"BEFORE UPDATE ON bm_sp"_s << u"40P01"_s << 1000 << later;
        QTest::newRow("serialization failure saving the lines")
            << u"W3"_s << u"BEFORE INSERT ON xsd_mx"_s << u"40001"_s << 1000 << later;
        QTest::newRow("deadlock stamping the sale id")
            << u"W4"_s << u"BEFORE UPDATE OF LXID ON xsd_zb"_s << u"40P01"_s << 1000 << later;
        QTest::newRow("the sale itself refused")
            << u"W5"_s << u"BEFORE UPDATE ON bm_sp"_s << u"P0001"_s << 1000
            << int(HandOver::Delivery::Refused);
    }
    void saleInAnotherTillsWayWaitsForTheNextRound() {
        QFETCH(QString, till);
        QFETCH(QString, trigger);
        QFETCH(QString, code);
        QFETCH(int, failures);
        QFETCH(int, outcome);
        Database server;
        QVERIFY(server.open(newShop()));
        const OfflineTill::Options o = options(till);
        OfflineTill offline(server, o);
        LocalCopy::refresh(server, o.copyFile);
        QVERIFY(offline.takeOver(DbError(u"lost"_s, {}, true)));
        QVERIFY(!sellOffline(offline, server, {{}, {{u"A1"_s, 1}}, 10}).isEmpty());
        // A sequence counts the failures: it is not rolled back with the failed transaction.
        QSqlQuery q(server.handle());
        for (const QString &sql :
             {u"CREATE SEQUENCE injected"_s, u"CREATE TABLE injected_limit (n integer)"_s,
              u"INSERT INTO injected_limit VALUES (%1)"_s.arg(failures),
              u"CREATE FUNCTION injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              u"IF nextval('injected') <= (SELECT n FROM injected_limit) THEN "
              u"RAISE EXCEPTION 'injected failure' USING ERRCODE = '%1'; END IF; "
              u"RETURN NEW; END $$"_s.arg(code),
              u"CREATE TRIGGER injected %1 FOR EACH ROW EXECUTE FUNCTION injected_failure()"_s.arg(
                  trigger)})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        const HandOver::Summary r = HandOver::run(server, offline.outbox());
        QCOMPARE(r.posted, outcome == int(HandOver::Delivery::Posted) ? 1 : 0);
        QCOMPARE(r.refused, outcome == int(HandOver::Delivery::Refused) ? 1 : 0);
        QCOMPARE(r.busy, outcome == int(HandOver::Delivery::TryLater));
        QVERIFY(!r.unreachable);
        const int stored = server.scalar(u"SELECT COUNT(*) FROM xsd_zb"_s).toInt();
        QCOMPARE(stored, r.posted);
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM = 'A1'"_s).toDouble(),
                 10.0 - r.posted);
        QCOMPARE(offline.refusedSales().size(), r.refused);
        if (outcome != int(HandOver::Delivery::TryLater))
            return;
        // The next round, once the other till is out of the way: posted once.
        QVERIFY(q.exec(u"UPDATE injected_limit SET n = 0"_s));
        const HandOver::Summary next = HandOver::run(server, offline.outbox());
        QCOMPARE(next.posted, 1);
        QCOMPARE(offline.waitingCount(), 0);
        QCOMPARE(server.scalar(u"SELECT COUNT(*) FROM xsd_zb"_s).toInt(), 1);
        QCOMPARE(server.scalar(u"SELECT KCSL FROM bm_sp WHERE BM = 'A1'"_s).toDouble(), 9.0);
    }

    // Offline the match list of the quick selection, the goods list and a code typed into the
    // grid read the local copy, and what is picked or typed there becomes a line as online; the
    // goods list is only read, not saved.
    void goodsListsAndTypedCodesReadTheCopyOffline() {
        test::ScriptedPrompt prompt;
        Database &db = m_session->db();
        QVERIFY(db.open(newShop()));
        const QDateTime opened = QDateTime::currentDateTime();
        Txsd w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.offlineTill()->copyRefreshedAt() >= opened, 60000);
        w.newSale();
        QVERIFY(m_pg.stop());
        // "sp" is the short spelling of all five articles.
        w.findChild<QLineEdit *>(u"TXMXZ"_s)->setText(u"sp"_s);
        QVERIFY(!w.scan());
        QVERIFY(w.offlineTill()->isOffline());
        Txspx *matches = Txspx::instance();
        QTRY_VERIFY(matches->isVisible());
        QCOMPARE(matches->rowSet()->rowCount(), 5);
        const auto rowOf = [](RowSetModel *model, const QString &code) {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->value(r, u"BM"_s).toString() == code)
                    return r;
            }
            return -1;
        };
        matches->grid()->setCurrentRow(rowOf(matches->rowSet(), u"A3"_s));
        QVERIFY(matches->chooseCurrent());
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.document()->lineMap(0).value(u"SPBM"_s).toString(), u"A3"_s);
        QCOMPARE(w.document()->lineMap(0).value(u"DJ"_s).toDouble(), 8.0);

        // The goods list of the line's "..." button replaces the current line's article.
        bool saveOff = false;
        int listed = 0;
        test::whenModal([&](QWidget *dialog) {
            auto *list = qobject_cast<TXZSP *>(dialog);
            QVERIFY(list);
            saveOff = !list->findChild<QToolButton *>(u"SpeedButton1"_s)->isEnabled();
            listed = list->rowSet()->rowCount();
            list->grid()->setCurrentRow(rowOf(list->rowSet(), u"A5"_s));
            QVERIFY(list->chooseCurrent());
        });
        w.grid()->setCurrentRow(0);
        Q_EMIT w.grid()->buttonClicked(u"SPBM"_s, 0);
        QVERIFY(saveOff);
        QCOMPARE(listed, 5);
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.document()->lineMap(0).value(u"SPBM"_s).toString(), u"A5"_s);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), 5.0);

        // A code typed over the line's code runs the code rule on the copy too.
        RowSetModel *lines = w.lines();
        prompt.clear();
        lines->setData(lines->index(0, lines->fieldIndex(u"SPBM"_s)), u"a3"_s, Qt::EditRole);
        QTRY_COMPARE(w.document()->lineMap(0).value(u"SPBM"_s).toString(), u"A3"_s);
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join(u" | "_s)));
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), 8.0);
        QVERIFY(m_pg.start());
        backOnline(db);
        w.setModified(false);
    }

    // Windows that need the server while it is down (a document, a master list, a report) say
    // so in one message, the sentence of a server out of reach and the engine's reason, and
    // write nothing.
    void otherWindowsSayTheServerCannotBeReached() {
        test::ScriptedPrompt prompt;
        Database &db = m_session->db();
        QVERIFY(db.open(newShop()));
        Trkd purchase;
        TBM_KH customers;
        Tbbrkd report;
        purchase.newDocument();
        QVERIFY(purchase.isLoaded());
        purchase.findChild<QLineEdit *>(u"KHBM"_s)->setText(u"G1"_s);
        purchase.findChild<QLineEdit *>(u"KHMC"_s)->setText(u"供货商"_s);
        QVERIFY(purchase.setLineArticle(purchase.newLine(), u"A1"_s));
        customers.rowSet()->setData(
            customers.rowSet()->index(0, customers.rowSet()->fieldIndex(u"MC"_s)), u"新名字"_s);
        QVERIFY(m_pg.stop());
        const auto saidUnreachable = [&prompt](const char *where) {
            const QString text = prompt.lastText();
            QVERIFY2(text.startsWith(DbError::unreachableText() + u'\n') &&
                         text.size() > DbError::unreachableText().size() + 1,
                     qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(where), text)));
        };
        purchase.saveClicked();
        saidUnreachable("purchase document");
        purchase.approveDocument();
        saidUnreachable("purchase approval");
        QVERIFY(!customers.save());
        saidUnreachable("customers");
        report.summarise();
        saidUnreachable("purchase report");
        QVERIFY(m_pg.start());
        backOnline(db);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM rkd_zb"_s).toInt(), 0);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM rkd_mx"_s).toInt(), 0);
        QCOMPARE(db.scalar(u"SELECT MC FROM bm_kh WHERE BM = 'K1'"_s).toString(), u"会员"_s);
        QCOMPARE(db.scalar(u"SELECT KCSL FROM bm_sp WHERE BM = 'A1'"_s).toDouble(), 10.0);
        purchase.setModified(false);
        customers.setModified(false);
    }
};

int main(int argc, char *argv[]) {
    if (argc >= 4 && qstrcmp(argv[1], "--hand-over") == 0) {
        QCoreApplication app(argc, argv);
        return runHandOver(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    // The probes of a stopped server are many and expected.
    QLoggingCategory::setFilterRules(u"qimora.documents.debug=false"_s);
    tst_OfflineTill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_OfflineTill.moc"
