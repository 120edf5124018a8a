/*
 * Encodes text into a barcode through zint and draws it with QPainter. encode checks and completes
 * the data, lets zint lay the symbol out and copies its rectangles and texts into a plain struct
 * measured in modules, so no zint object outlives the call. paint then scales those modules to the
 * caller's box. A failed encode sets error and leaves no bars, and paint draws nothing for such a
 * symbol.
 */
#include "report/BarcodeSymbol.h"

#include "core/Gtin.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

int zintType(BarcodeSymbol::Type type) {
    switch (type) {
        // zint tells the two EAN lengths apart by the number of digits. The _CHK types expect the
        // check digit in the data, and encode has added or verified it by then.
        case BarcodeSymbol::Ean13:
        case BarcodeSymbol::Ean8:
            return BARCODE_EANX_CHK;
        case BarcodeSymbol::UpcA:
            return BARCODE_UPCA_CHK;
        case BarcodeSymbol::Code128:
            return BARCODE_CODE128;
        case BarcodeSymbol::Qr:
            return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

bool allDigits(const QString &s) {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The EAN/UPC check digit of the digits before it.
QChar checkDigit(const QString &digits) {
    return QChar(u'0' + Gtin::checkDigit(digits));
}

}  // namespace

QString BarcodeSymbol::typeName(Type type) {
    switch (type) {
        case Ean13:
            return u"EAN13"_s;
        case Ean8:
            return u"EAN8"_s;
        case UpcA:
            return u"UPCA"_s;
        case Code128:
            return u"Code128"_s;
        case Qr:
            return u"QR"_s;
    }
    return u"Code128"_s;
}

BarcodeSymbol::Type BarcodeSymbol::typeFromName(const QString &name, bool *ok) {
    // Goes through typeName, so both directions share one spelling; a new type must be added to
    // this list as well.
    for (Type t : {Ean13, Ean8, UpcA, Code128, Qr}) {
        if (name.compare(typeName(t), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return t;
        }
    }
    if (ok)
        *ok = false;
    // An unknown name yields Ean13 here, so callers must look at ok to tell it from a real match.
    return Ean13;
}

BarcodeSymbol::Type BarcodeSymbol::retailType(const QString &code) {
    const QString d = code.trimmed();
    if (!allDigits(d))
        return Code128;
    const Type type = d.size() == 12   ? UpcA
                      : d.size() == 13 ? Ean13
                      : d.size() == 8  ? Ean8
                                       : Code128;
    // 6901234567892 stays EAN-13, but 6901234567890 has a wrong last digit and becomes Code 128,
    // which encodes it unchanged. Seven or eleven digits also end up there, since as EAN-8 or
    // UPC-A they would gain a digit.
    if (type != Code128 && checkDigit(d.left(d.size() - 1)) != d.back())
        return Code128;
    return type;
}

BarcodeSymbol BarcodeSymbol::encode(Type type, const QString &input, bool showText) {
    BarcodeSymbol out;
    QString data = input.trimmed();
    // The EAN and UPC lengths: without the check digit it is added; with it, it must match.
    const int length = type == Ean13 ? 13 : type == Ean8 ? 8 : type == UpcA ? 12 : 0;
    if (length > 0) {
        if (!allDigits(data) || (data.size() != length && data.size() != length - 1)) {
            out.error = u"条码“%1”不是%2位数字"_s.arg(input).arg(length);
            return out;
        }
        if (data.size() == length - 1)
            data += checkDigit(data);
        else if (checkDigit(data.left(length - 1)) != data.back()) {
            out.error = u"条码“%1”的校验位不对"_s.arg(input);
            return out;
        }
    }
    // Only Code 128 and QR can get here with nothing; the digit check has refused an empty EAN or
    // UPC.
    if (data.isEmpty()) {
        out.error = u"没有条码"_s;
        return out;
    }
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                       ZBarcode_Delete);
    if (!symbol) {
        out.error = u"条码无法生成"_s;
        return out;
    }
    symbol->symbology = zintType(type);
    symbol->show_hrt = showText && type != Qr ? 1 : 0;
    // Makes the quiet zones part of the symbol's size, so paint keeps them free inside the target
    // box.
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->input_mode = type == Qr ? UNICODE_MODE : DATA_MODE;
    QByteArray bytes;
    if (type == Qr) {
        bytes = data.toUtf8();
    } else {
        bytes = data.toLatin1();
        // toLatin1 does not report characters it cannot hold; converting back and comparing finds
        // them before a changed code is encoded.
        if (QString::fromLatin1(bytes) != data) {
            out.error = u"条码“%1”含有不能编码的字符"_s.arg(input);
            return out;
        }
    }
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()),
        0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = u"条码“%1”无法生成：%2"_s.arg(input, QString::fromLatin1(symbol->errtxt));
        return out;
    }
    // zint's vector units depend on its scale: the narrowest bar is one module.
    out.type = type;
    // With a narrowest bar of 2 units, a 6-unit bar becomes 3 modules. The fallback to 1 below
    // avoids a division by zero when there is no rectangle.
    double moduleWidth = 0;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->width > 0 && (moduleWidth == 0 || r->width < moduleWidth))
            moduleWidth = r->width;
    }
    const double m = moduleWidth > 0 ? moduleWidth : 1.0;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)
            continue;  // a background-coloured rectangle
        out.bars.append(QRectF(r->x / m, r->y / m, r->width / m, r->height / m));
    }
    for (const zint_vector_string *s = symbol->vector->strings; s; s = s->next) {
        Text t;
        t.position = QPointF(s->x / m, s->y / m);
        t.size = s->fsize / m;
        t.halign = s->halign;
        t.text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        out.texts.append(t);
    }
    out.size = QSizeF(symbol->vector->width / m, symbol->vector->height / m);
    for (int c = 0; c < symbol->width; ++c) {
        // Columns are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        const unsigned char byte = symbol->encoded_data[0][c / 8];
        out.modules += (byte >> (c % 8)) & 1 ? u'1' : u'0';
    }
    return out;
}

