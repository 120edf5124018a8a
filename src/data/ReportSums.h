#pragma once

#include "data/Database.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <tuple>
#include <vector>

namespace qimora {

// The sums the reports read instead of every document of a range: per kind and day the header
// figures of the approved documents (hz_zb, split by whether they still owe), the figures of
// their lines (hz_mx), and for sales and sales returns the lines per article (hz_sp). See the
// tables in Schema.
//
// They are kept by whatever changes what an approved document counts for, inside that change's
// own transaction: an approval or its cancellation (ApprovalRunner), a settlement moving the open
// amounts of the documents it settles, a date changed while approved (DocumentStore). Such a
// change is bracketed:
//
//     ReportSums sums(db, kind.code, id);   // before its first statement
//     ... the change ...
//     sums.apply();                         // after its last one
//
// The sums then move by the difference between the approved figures of the touched documents
// (the document itself, and those a receipt or payment settles) before and after: nothing of the
// posting's rules is repeated here, and a kind the sums do not keep costs nothing.
// Invariant: after every committed change the kept sums equal the sums of the approved rows.
class ReportSums {
public:
    ReportSums(Database &db, const QString &kindCode, const QString &id);
    Q_DISABLE_COPY_MOVE(ReportSums)
    // Moves the sums by what the change did. Throws DbError (the caller's transaction rolls back).
    void apply();

    // Whether the sums keep a kind ("xsd"); a kind that is not kept is read from its documents.
    static bool keeps(const QString &kindCode);
    // The header figures hz_zb keeps of a kind, and the line figures hz_mx keeps (upper case).
    static QStringList headerFigures(const QString &kindCode);
    static QStringList lineFigures(const QString &kindCode);
    // Whether hz_sp keeps the kind's lines per article (sales and sales returns).
    static bool keepsArticles(const QString &kindCode);
    // Whether the sums are made from a table ("xsd_zb", "xsd_mx"): whatever writes its rows
    // without an approval (an import) rebuilds them.
    static bool madeFrom(const QString &table);

    // Makes every kept sum again from the documents, in one transaction: an account set whose
    // rows were written without the program (an upgrade, an import, generated test shops).
    static void rebuild(Database &db);

private:
    // (kind code, day, still owing) -> count and header figures of the approved documents.
    using Key = std::tuple<QString, qint64, int>;
    using Figures = QMap<Key, std::vector<double>>;
    Figures headerSnapshot() const;
    QDate approvedDay() const;  // the document's date while approved, else invalid
    void moveLines(const QDate &day, int sign) const;

    Database &m_db;
    QString m_kind;
    QString m_id;
    bool m_kept = false;
    Figures m_before;
    QDate m_dayBefore;
};

}  // namespace qimora
