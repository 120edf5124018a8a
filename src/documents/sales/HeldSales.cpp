#include "documents/sales/HeldSales.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::HeldSales {

namespace {

const QString kSection = u"sy"_s;
const QString kKey = u"gdlb"_s;
const QString kTime = u"yyyy-MM-dd hh:mm:ss"_s;

QList<std::pair<QString, QDateTime>> entries() {
    const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    QList<std::pair<QString, QDateTime>> out;
    for (const QString &entry : ini.value(kSection, kKey).split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u'|');
        if (!parts.value(0).trimmed().isEmpty())
            out.append(
                {parts.value(0).trimmed(), QDateTime::fromString(parts.value(1).trimmed(), kTime)});
    }
    return out;
}

void write(const QList<std::pair<QString, QDateTime>> &list) {
    IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    QStringList parts;
    for (const auto &[id, when] : list)
        parts << id + u'|' + when.toString(kTime);
    ini.setValue(kSection, kKey, parts.join(u';'));
    ini.save();
}

}  // namespace

QList<HeldSale> list(Database &db) {
    const QList<std::pair<QString, QDateTime>> all = entries();
    QList<std::pair<QString, QDateTime>> kept;
    QList<HeldSale> out;
    for (const auto &[id, when] : all) {
        QSqlQuery q = db.query(u"select KHMC, ZJE, SH from xsd_zb where ID=?"_s, {id});
        if (!q.next() || q.value(2).toString().trimmed() == u"T")
            continue;
        kept.append({id, when});
        out.append({id, when, q.value(0).toString(), q.value(1).toDouble()});
    }
    if (kept.size() != all.size())
        write(kept);
    return out;
}

void add(const QString &id, const QDateTime &when) {
    QList<std::pair<QString, QDateTime>> all = entries();
    all.removeIf([&](const auto &e) { return e.first == id; });
    all.append({id, when});
    write(all);
}

void remove(const QString &id) {
    QList<std::pair<QString, QDateTime>> all = entries();
    if (all.removeIf([&](const auto &e) { return e.first == id; }) > 0)
        write(all);
}

}  // namespace qimora::HeldSales
