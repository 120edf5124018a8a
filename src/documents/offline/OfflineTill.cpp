#include "documents/offline/OfflineTill.h"

#include "data/Session.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/LineDocument.h"
#include "documents/offline/HandOver.h"
#include "documents/offline/LocalCopy.h"
#include "documents/sales/CustomerTerms.h"
#include "documents/sales/SalesPoints.h"

#include <QElapsedTimer>
#include <QFile>

#include <QThread>
#include <QTimer>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// What a background round found, for the counter's thread.
struct OfflineTill::Round {
    bool reachable = false;
    int count = -1;    // sales in the outbox, refused ones too; -1 when it could not be read
    int waiting = -1;  // of them, those still to send
    QDateTime refreshed;
    int generation = 0;  // the counter's state the round began from
};

// The background's own connections, made, used and closed on its thread.
struct OfflineTill::Worker {
    Database::Opener opener;
    QString copyFile;
    QString outboxFile;
    std::atomic<qint64> refreshMs = 5 * 60 * 1000;
    Database server;
    Outbox outbox;
    QElapsedTimer sinceRefresh;  // invalid: not refreshed yet
    // Bumped by the counter whenever it changes what a round's findings depend on (it went
    // offline, a sale went into the outbox): a round begun before tells nothing about now.
    std::atomic<int> generation = 0;

    Round run() {
        Round r;
        r.generation = generation;
        if (!server.isOpen() && !opener(server)) {
            qCDebug(lcDocuments).noquote() << "offline: server not reached" << server.lastError();
            return r;
        }
        r.reachable = HandOver::reachable(server);
        if (!r.reachable)
            return r;
        try {
            QString error;
            if (!outbox.isOpen() && !outbox.open(outboxFile, &error))
                throw DbError(error);
            const HandOver::Summary sent = HandOver::run(server, outbox);
            if (sent.posted + sent.alreadyPosted + sent.refused > 0)
                qCInfo(lcDocuments).noquote()
                    << "offline: handed over" << sent.posted + sent.alreadyPosted << "sales,"
                    << sent.refused << "refused";
            r.reachable = !sent.unreachable;
            r.count = outbox.count();
            r.waiting = outbox.waitingCount();
        } catch (const DbError &e) {
            qCWarning(lcDocuments).noquote() << "offline: outbox" << e.message();
        }
        if (r.reachable && (!sinceRefresh.isValid() || sinceRefresh.hasExpired(refreshMs))) {
            try {
                LocalCopy::refresh(server, copyFile);
                sinceRefresh.start();
                r.refreshed = QDateTime::currentDateTime();
            } catch (const DbError &e) {
                qCWarning(lcDocuments).noquote()
                    << "offline: local copy not refreshed" << e.message();
                if (e.isUnreachable())
                    r.reachable = false;
            }
        }
        return r;
    }
};

namespace {

OfflineTill::Options withFiles(OfflineTill::Options options) {
    if (options.copyFile.isEmpty())
        options.copyFile = LocalCopy::defaultFile();
    if (options.outboxFile.isEmpty())
        options.outboxFile = Outbox::defaultFile();
    return options;
}

qint64 refreshPeriodMs(const OfflineTill::Options &options) {
    return qint64(std::max(1, options.refreshMinutes)) * 60 * 1000;
}

}  // namespace

OfflineTill::OfflineTill(Database &server, const Options &options, QObject *parent)
    : QObject(parent), m_server(server), m_target(server.target()), m_options(withFiles(options)) {}

std::shared_ptr<OfflineTill> OfflineTill::shared(Database &server, const Options &options) {
    // Held by the windows, not here: the till stops with the last of them.
    static std::weak_ptr<OfflineTill> current;
    std::shared_ptr<OfflineTill> till = current.lock();
    // Another connection, or the same one opened on another account set, is another till.
    if (till && (&till->m_server != &server || till->m_target != server.target()))
        till.reset();
    if (till) {
        till->setOptions(options);
        return till;
    }
    till = std::make_shared<OfflineTill>(server, options);
    till->start();
    till->m_waiting = till->waitingCount();
    current = till;
    return till;
}

void OfflineTill::setOptions(const Options &options) {
    const Options next = withFiles(options);
    if (next == m_options)
        return;
    // The files are the program folder's: a till keeps its own.
    const QString copyFile = m_options.copyFile;
    const QString outboxFile = m_options.outboxFile;
    m_options = next;
    m_options.copyFile = copyFile;
    m_options.outboxFile = outboxFile;
    if (m_worker)
        m_worker->refreshMs = refreshPeriodMs(m_options);
    start();  // switched on: the background begins now
}

