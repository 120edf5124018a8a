#pragma once

#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qimora {

// An approved sale made while the server was out of reach, as the till keeps it until the
// server has it: its header and lines as sold (upper-case column names, the prices it was sold
// at), the number of the till's offline series and the id the till gave it.
struct OfflineSale {
    qint64 seq = 0;  // the till's order of its offline sales
    QString saleId;  // unique over all tills; stored with the sale on the server (xsd_zb.LXID)
    QString number;  // the till's offline number, printed on the receipt
    QDateTime made;
    QVariantMap header;
    QList<QVariantMap> lines;
    QString reason;  // why the server refused it; empty while it waits
    // The number the sale had on the server when it was begun online and the server went away
    // during its approval (it may hold the sale under it already); empty when begun offline.
    QString origin() const { return header.value(QStringLiteral("LXYD")).toString(); }
    bool isRefused() const { return !reason.isEmpty(); }
};

// The outbox: the till's own SQLite file of its offline sales (data/outbox.db of the program
// folder). A sale is written and synced before its receipt prints, so a till that dies loses no
// approved sale. A sale leaves the outbox only when the server holds it; a sale the server
// refused stays, with its reason, until it is sent again (retry()) and taken.
//
// Offline numbers: "X", the till's series of three letters or digits, the day (yyMMdd) and a
// six-digit sequence of the day ("XA01261221000001", 16 characters). An online number starts
// with its year's digits, so no online till can ever take one.
class Outbox {
public:
    Outbox() = default;
    Q_DISABLE_COPY_MOVE(Outbox)

    static QString defaultFile();

    // Opens the file at path, making it when missing. False with the reason.
    bool open(const QString &path, QString *error = nullptr);
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }
    Database &db() { return m_db; }

    // The till's own id, made once with the file. Throws DbError.
    QString tillId();
    // The series of the offline numbers: configured when it is one to three letters or digits
    // (upper-cased), else three characters drawn from the till's id. Throws DbError.
    QString series(const QString &configured);
    static bool isSeries(const QString &text);
    static QString numberOf(const QString &series, const QDate &day, int sequence);
    static bool isOfflineNumber(const QString &number);

    // Stores an approved sale: the next number of the series for the day of its RQ (today when
    // empty), a new sale id, header (ID set to the number) and lines, in one transaction
    // synced to disk. Returns the sale as stored. Throws DbError.
    OfflineSale add(QVariantMap header, QList<QVariantMap> lines, const QString &series);

    // The sales still to send, oldest first (refused ones not among them).
    QList<OfflineSale> waiting();
    // The sales the server refused, oldest first.
    QList<OfflineSale> refused();
    // Every sale still here, waiting or refused; the waiting ones alone.
    int count();
    int waitingCount();

    // The server holds the sale: it leaves the outbox.
    void remove(const QString &saleId);
    // The server refused the sale: it stays with the reason.
    void refuse(const QString &saleId, const QString &reason);
    // A refused sale waits to be sent again.
    void retry(const QString &saleId);

private:
    QList<OfflineSale> read(const QString &condition);

    Database m_db;
};

}  // namespace qimora
