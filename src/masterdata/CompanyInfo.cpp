/*
 * Moves the shop's record between its database row and the struct, and checks two inputs for it.
 * load() reads by column name, while save() binds by position and chooses between insert and
 * update by whether a row exists.
 */
#include "masterdata/CompanyInfo.h"

#include "data/Database.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

CompanyInfo CompanyInfo::load(Database &db) {
    CompanyInfo c;
    QSqlQuery q = db.query(u"select * from bm_GSXX"_s);
    if (!q.next())
        return c;
    const QSqlRecord r = q.record();
    auto text = [&](const char16_t *name) {
        const int i = r.indexOf(QString::fromUtf16(name));
        // A column that the table lacks reads as empty text instead of failing the load.
        return i < 0 ? QString() : q.value(i).toString();
    };
    c.gsmc = text(u"GSMC");
    c.dh = text(u"DH");
    c.dz = text(u"DZ");
    c.mrGhs = text(u"MR_GHS");
    c.mrGhsmc = text(u"MR_GHSMC");
    c.mrKh = text(u"MR_KH");
    c.mrKhmc = text(u"MR_KHMC");
    c.log = text(u"LOG");
    c.bf = text(u"BF");
    const int x = r.indexOf(u"XJF"_s);
    // Keeps a rate that was not set apart from a stored 0, since xjf is 0 in both cases.
    c.hasXjf = x >= 0 && !q.value(x).isNull();
    c.xjf = c.hasXjf ? q.value(x).toInt() : 0;
    return c;
}

void CompanyInfo::save(Database &db) const {
    auto v = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // The order follows the column lists of both statements below, with DZ before DH, and must
    // change together with them.
    const QVariantList values{v(gsmc), v(dz),     v(dh),  v(mrGhs), v(mrGhsmc),
                              v(mrKh), v(mrKhmc), v(log), v(bf),    xjf};
    Transaction tx(db);
    // The update has no where clause, so it relies on the table holding a single row.
    if (db.scalar(u"select count(*) from bm_gsxx"_s, {}, 0).toInt() == 0)
        db.exec(
            u"insert into bm_gsxx (GSMC,DZ,DH,MR_GHS,MR_GHSMC,MR_KH,MR_KHMC,LOG,BF,xjf) "
            u"values (?,?,?,?,?,?,?,?,?,?)"_s,
            values);
    else
        db.exec(
            u"update bm_gsxx set GSMC=?,DZ=?,DH=?,MR_GHS=?,MR_GHSMC=?,MR_KH=?,MR_KHMC=?,"
            u"LOG=?,BF=?,xjf=?"_s,
            values);
    tx.commit();
}

bool CompanyInfo::parsePointsRate(const QString &text, int *value) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // On a refusal *value keeps what it had.
    if (!ok || n < 0 || n > 10000)
        return false;
    if (value)
        *value = n;
    return true;
}

QString CompanyInfo::backupFolder(const QString &chosen) {
    // The backup appends its file name directly, so the folder ends with the separator of the
    // system ("\" on Windows; "/" here, where a backslash would be part of a file name).
    const QString native = QDir::toNativeSeparators(chosen);
    // An empty choice stays empty; with a separator added it would name the root folder.
    if (native.isEmpty() || native.endsWith(QDir::separator()))
        return native;
    return native + QDir::separator();
}

}  // namespace qimora
