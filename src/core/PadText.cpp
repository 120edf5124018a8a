#include "core/PadText.h"

#include "core/Gbk.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
struct Piece {
    QString text;
    int width;
};

QList<Piece> pieces(const QString &text) {
    QList<Piece> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        const QString c = text.mid(i, n);
        i += n - 1;
        const int w = c.at(0).unicode() < 0x80 ? 1 : Gbk::width(c);
        if (w > 0)
            out.append({c, w});
    }
    return out;
}
}  // namespace

QString PadText(const QString &text, int width, const QString &side) {
    if (width == 0)
        return text;
    if (width < 0)
        return {};
    const QList<Piece> all = pieces(text);
    int used = 0;
    QString out;
    if (side == u"L"_s) {
        for (const Piece &p : all) {
            if (used + p.width > width)
                break;
            out += p.text;
            used += p.width;
        }
        return out + QString(width - used, u' ');
    }
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (used + all[i].width > width)
            break;
        out.prepend(all[i].text);
        used += all[i].width;
    }
    return QString(width - used, u' ') + out;
}

}  // namespace qimora
