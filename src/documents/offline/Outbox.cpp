/*
 * Keeps sales in an SQLite file, each as one row with its header and lines packed into blobs.
 * open() must succeed before any other database call, since it creates the tables and the till's
 * id that the rest read. add() numbers and stores a sale in one transaction, and read() unpacks
 * rows for the two lists. The reason column is the only state: blank means still to send, text
 * means refused, and refuse() and retry() move a sale between the two until remove() deletes it.
 */
#include "documents/offline/Outbox.h"

#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The QVariant is streamed with its type, so dates and numbers come back as such. The stream
// version is pinned and must match unpack(), or files written by a build with another Qt could not
// be read.
QByteArray pack(const QVariant &value) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << value;
    return out;
}

QVariant unpack(const QByteArray &bytes) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    QVariant v;
    s >> v;
    return v;
}

// QVariantList streams inside a QVariant without registering a custom type; read() turns it back
// into maps.
QVariantList toList(const QList<QVariantMap> &lines) {
    QVariantList out;
    for (const QVariantMap &l : lines)
        out << l;
    return out;
}

QDate dayOf(const QVariant &rq) {
    if (rq.typeId() == QMetaType::QDate)
        return rq.toDate();
    // Ten characters cover the date part of ISO text: "2026-12-21T09:30:00" gives 2026-12-21. Text
    // that is no date counts as today.
    const QDate d = QDate::fromString(rq.toString().left(10), Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}

}  // namespace

QString Outbox::defaultFile() {
    return ProgramFolder::file(u"data/outbox.db"_s);
}

