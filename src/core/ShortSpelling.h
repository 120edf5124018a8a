#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace qimora {

// The stored initial of one character (the JP of its BM_JP row), or an empty text when there is
// none. The data module answers it from the database; core knows no SQL.
using InitialLookup = std::function<QString(const QString &character)>;

// The short spelling (简拼) of a name, the search key of goods and customers: 王小明 gives WXM,
// A4纸 gives A4Z, abc stays abc. The text is walked as GBK: a one-byte character (0x01..0x7F) is
// kept as it is, a two-byte one gives its PinyinInitial. A character GBK cannot encode is asked
// of the lookup and otherwise left out; a NUL character is left out.
QString ShortSpelling(const QString &text, const InitialLookup &lookup = {});

// The initial of one two-byte GBK character: the letter of the fixed code range (GB2312 level one)
// its code lies in, else the first character of what the lookup stores for it, else nothing.
QString PinyinInitial(const QString &character, const InitialLookup &lookup = {});

// The letter of the fixed range the GBK code (lead byte * 256 + trail byte) lies in, or a null
// QChar when the code lies in no range (the gap 0xD189..0xD1B8, level two, symbols).
QChar rangeInitial(quint16 code);

// The initials the fixed ranges do not cover, derived with ICU's Han-Latin transliteration: every
// two-byte GBK character outside the ranges whose reading starts with a Latin letter, paired with
// that letter in upper case (训 gives X). The rows of BM_JP in a new account set; the derivation
// takes a noticeable fraction of a second, so the program ships its result as a resource.
QList<std::pair<QString, QString>> deriveInitialTable();

}  // namespace qimora
