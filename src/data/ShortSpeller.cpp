/*
 * Answers ShortSpelling's question for a character's initial from a hash filled by one query on
 * BM_JP.
 */
#include "data/ShortSpeller.h"

#include "core/ShortSpelling.h"

#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

ShortSpeller::ShortSpeller(Database &db) : m_db(db) {}

void ShortSpeller::load() {
    m_initials.clear();
    m_target = m_db.target();
    QSqlQuery q = m_db.query(u"select mc, jp from BM_JP"_s);
    while (q.next()) {
        const QString jp = q.value(1).toString();
        // Rows with an empty jp are left out; their lookup gives an empty string, as for a
        // character without a row.
        if (!jp.isEmpty())
            m_initials.insert(q.value(0).toString(), jp);
    }
    m_loaded = true;
}

QString ShortSpeller::storedInitial(const QString &character) {
    if (!m_loaded || m_target != m_db.target())
        load();
    return m_initials.value(character);
}

QString ShortSpeller::spell(const QString &text) {
    return ShortSpelling(text, [this](const QString &c) { return storedInitial(c); });
}

ShortSpeller &ShortSpeller::shared(Database &db) {
    static std::unique_ptr<ShortSpeller> speller;
    // Compares the object's address, not its target: another Database replaces the speller, and
    // references returned earlier then dangle.
    if (!speller || &speller->m_db != &db)
        speller = std::make_unique<ShortSpeller>(db);
    return *speller;
}

}  // namespace qimora