bool Outbox::open(const QString &path, QString *error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_db.open(path, {}, true)) {
        if (error)
            *error = m_db.lastError();
        return false;
    }
    try {
        // Another connection (the hand-over) reads while the counter writes; every commit is
        // on disk before it returns.
        m_db.query(u"PRAGMA journal_mode=WAL"_s).next();
        m_db.exec(u"PRAGMA synchronous=FULL"_s);
        Transaction tx(m_db);
        m_db.exec(
            u"CREATE TABLE IF NOT EXISTS outbox_meta (name TEXT NOT NULL PRIMARY KEY, "
            u"value TEXT)"_s);
        // AUTOINCREMENT never hands out the seq of a deleted row again, so ordering by seq stays
        // the order of sale.
        m_db.exec(
            u"CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
            u"sale_id TEXT NOT NULL UNIQUE, number TEXT NOT NULL UNIQUE, made TEXT NOT NULL, "
            u"header BLOB NOT NULL, lines BLOB NOT NULL, reason TEXT)"_s);
        // The counter is kept per day, not per series: changing the series at midday continues the
        // day's sequence.
        m_db.exec(
            u"CREATE TABLE IF NOT EXISTS outbox_series (day TEXT NOT NULL PRIMARY KEY, "
            u"last INTEGER NOT NULL)"_s);
        // The name is the primary key, so on reopening the fresh UUID is ignored and the first id
        // stays.
        m_db.exec(u"INSERT OR IGNORE INTO outbox_meta (name, value) VALUES ('till', ?)"_s,
                  {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        // Closed again so that isOpen() does not report a file whose tables may be missing.
        m_db.close();
        return false;
    }
    return true;
}

QString Outbox::tillId() {
    return m_db.scalar(u"SELECT value FROM outbox_meta WHERE name = 'till'"_s).toString();
}

bool Outbox::isSeries(const QString &text) {
    static const QRegularExpression form(u"^[A-Za-z0-9]{1,3}$"_s);
    return form.match(text).hasMatch();
}

QString Outbox::series(const QString &configured) {
    const QString typed = configured.trimmed();
    // Padded on the left to the three characters isOfflineNumber() expects: "a1" becomes "0A1".
    if (isSeries(typed))
        return typed.toUpper().rightJustified(3, u'0');
    // Derived from the stored id, so the same till gets the same series after each start.
    const QByteArray hash =
        QCryptographicHash::hash(tillId().toUtf8(), QCryptographicHash::Sha256).toHex().toUpper();
    return QString::fromLatin1(hash.left(3));
}

// Series "0A1", 2026-12-21 and sequence 7 give "X0A1261221000007".
QString Outbox::numberOf(const QString &series, const QDate &day, int sequence) {
    return u"X"_s + series + day.toString(u"yyMMdd"_s) +
           QString::number(sequence).rightJustified(6, u'0');
}

bool Outbox::isOfflineNumber(const QString &number) {
    static const QRegularExpression form(u"^X[A-Z0-9]{3}\\d{12}$"_s);
    return form.match(number).hasMatch();
}

OfflineSale Outbox::add(QVariantMap header, QList<QVariantMap> lines, const QString &series) {
    OfflineSale sale;
    const QDate day = dayOf(header.value(u"RQ"_s));
    Transaction tx(m_db);
    const QString dayKey = day.toString(Qt::ISODate);
    m_db.exec(u"INSERT OR IGNORE INTO outbox_series (day, last) VALUES (?, 0)"_s, {dayKey});
    // A new day's row starts at 0, so its first sale gets 1.
    m_db.exec(u"UPDATE outbox_series SET last = last + 1 WHERE day = ?"_s, {dayKey});
    const int sequence =
        m_db.scalar(u"SELECT last FROM outbox_series WHERE day = ?"_s, {dayKey}).toInt();
    sale.number = numberOf(series, day, sequence);
    sale.saleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sale.made = QDateTime::currentDateTime();
    header.insert(u"ID"_s, sale.number);
    // A missing date is filled with the day used in the number, so both agree.
    if (!header.value(u"RQ"_s).isValid() || header.value(u"RQ"_s).isNull())
        header.insert(u"RQ"_s, day);
    for (QVariantMap &l : lines)
        l.insert(u"ID"_s, sale.number);
    sale.header = header;
    sale.lines = lines;
    m_db.exec(u"INSERT INTO outbox (sale_id, number, made, header, lines) VALUES (?, ?, ?, ?, ?)"_s,
              {sale.saleId, sale.number, sale.made.toString(Qt::ISODateWithMs), pack(sale.header),
               pack(toList(sale.lines))});
    sale.seq =
        m_db.scalar(u"SELECT seq FROM outbox WHERE sale_id = ?"_s, {sale.saleId}).toLongLong();
    tx.commit();
    return sale;
}

// The condition is pasted into the SQL, so pass fixed text only, never input.
QList<OfflineSale> Outbox::read(const QString &condition) {
    QList<OfflineSale> out;
    QSqlQuery q = m_db.query(
        u"SELECT seq, sale_id, number, made, header, lines, reason FROM outbox "
        u"WHERE "_s +
        condition + u" ORDER BY seq"_s);
    while (q.next()) {
        OfflineSale s;
        s.seq = q.value(0).toLongLong();
        s.saleId = q.value(1).toString();
        s.number = q.value(2).toString();
        s.made = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
        s.header = unpack(q.value(4).toByteArray()).toMap();
        for (const QVariant &l : unpack(q.value(5).toByteArray()).toList())
            s.lines << l.toMap();
        s.reason = q.value(6).toString();
        out << s;
    }
    return out;
}

QList<OfflineSale> Outbox::waiting() {
    return read(u"reason IS NULL OR reason = ''"_s);
}

QList<OfflineSale> Outbox::refused() {
    // For a NULL reason this comparison yields NULL, not true, which leaves waiting sales out.
    return read(u"reason <> ''"_s);
}

int Outbox::count() {
    return m_db.scalar(u"SELECT COUNT(*) FROM outbox"_s, {}, 0).toInt();
}

// OfflineTill goes online again when this reaches 0, even if count() still includes refused sales.
int Outbox::waitingCount() {
    return m_db.scalar(u"SELECT COUNT(*) FROM outbox WHERE reason IS NULL OR reason = ''"_s, {}, 0)
        .toInt();
}

void Outbox::remove(const QString &saleId) {
    m_db.exec(u"DELETE FROM outbox WHERE sale_id = ?"_s, {saleId});
}

void Outbox::refuse(const QString &saleId, const QString &reason) {
    // A blank reason would make the sale count as waiting, hence the default text.
    m_db.exec(u"UPDATE outbox SET reason = ? WHERE sale_id = ?"_s,
              {reason.trimmed().isEmpty() ? u"服务器拒绝了这笔销售"_s : reason.trimmed(), saleId});
}

void Outbox::retry(const QString &saleId) {
    // The seq is unchanged, so a retried sale goes ahead of newer ones.
    m_db.exec(u"UPDATE outbox SET reason = NULL WHERE sale_id = ?"_s, {saleId});
}

}  // namespace qimora
