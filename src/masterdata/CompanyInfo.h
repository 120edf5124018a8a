#pragma once

#include <QString>

namespace qimora {

class Database;

// The one row of bm_gsxx: the shop's name and contacts and the defaults other windows read.
struct CompanyInfo {
    QString gsmc, dh, dz;
    QString mrGhs, mrGhsmc;  // default supplier code and name
    QString mrKh, mrKhmc;    // default customer code and name
    QString log;             // background picture, relative to the program folder
    QString bf;              // exit-backup folder
    int xjf = 0;             // yuan of spending per point
    bool hasXjf = false;

    // "select * from bm_GSXX"; an empty table gives an empty record. Throws DbError.
    static CompanyInfo load(Database &db);
    // Writes the row (creates it when the table is empty) in one transaction. Empty texts are
    // stored as nothing (null). Throws DbError.
    void save(Database &db) const;

    // A points rate as typed: an integer from 0 to 10000.
    static bool parsePointsRate(const QString &text, int *value = nullptr);
    // A chosen folder as the backup location, ending with the system's separator ("\" on
    // Windows): appended unless it ends with one.
    static QString backupFolder(const QString &chosen);
};

}  // namespace qimora
