/*
 * Turns the articles of bm_sp into stock-take lines, reading and writing in a single pass. Each
 * record becomes a staged row of the row set, and one appendStaged at the end, or on a failure,
 * adds them all to the lines already there. Column positions are looked up once before the loop,
 * so no name is searched for per article.
 */
#include "documents/purchasing/StockTakeGeneration.h"

#include "data/Database.h"
#include "data/RowReader.h"
#include "data/RowSetModel.h"

#include <QStringDecoder>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace qimora::StockTakeGeneration {

int appendLines(Database &db, RowSetModel &lines, const QString &documentId, bool withZeroStock) {
    const QString sql = u"select bm, mc, txm, xh, dw, sccj, kcsl, kcje from bm_sp"_s +
                        (withZeroStock ? QString() : u" where kcsl<>0"_s) + u" order by bm"_s;
    // The line columns the statement's columns go to, in its order.
    const std::array<int, 6> texts{lines.fieldIndex(u"SPBM"_s), lines.fieldIndex(u"SPMC"_s),
                                   lines.fieldIndex(u"TXM"_s),  lines.fieldIndex(u"XH"_s),
                                   lines.fieldIndex(u"DW"_s),   lines.fieldIndex(u"SCCJ"_s)};
    const int id = lines.fieldIndex(u"ID"_s);
    const int sl = lines.fieldIndex(u"SL"_s), xsl = lines.fieldIndex(u"XSL"_s);
    const int je = lines.fieldIndex(u"JE"_s), xje = lines.fieldIndex(u"XJE"_s);
    const int yksl = lines.fieldIndex(u"YKSL"_s), ykje = lines.fieldIndex(u"YKJE"_s);
    // Each text of the statement is decoded into one buffer, kept for the next.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text;
    try {
        RowReader r(db, sql);
        while (r.next()) {
            const int row = lines.stageRow();
            lines.setStagedText(row, id, documentId);
            for (int i = 0; i < int(texts.size()); ++i) {
                const QByteArrayView utf8 = r.utf8(i);
                text.resize(utf8.size());  // UTF-16 never needs more units than UTF-8 bytes
                // Cuts the buffer to what was really decoded: a Chinese character of three UTF-8
                // bytes reserves three units but fills one.
                text.truncate(decoder.appendToBuffer(text.data(), utf8) - text.constData());
                lines.setStagedText(row, texts[size_t(i)], text);
            }
            // Columns 6 and 7 follow the six texts of the statement, so a change to its column
            // list must move these numbers too.
            const double quantity = r.number(6), value = r.number(7);
            // The counted figures start equal to the book figures, which is why both differences
            // start at 0.
            lines.setStagedNumber(row, sl, quantity);
            lines.setStagedNumber(row, xsl, quantity);
            lines.setStagedNumber(row, yksl, 0);
            lines.setStagedNumber(row, je, value);
            lines.setStagedNumber(row, xje, value);
            lines.setStagedNumber(row, ykje, 0);
        }
    } catch (const DbError &) {
        // Without this the rows staged before the failure would not reach the lines, and the
        // caller could not count them.
        lines.appendStaged();  // the lines made so far stay
        throw;
    }
    return lines.appendStaged();
}

}  // namespace qimora::StockTakeGeneration
