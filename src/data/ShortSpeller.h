#pragma once

#include "data/Database.h"

#include <QHash>
#include <QString>

namespace qimora {

// ShortSpelling with the initials of BM_JP read through the one connection. The whole table is
// read on first use and kept, so regenerating the short spellings of a long list runs no
// statement per character.
class ShortSpeller {
public:
    explicit ShortSpeller(Database &db);

    // The short spelling of a name (王小明 gives WXM).
    QString spell(const QString &text);
    // What BM_JP stores for one character ("select jp from BM_JP where mc=?"), or empty.
    QString storedInitial(const QString &character);
    // Reads BM_JP again at the next use (after the table was changed).
    void reload() { m_loaded = false; }

    // The speller of the run for this connection: loaded once, shared by every window. A
    // different database behind the connection (another target) starts a new cache.
    static ShortSpeller &shared(Database &db);

private:
    void load();

    Database &m_db;
    QString m_target;
    QHash<QString, QString> m_initials;
    bool m_loaded = false;
};

}  // namespace qimora
