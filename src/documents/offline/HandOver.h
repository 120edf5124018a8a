#pragma once

#include "documents/offline/Outbox.h"

#include <QString>

#include <functional>

namespace qimora {

class Database;

// Sends the outbox's sales to the server once it can be reached again.
//
// Each sale, oldest first, runs in one server transaction through the same document save and
// approval as an online sale (LineDocument::approve: the kind's checks, the save, the articles
// still in 商品资料, SH and the posting; stock may go negative as online), with the sale's id
// stamped into xsd_zb.LXID under its unique index. The sale keeps the header and the lines it
// was sold with (prices, discounts, points). A sale is posted exactly once whatever fails in
// between:
//  - the till dies after the server committed and before the outbox let the sale go: the next
//    hand-over finds its id on the server and only lets it go;
//  - the server or the network goes away in the middle: the transaction is rolled back, the
//    sale and the ones after it wait for the next hand-over;
//  - a sale begun online whose approval the server committed just as it went away: it is found
//    under its online number and let go; a save of it that got through is replaced;
//  - a number of the till's series already stored for another sale (an outbox made again): the
//    sale takes the next free number of its series.
// A sale the server refuses (an article deleted meanwhile, a check) stays in the outbox with
// the reason; the sales after it go on. A sale that met another till in its way (a deadlock, a
// serialization failure), still there after the transaction was run again a few times, is no
// refusal: it waits, with the sales after it, for the next hand-over.
namespace HandOver {

enum class Delivery {
    Posted,         // the server took it now
    AlreadyPosted,  // the server had it from an earlier hand-over
    Refused,        // the server refused it; the reason says why
    Unreachable,    // the server could not be reached; nothing changed
    TryLater        // another till was in the way; nothing changed, the sale waits
};

struct Summary {
    int posted = 0;
    int alreadyPosted = 0;
    int refused = 0;
    bool unreachable = false;  // stopped because the server went out of reach
    bool busy = false;         // stopped at a sale another till was in the way of (TryLater)
    QString error;             // the engine's text when it stopped
};

// One sale to the server. Does not touch the outbox. reason: the refusal's (or the loss's) text.
Delivery send(Database &server, const OfflineSale &sale, QString *reason = nullptr);

// Every waiting sale of the outbox, oldest first; each posted one leaves the outbox, each
// refused one stays with its reason. Stops at the first sale the server cannot be reached for
// or that has to wait (TryLater).
// A failure of the outbox file itself is thrown (DbError). done, when given, hears of each sale
// once the outbox holds its outcome.
Summary run(Database &server, Outbox &outbox,
           const std::function<void(const OfflineSale &, Delivery)> &done = {});

// Whether the server answers now (a statement on it succeeds). Never throws.
bool reachable(Database &server);

}  // namespace HandOver

}  // namespace qimora
