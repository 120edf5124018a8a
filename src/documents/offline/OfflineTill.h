#pragma once

#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "documents/framework/Document.h"
#include "documents/offline/Outbox.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace qimora {

class LineDocument;

// The counter's side of selling while the shop server is out of reach, without widgets: when
// to go offline, selling on the local copy (LocalCopy), approving into the outbox (Outbox), and
// the background that keeps the copy fresh, finds the server again and hands the sales over
// (HandOver). The sales window only wires its controls to it.
//
//  - Only a till on a server sells offline, and only while the switch is on ([sy] lxxs) and the
//    copy was filled once; on an SQLite account set nothing of this is active.
//  - The till goes offline only for a failure that says the server cannot be reached
//    (DbError::isUnreachable), never for another error; takeOver() says so once.
//  - Offline a sale takes cash only: the customer's debt and stored value live on the server,
//    so a sale that leaves anything unpaid is refused with the reason. The points of the sale
//    are figured from the copy's rate and reach the customer with the hand-over.
//  - The approval writes the sale into the outbox (synced) before anything is printed; the
//    document then carries the offline number and shows as approved.
//  - The background runs on a thread of its own with its own connections: the copy is
//    refreshed at start (the sign-in) and every refresh period, the server is checked every few
//    seconds; once it answers, the outbox is handed over and, when it is empty, the till is
//    online again.
//  - A program has one till: every sales window open at once sells through the same one
//    (shared()), so they share the copy, the outbox, the background and the offline state, and
//    each shows the same mark and count.
class OfflineTill final : public QObject {
    Q_OBJECT

public:
    struct Options {
        bool enabled = true;     // [sy] lxxs
        QString series;          // [sy] lxxl
        int refreshMinutes = 5;  // [sy] lxsx
        QString copyFile;        // empty: LocalCopy::defaultFile()
        QString outboxFile;      // empty: Outbox::defaultFile()
        int checkSeconds = 5;    // between checks of the server while offline or sales wait
        bool operator==(const Options &) const = default;
    };

    OfflineTill(Database &server, const Options &options, QObject *parent = nullptr);
    ~OfflineTill() override;
    Q_DISABLE_COPY_MOVE(OfflineTill)

    // The program's till on server, started: the one every sales window holds while it is open,
    // made by the first that asks. A later window's options (the till settings read again) are
    // taken over by it (setOptions).
    static std::shared_ptr<OfflineTill> shared(Database &server, const Options &options);
    // Changed settings: the switch, the series of the next offline sales and the refresh period
    // apply from now on; the files and the offline state stay.
    void setOptions(const Options &options);
    const Options &options() const { return m_options; }

    // A till on a server with offline selling switched on.
    bool isAvailable() const;
    // Opens the outbox and starts the background. Does nothing on an SQLite account set, nor
    // when offline selling is switched off and the outbox holds no sale from before.
    void start();
    bool isOffline() const { return m_offline; }

    // A statement of the counter failed with e. When e says the server cannot be reached and
    // the till can sell offline, the till goes offline; returns true only when it went offline
    // now (the counter says so once), false when it already was or cannot.
    bool takeOver(const DbError &e);
    // Back online by hand (tests; the background does it when the outbox is empty).
    void setOnline();

    // The local copy the counter reads offline (open while offline).
    Database &copy() { return m_copy; }
    // Starts a new sale on doc without the server: the walk-in customer of the copy, today,
    // the signed-in employee as 经办人 and 制单人.
    Outcome startSale(LineDocument &doc);
    // The customer of code from the copy: code and name, price level and discount of new lines;
    // "您所输入的编码不存在！" when the copy has no such customer.
    Outcome setCustomer(LineDocument &doc, const QString &code);
    // Approves doc into the outbox: the kind's checks, cash only; the sale's number becomes
    // the next of the till's offline series and SH "T".
    Outcome approve(LineDocument &doc);

    // Sales in the outbox (waiting or refused), read now.
    int waitingCount();
    // The same as last counted (by a round, an approval or waitingCount()): what the mark shows.
    int lastWaitingCount() const { return m_waiting; }
    QList<OfflineSale> refusedSales();
    // A refused sale is sent again with the next round (which starts now).
    void retry(const QString &saleId);
    QDateTime copyRefreshedAt();
    // Runs a background round now.
    void checkNow();
    Outbox &outbox() { return m_outbox; }

Q_SIGNALS:
    void offlineChanged(bool offline);
    void waitingChanged(int count);
    void copyRefreshed(const QDateTime &at);

private:
    struct Round;
    struct Worker;
    void roundDone(const Round &round);
    bool openCopy();

    Database &m_server;
    QString m_target;  // the server's target when the till was made
    Options m_options;
    int m_waiting = 0;
    Database m_copy;
    Outbox m_outbox;
    bool m_offline = false;
    QThread *m_thread = nullptr;
    QObject *m_workerObject = nullptr;
    std::shared_ptr<Worker> m_worker;
};

}  // namespace qimora