OfflineTill::~OfflineTill() {
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

bool OfflineTill::isAvailable() const {
    return m_options.enabled && m_server.dialect().isPostgres();
}

void OfflineTill::start() {
    if (m_thread || !m_server.dialect().isPostgres())
        return;
    // Switched off, the till sells offline no more, but the sales its outbox holds from before
    // still go to the server.
    if (!m_options.enabled && !QFile::exists(m_options.outboxFile))
        return;
    QString error;
    if (!m_outbox.open(m_options.outboxFile, &error))
        qCWarning(lcDocuments).noquote() << "offline: outbox not opened" << error;
    if (!m_options.enabled && waitingCount() == 0) {
        m_outbox.close();
        return;
    }
    m_worker = std::make_shared<Worker>();
    m_worker->opener = m_server.opener();
    m_worker->copyFile = m_options.copyFile;
    m_worker->outboxFile = m_options.outboxFile;
    m_worker->refreshMs = refreshPeriodMs(m_options);
    m_thread = new QThread(this);
    m_workerObject = new QObject;
    m_workerObject->moveToThread(m_thread);
    const std::shared_ptr<Worker> worker = m_worker;
    QObject *context = m_workerObject;
    const int interval = std::max(1, m_options.checkSeconds) * 1000;
    connect(m_thread, &QThread::started, context, [this, worker, context, interval] {
        auto *timer = new QTimer(context);
        const auto round = [this, worker] {
            const Round r = worker->run();
            QMetaObject::invokeMethod(
                this, [this, r] { roundDone(r); }, Qt::QueuedConnection);
        };
        connect(timer, &QTimer::timeout, context, round);
        timer->start(interval);
        round();
    });
    // The connections close on the thread that used them.
    connect(
        m_thread, &QThread::finished, context,
        [worker, context] {
            worker->server.close();
            worker->outbox.close();
            delete context;
        },
        Qt::DirectConnection);
    m_thread->start();
}

void OfflineTill::checkNow() {
    if (!m_workerObject)
        return;
    const std::shared_ptr<Worker> worker = m_worker;
    QMetaObject::invokeMethod(m_workerObject, [this, worker] {
        const Round r = worker->run();
        QMetaObject::invokeMethod(
            this, [this, r] { roundDone(r); }, Qt::QueuedConnection);
    });
}

void OfflineTill::roundDone(const Round &round) {
    if (m_worker && round.generation != m_worker->generation)
        return;  // begun before the counter's last change: the next round tells
    if (round.refreshed.isValid())
        Q_EMIT copyRefreshed(round.refreshed);
    if (round.count >= 0 && round.count != m_waiting) {
        m_waiting = round.count;
        Q_EMIT waitingChanged(round.count);
    }
    // Refused sales wait for a person; they keep no till offline.
    if (m_offline && round.reachable && round.waiting == 0)
        setOnline();
}

bool OfflineTill::openCopy() {
    if (m_copy.isOpen())
        return true;
    QString error;
    if (!LocalCopy::open(m_copy, m_options.copyFile, &error)) {
        qCWarning(lcDocuments).noquote() << "offline: cannot sell offline:" << error;
        return false;
    }
    return true;
}

bool OfflineTill::takeOver(const DbError &e) {
    if (m_offline || !isAvailable() || !e.isUnreachable())
        return false;
    if (!m_outbox.isOpen()) {
        QString error;
        if (!m_outbox.open(m_options.outboxFile, &error)) {
            qCWarning(lcDocuments).noquote() << "offline: outbox not opened" << error;
            return false;
        }
    }
    if (!openCopy())
        return false;
    qCWarning(lcDocuments).noquote()
        << "offline: server out of reach, selling offline:" << e.message();
    m_offline = true;
    if (m_worker)
        ++m_worker->generation;
    Q_EMIT offlineChanged(true);
    return true;
}

void OfflineTill::setOnline() {
    if (!m_offline)
        return;
    m_offline = false;
    Q_EMIT offlineChanged(false);
}

namespace {

// The customer's terms as an offline sale takes them: the account figures and the points live
// on the server, so the sale shows them as 0 and earns its points when it reaches it.
CustomerTerms offlineTerms(CustomerTerms terms) {
    terms.balance = 0;
    terms.debt = 0;
    terms.pointsRate = 0;
    return terms;
}

}  // namespace

Outcome OfflineTill::startSale(LineDocument &doc) {
    CustomerTerms terms;
    QString employee;
    try {
        const QString walkIn = m_copy.scalar(u"SELECT MR_KH FROM bm_gsxx"_s).toString().trimmed();
        terms = CustomerTerms::load(m_copy, walkIn);
        if (!terms.found)
            terms.code = walkIn;
        const QString code = Session::exists() ? Session::current().operatorCode() : QString();
        employee = m_copy.scalar(u"SELECT MC FROM bm_yg WHERE BM = ?"_s, {code}).toString();
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "offline: new sale" << e.message();
        return Outcome::failure(withReason(u"读取本地资料失败！"_s, e.message()));
    }
    // An empty sale under a number nothing is stored under. The server's part of loading fails
    // offline and is passed over: the sale is never saved by the document, it goes into the
    // outbox with a number of the till's series.
    doc.load(u"X"_s);
    for (const QString &column : doc.kind().headerColumns)
        doc.setHeaderValue(column, QVariant(), true);
    doc.setHeaderValue(u"ID"_s, u"X"_s, true);
    doc.setHeaderValue(u"RQ"_s, QDate::currentDate(), true);
    doc.setHeaderValue(u"SH"_s, u"F"_s, true);
    doc.applyCustomerTerms(offlineTerms(terms));
    doc.setHeaderValue(u"JBR"_s, employee, true);
    doc.setHeaderValue(u"ZDR"_s, employee, true);
    doc.setPaymentEntered(false);
    doc.setModified(false);
    return Outcome::done();
}

Outcome OfflineTill::setCustomer(LineDocument &doc, const QString &code) {
    CustomerTerms terms;
    try {
        terms = CustomerTerms::load(m_copy, code.trimmed());
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "offline: customer" << e.message();
        return Outcome::failure(withReason(u"读取失败！"_s, e.message()));
    }
    if (!terms.found)
        return Outcome::plain(u"您所输入的编码不存在！"_s);
    doc.applyCustomerTerms(offlineTerms(terms));
    return Outcome::done();
}

Outcome OfflineTill::approve(LineDocument &doc) {
    if (!doc.isLoaded())
        return {false, Outcome::Message::None, {}};
    if (doc.isApproved())
        return Outcome::failure(u"当前单据已审核，不能重复审核！"_s);
    if (Outcome c = doc.checks(LineDocument::CheckPurpose::Approve); !c.ok)
        return c;
    if (doc.filledLineCount() == 0)
        return Outcome::failure(doc.kind().noLinesText);
    const double due = doc.headerNumber(u"ZJE"_s);
    const double cash = doc.paymentValue().value_or(0);
    if (due > 0 && cash + 0.005 < due)
        return Outcome::failure(
            u"离线销售只收现金：实收不足应收，不能记入客户欠款或使用账户余额"
            u"（客户的账户在服务器上）。"_s);
    QList<QVariantMap> lines;
    for (int r = 0; r < doc.lines()->rowCount(); ++r) {
        const QVariantMap line = doc.lineMap(r);
        if (!isBlankValue(line.value(u"SPBM"_s)))
            lines << line;
    }
    QVariantMap header;
    for (const QString &column : doc.kind().headerColumns)
        header.insert(column, doc.headerValue(column));
    header.insert(u"SH"_s, u"T"_s);
    header.insert(u"QK"_s, 0.0);
    // A sale begun online may be stored on the server under its number already: the hand-over
    // looks there first.
    if (doc.number() != u"X")
        header.insert(u"LXYD"_s, doc.number());
    OfflineSale sale;
    try {
        // Points as the copy's rate gives them for this customer (the walk-in customer earns
        // none); they reach the customer with the hand-over.
        header.insert(u"JF"_s,
                      SalesPoints::earned(due, SalesPoints::rate(
                                                   m_copy, doc.headerValue(u"KHBM"_s).toString())));
        sale = m_outbox.add(header, lines, m_outbox.series(m_options.series));
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "offline: sale not stored" << e.message();
        return Outcome::failure(withReason(doc.kind().approveFailedText, e.message()));
    }
    for (auto it = sale.header.constBegin(); it != sale.header.constEnd(); ++it) {
        if (it.key() != u"ID" && it.key() != u"SH")
            doc.setHeaderValue(it.key(), it.value(), true);
    }
    doc.takeApprovedElsewhere(sale.number);
    if (m_worker)
        ++m_worker->generation;
    m_waiting = waitingCount();
    Q_EMIT waitingChanged(m_waiting);
    return Outcome::success(doc.kind().approveDoneText);
}

int OfflineTill::waitingCount() {
    if (!m_outbox.isOpen())
        return 0;
    try {
        return m_outbox.count();
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "offline: outbox" << e.message();
        return 0;
    }
}

QList<OfflineSale> OfflineTill::refusedSales() {
    if (!m_outbox.isOpen())
        return {};
    return m_outbox.refused();
}

void OfflineTill::retry(const QString &saleId) {
    m_outbox.retry(saleId);
    if (m_worker)
        ++m_worker->generation;
    checkNow();
}

QDateTime OfflineTill::copyRefreshedAt() {
    Database probe;
    Database *copy = &m_copy;
    if (!m_copy.isOpen()) {
        if (!LocalCopy::open(probe, m_options.copyFile))
            return {};
        copy = &probe;
    }
    try {
        return LocalCopy::refreshedAt(*copy);
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "offline: local copy" << e.message();
        return {};
    }
}

}  // namespace qimora
