#include "Barcode.h"

#include <zint.h>

namespace report {

std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& data,
                                                  bool showText, QString* error) {
    struct Symbol {
        zint_symbol* s = ZBarcode_Create();
        ~Symbol() {
            if (s) ZBarcode_Delete(s);
        }
    } sym;
    if (!sym.s) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }
    zint_symbol* s = sym.s;
    switch (type) {
    case BarcodeType::Itf:
        // Digits go in pairs: zint puts a "0" in front of an odd count; no check digit.
        s->symbology = BARCODE_C25INTER;
        s->option_2 = 0;
        break;
    case BarcodeType::Code128: s->symbology = BARCODE_CODE128; break;
    case BarcodeType::Ean13: s->symbology = BARCODE_EANX; break;
    case BarcodeType::Qr:
        s->symbology = BARCODE_QRCODE;
        s->input_mode = UNICODE_MODE;
        break;
    }
    s->show_hrt = showText ? 1 : 0;
    s->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
            s, reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<int>(bytes.size()), 0);
    if (rc >= ZINT_ERROR || !s->vector) {
        if (error) *error = QString::fromLatin1(s->errtxt);
        return nullptr;
    }
    auto shape = std::make_shared<BarcodeShape>();
    shape->size = QSizeF(s->vector->width, s->vector->height);
    shape->square = type == BarcodeType::Qr;
    for (zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        // Colour -1 is the foreground; other codes paint the background colour (white).
        if (r->colour == -1 || r->colour == 7)
            shape->bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    for (zint_vector_string* t = s->vector->strings; t; t = t->next)
        shape->labels.push_back(
                {QPointF(t->x, t->y), t->fsize,
                 QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length)});
    return shape;
}

} // namespace report
