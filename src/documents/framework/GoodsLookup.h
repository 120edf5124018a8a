#pragma once

#include "core/DocumentKinds.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qimora {

class Database;

// The article queries of goods line entry. Rows are bm_sp rows keyed by lower-case column name.
namespace GoodsLookup {

// The article of a code, compared without regard to case (the one spelled exactly as typed
// first); nullopt when there is no such article.
std::optional<QVariantMap> article(Database &db, const QString &code);

// The bar codes a scanner may send for one article: the text itself and, for a GTIN (8, 12, 13
// or 14 digits whose last is the GS1 check digit), the same number in the other GTIN lengths,
// leading zeros added or taken off (UPC-A "123456789012" and EAN-13 "0123456789012").
QStringList barCodeForms(const QString &text);

// The quick selection's match: the short spelling jp or the bar code txm contains the text, or
// the code bm is the text itself, or the bar code is one of the text's barCodeForms; on kinds
// offering stocked goods only, also kcsl<>0. The text is taken literally (its % and _ are
// characters like any other). Case is ignored on both engines, as the SQLite LIKE does for
// Latin letters.
int count(Database &db, const DocumentKind &kind, const QString &text);
// The matching articles (at most limit rows when limit > 0), ordered by code.
QList<QVariantMap> matches(Database &db, const DocumentKind &kind, const QString &text,
                           int limit = 0);

// The articles whose code is the text (without regard to case) or whose bar code is one of
// its barCodeForms, with the kind's stock condition: none, one or two (of several).
QList<QVariantMap> byKey(Database &db, const DocumentKind &kind, const QString &text);

// What a scan or a typed text at the quick selection adds: none, one or two (of several)
// articles. A text that is an article's code or one of its bar codes (with the stock condition)
// answers by key, before any search: that article, or two when several articles carry it.
// Otherwise the first two articles of count()'s condition, in no particular order.
QList<QVariantMap> quickMatch(Database &db, const DocumentKind &kind, const QString &text);

// The search index of the quick selection: an FTS5 trigram table bm_sp_fts kept by triggers on
// SQLite, pg_trgm indexes on PostgreSQL. Made once per database and checked once per
// connection (a rebuild when it no longer matches bm_sp, e.g. after a compaction renumbered
// rows). Matching never depends on it for correctness: every candidate it gives is checked
// against the plain condition, and without it the condition scans. Returns whether the index
// is in use.
bool ensureSearchIndex(Database &db);

// The statement matches() runs (all rows, by code) and its values, for a caller loading a model.
QString matchSql(Database &db, const DocumentKind &kind, const QString &text, QVariantList *values);

// The plain condition and its values (no index).
QString matchCondition(const Database &db, const DocumentKind &kind);
QVariantList matchValues(const QString &text);
// text for a LIKE pattern whose escape character is the backslash: the text's backslashes,
// % and _ stand for themselves.
QString likeLiteral(const QString &text);

// The goods selection list of a category: articles whose lb starts with key (the root "%":
// every article, also those without a category), with the kind's stock condition, by code.
QString categorySql(const DocumentKind &kind, const QString &key);
QVariantList categoryValues(const QString &key);

}  // namespace GoodsLookup

}  // namespace qimora
