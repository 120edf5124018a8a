#include "data/ReportSums.h"

#include "data/Schema.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The kinds kept, and for receipts and payments the kinds whose open amounts they settle.
struct KeptKind {
    const char16_t *code;
    bool articles;                          // hz_sp keeps its lines per article
    std::vector<const char16_t *> settles;  // kinds whose QK its approval moves
};
const std::vector<KeptKind> &keptKinds() {
    static const std::vector<KeptKind> all{
        {u"rkd", false, {}},
        {u"thd", false, {}},
        {u"xsd", true, {}},
        {u"xtd", true, {}},
        {u"skd", false, {u"xsd", u"xtd"}},
        {u"fkd", false, {u"rkd", u"thd"}},
    };
    return all;
}

const KeptKind *kept(const QString &code) {
    for (const KeptKind &k : keptKinds())
        if (code.compare(QString::fromUtf16(k.code), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QString headerTable(const QString &code) {
    return code.toLower() + u"_zb"_s;
}
QString lineTable(const QString &code) {
    return code.toLower() + u"_mx"_s;
}

// The columns of `wanted` the table has, in that order.
QStringList present(const QString &table, const QStringList &wanted) {
    QStringList out;
    const TableDef *def = Schema::table(table);
    for (const QString &c : wanted)
        if (def && def->column(c))
            out << c;
    return out;
}

const QStringList allHeaderFigures{u"ZSL"_s, u"ZJE"_s, u"SF"_s,  u"SS"_s,
                                   u"SK"_s,  u"QK"_s,  u"ZML"_s, u"CS"_s};
const QStringList allLineFigures{u"SL"_s,  u"JE"_s, u"JJ"_s, u"ML"_s,  u"ZSL"_s,
                                 u"ZJE"_s, u"SS"_s, u"QK"_s, u"BCSK"_s};

// QF of a header row: 1 when it still owes (QK > 0), 0 when not (QK <= 0), 2 without a QK.
QString owingExpr(const QString &code) {
    return present(headerTable(code), {u"QK"_s}).isEmpty()
               ? u"2"_s
               : u"CASE WHEN QK > 0 THEN 1 WHEN QK <= 0 THEN 0 ELSE 2 END"_s;
}

QString sumsOf(const QStringList &columns, const QString &prefix = {}) {
    QString out;
    for (const QString &c : columns)
        out += u", COALESCE(SUM("_s + prefix + c + u"), 0)"_s;
    return out;
}

// "X = round(t.X + excluded.X, 4)" for an upsert that adds.
QString adding(const QString &table, const QStringList &columns) {
    QStringList sets;
    for (const QString &c : columns)
        sets << c + u" = round("_s + table + u'.' + c + u" + excluded."_s + c + u", 4)"_s;
    return sets.join(u", "_s);
}

// A bound date where the engine cannot tell its type from the place it stands in (the select
// list of INSERT ... SELECT).
QString boundDate(const Database &db) {
    return db.dialect().isPostgres() ? u"CAST(? AS DATE)"_s : u"?"_s;
}

}  // namespace

bool ReportSums::keeps(const QString &kindCode) {
    return kept(kindCode) != nullptr;
}

QStringList ReportSums::headerFigures(const QString &kindCode) {
    return keeps(kindCode) ? present(headerTable(kindCode), allHeaderFigures) : QStringList();
}

QStringList ReportSums::lineFigures(const QString &kindCode) {
    return keeps(kindCode) ? present(lineTable(kindCode), allLineFigures) : QStringList();
}

bool ReportSums::keepsArticles(const QString &kindCode) {
    const KeptKind *k = kept(kindCode);
    return k && k->articles;
}

bool ReportSums::madeFrom(const QString &table) {
    const QString t = table.toLower();
    return (t.endsWith(u"_zb"_s) || t.endsWith(u"_mx"_s)) && keeps(t.left(t.size() - 3));
}

ReportSums::ReportSums(Database &db, const QString &kindCode, const QString &id)
    : m_db(db), m_kind(kindCode.toLower()), m_id(id), m_kept(keeps(kindCode)) {
    if (!m_kept)
        return;
    m_before = headerSnapshot();
    m_dayBefore = approvedDay();
}

QDate ReportSums::approvedDay() const {
    QSqlQuery q = m_db.query(u"SELECT RQ FROM "_s + headerTable(m_kind) +
                                 u" WHERE ID = ? AND SH = ? AND RQ IS NOT NULL"_s,
                             {m_id, u"T"_s});
    return q.next() ? q.value(0).toDate() : QDate();
}

// The approved figures per (kind, day, owing) of the document and of those it settles.
ReportSums::Figures ReportSums::headerSnapshot() const {
    Figures out;
    const KeptKind *k = kept(m_kind);
    QList<QPair<QString, QString>> parts;  // kind, condition on ID
    parts << qMakePair(m_kind, u"ID = ?"_s);
    for (const char16_t *settled : k->settles)
        parts << qMakePair(
            QString::fromUtf16(settled),
            u"ID IN (SELECT DJ_ID FROM "_s + lineTable(m_kind) + u" WHERE ID = ?)"_s);
    for (const auto &[code, condition] : parts) {
        const QStringList figures = headerFigures(code);
        const QString owing = owingExpr(code);
        QSqlQuery q = m_db.query(u"SELECT RQ, "_s + owing + u", COUNT(*)"_s + sumsOf(figures) +
                                     u" FROM "_s + headerTable(code) + u" WHERE SH = ? AND "_s +
                                     condition + u" AND RQ IS NOT NULL GROUP BY RQ, "_s + owing,
                                 {u"T"_s, m_id});
        while (q.next()) {
            std::vector<double> v;
            for (int i = 2; i < 3 + figures.size(); ++i)
                v.push_back(q.value(i).toDouble());
            out.insert({code, q.value(0).toDate().toJulianDay(), q.value(1).toInt()}, v);
        }
    }
    return out;
}

void ReportSums::moveLines(const QDate &day, int sign) const {
    const QString lines = lineTable(m_kind);
    const QStringList figures = lineFigures(m_kind);
    const QString times = sign < 0 ? u"-"_s : QString();
    QString select = u"SELECT ?, "_s + boundDate(m_db) + u", "_s + times + u"COUNT(*)"_s;
    for (const QString &c : figures)
        select += u", "_s + times + u"COALESCE(SUM("_s + c + u"), 0)"_s;
    m_db.exec(u"INSERT INTO hz_mx (LX, RQ, MXS, "_s + figures.join(u", "_s) + u") "_s + select +
                  u" FROM "_s + lines + u" WHERE ID = ? HAVING COUNT(*) > 0 "_s +
                  u"ON CONFLICT (LX, RQ) DO UPDATE SET "_s +
                  adding(u"hz_mx"_s, QStringList{u"MXS"_s} + figures),
              {m_kind, day, m_id});
    if (!keepsArticles(m_kind))
        return;
    m_db.exec(u"INSERT INTO hz_sp (LX, RQ, SPBM, SL, JE) SELECT ?, "_s + boundDate(m_db) +
                  u", COALESCE(SPBM, ''), "_s + times + u"COALESCE(SUM(SL), 0), "_s + times +
                  u"COALESCE(SUM(JE), 0) FROM "_s + lines +
                  u" WHERE ID = ? GROUP BY COALESCE(SPBM, '') "_s +
                  u"ON CONFLICT (LX, RQ, SPBM) DO UPDATE SET "_s +
                  adding(u"hz_sp"_s, {u"SL"_s, u"JE"_s}),
              {m_kind, day, m_id});
}

void ReportSums::apply() {
    if (!m_kept)
        return;
    // Header figures: the difference of the snapshots, per kind, day and owing.
    const Figures after = headerSnapshot();
    QMap<Key, std::vector<double>> moves;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        moves[it.key()] = it.value();
    for (auto it = m_before.constBegin(); it != m_before.constEnd(); ++it) {
        std::vector<double> &m = moves[it.key()];
        m.resize(it.value().size(), 0.0);
        for (size_t i = 0; i < m.size(); ++i)
            m[i] -= it.value()[i];
    }
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it) {
        const auto &[code, day, owing] = it.key();
        const std::vector<double> &v = it.value();
        bool any = false;
        for (double x : v)
            any = any || std::abs(x) > 1e-9;
        if (!any)
            continue;
        const QStringList figures = headerFigures(code);
        QStringList columns{u"LX"_s, u"RQ"_s, u"QF"_s, u"DJS"_s};
        columns << figures;
        QVariantList values{code, QDate::fromJulianDay(day), owing};
        for (double x : v)
            values << x;
        m_db.exec(u"INSERT INTO hz_zb ("_s + columns.join(u", "_s) + u") VALUES ("_s +
                      QStringList(columns.size(), u"?"_s).join(u", "_s) +
                      u") ON CONFLICT (LX, RQ, QF) DO UPDATE SET "_s +
                      adding(u"hz_zb"_s, columns.mid(3)),
                  values);
    }
    // Lines: they do not change while approved; they leave the day they counted on and join
    // the day they count on now.
    const QDate dayAfter = approvedDay();
    if (m_dayBefore == dayAfter)
        return;
    if (m_dayBefore.isValid())
        moveLines(m_dayBefore, -1);
    if (dayAfter.isValid())
        moveLines(dayAfter, 1);
}

void ReportSums::rebuild(Database &db) {
    Transaction tx(db);
    for (const QString &t : {u"hz_zb"_s, u"hz_mx"_s, u"hz_sp"_s})
        db.exec(u"DELETE FROM "_s + t);
    for (const KeptKind &k : keptKinds()) {
        // The code comes from the fixed list above, never from input.
        const QString code = QString::fromUtf16(k.code);
        const QString literal = u'\'' + code + u'\'';
        const QStringList header = headerFigures(code);
        const QString owing = owingExpr(code);
        db.exec(u"INSERT INTO hz_zb (LX, RQ, QF, DJS"_s +
                    (header.isEmpty() ? QString() : u", "_s + header.join(u", "_s)) +
                    u") SELECT "_s + literal + u", RQ, "_s + owing + u", COUNT(*)"_s +
                    sumsOf(header) + u" FROM "_s + headerTable(code) +
                    u" WHERE SH = ? AND RQ IS NOT NULL GROUP BY RQ, "_s + owing,
                {u"T"_s});
        const QStringList lines = lineFigures(code);
        const QString approvedLines = u" FROM "_s + lineTable(code) + u" m JOIN "_s +
                                      headerTable(code) +
                                      u" z ON z.ID = m.ID WHERE z.SH = ? AND z.RQ IS NOT NULL"_s;
        db.exec(u"INSERT INTO hz_mx (LX, RQ, MXS, "_s + lines.join(u", "_s) + u") SELECT "_s +
                    literal + u", z.RQ, COUNT(*)"_s + sumsOf(lines, u"m."_s) + approvedLines +
                    u" GROUP BY z.RQ"_s,
                {u"T"_s});
        if (k.articles)
            db.exec(u"INSERT INTO hz_sp (LX, RQ, SPBM, SL, JE) SELECT "_s + literal +
                        u", z.RQ, COALESCE(m.SPBM, ''), COALESCE(SUM(m.SL), 0), "_s +
                        u"COALESCE(SUM(m.JE), 0)"_s + approvedLines +
                        u" GROUP BY z.RQ, COALESCE(m.SPBM, '')"_s,
                    {u"T"_s});
    }
    tx.commit();
}

}  // namespace qimora