void BarcodeSymbol::paint(QPainter &p, const QRectF &target, const QString &fontFamily) const {
    if (!isValid() || size.isEmpty() || target.isEmpty())
        return;
    const double sx = target.width() / size.width();
    QPointF origin = target.topLeft();
    // Vertically the bars stretch to the box while the text zone under them (and the guard bars
    // reaching into it) keeps the module scale, so the digits never run into the bars.
    double barsBottom = size.height();
    for (const QRectF &b : bars)
        barsBottom = std::min(barsBottom, b.bottom());
    double u = sx;  // the text zone's scale
    double k = target.height() / size.height();
    if (type == Qr) {  // square modules, centred
        u = k = std::min(sx, k);
        origin += QPointF((target.width() - size.width() * u) / 2,
                          (target.height() - size.height() * u) / 2);
    } else if (!texts.isEmpty() && barsBottom > 0) {
        // k takes the height the text zone leaves. For a symbol of 100 by 60 modules with bars
        // down to 50 and a box of 100 by 120, u = 1 and k = (120 - 10) / 50 = 2.2, so the bars end
        // at 110 and the text zone at 120. In a box only 30 high the cap gives u = 0.8 and k =
        // 0.44, so the bars keep most of the height.
        u = std::min(sx, target.height() / size.height() * 1.6);
        k = (target.height() - (size.height() - barsBottom) * u) / barsBottom;
    } else {
        u = k;
        barsBottom = size.height();
    }
    const double xs = type == Qr ? u : sx;
    // Maps heights in two pieces that meet at barsBottom, so a guard bar is stretched above it and
    // keeps the text scale below. For QR both scales are equal and the split has no effect.
    auto mapY = [&](double y) {
        return origin.y() + (y <= barsBottom ? y * k : barsBottom * k + (y - barsBottom) * u);
    };
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF &b : bars) {
        const double top = mapY(b.top());
        p.drawRect(QRectF(origin.x() + b.x() * xs, top, b.width() * xs, mapY(b.bottom()) - top));
    }
    p.setPen(Qt::black);
    for (const Text &t : texts) {
        QFont f(fontFamily);
        f.setStyleStrategy(QFont::PreferNoShaping);  // every digit in the PDF's text layer
        // Qt refuses a pixel size below 1, which rounding could give in a small box.
        f.setPixelSize(std::max(1, int(std::lround(t.size * u))));
        p.setFont(f);
        const QFontMetricsF fm(f);
        const double w = fm.horizontalAdvance(t.text);
        double x = origin.x() + t.position.x() * xs;
        if (t.halign == 0)
            x -= w / 2;
        else if (t.halign == 2)
            x -= w;
        p.drawText(QPointF(x, mapY(t.position.y())), t.text);
    }
    p.restore();
}

}  // namespace qimora
