/*
 * Builds the column descriptions of a goods list from field names. A table filled on the first
 * call maps upper-case names to a title and, for numbers, a display format; each call then picks
 * from it.
 */
#include "documents/framework/ArticleColumns.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

QList<RowSetColumn> articleColumns(const QStringList &fields) {
    using C = RowSetColumn;
    // Built once and shared by later calls, which only read it.
    static const QHash<QString, RowSetColumn> all = [] {
        QHash<QString, RowSetColumn> h;
        const auto text = [&h](const QString &f, const QString &title) {
            h.insert(f, C::text(f, title));
        };
        const auto money = [&h](const QString &f, const QString &title) {
            h.insert(f, C::number(f, title, u"#0.00"_s));
        };
        text(u"BM"_s, u"商品编码"_s);
        text(u"MC"_s, u"商品名称"_s);
        text(u"TXM"_s, u"条形码"_s);
        text(u"XH"_s, u"型号"_s);
        text(u"DW"_s, u"单位"_s);
        text(u"SCCJ"_s, u"生产厂家"_s);
        text(u"BZ"_s, u"备注"_s);
        h.insert(u"KCSL"_s, C::number(u"KCSL"_s, u"库存数量"_s));
        money(u"CBJJ"_s, u"成本均价"_s);
        money(u"KCJE"_s, u"库存金额"_s);
        money(u"JJ"_s, u"进价"_s);
        money(u"LSJ"_s, u"零售价"_s);
        money(u"SJ1"_s, u"售价一"_s);
        money(u"SJ2"_s, u"售价二"_s);
        money(u"SJ3"_s, u"售价三"_s);
        money(u"SJ4"_s, u"售价四"_s);
        money(u"SJ5"_s, u"售价五"_s);
        text(u"JP"_s, u"简拼"_s);
        text(u"LB"_s, u"类别"_s);
        return h;
    }();
    QList<RowSetColumn> out;
    // The key match is case-sensitive and an unknown field isn't dropped: "bm" misses "BM" and
    // becomes a text column titled "bm". A field given twice yields two columns.
    for (const QString &f : fields)
        out << all.value(f, C::text(f, f));
    return out;
}

}  // namespace qimora
