/*
 * Draws the items of a laid-out page on a QPainter in the order the page lists them, so a later
 * item covers an earlier one. paintPage turns each item's millimetres into device pixels and
 * passes it to the code for its kind, and renderPageImage does the same onto a white image. Texts
 * arrive already broken into lines and are only measured, aligned, clipped and drawn here. A Fonts
 * object lives for one paintPage call and remembers which font the painter holds, so code that
 * sets another font on the painter must be followed by forget().
 */
#include "Painter.h"
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <deque>
#include <optional>

namespace report {

namespace {

// The fonts of one page's texts, each made and measured once for the page's
// device: a page holds hundreds of texts in a handful of fonts.
class Fonts {
public:
    Fonts(QPainter& p, double k)
        : m_painter(p), m_device(p.device()), m_layoutScale(k / kLayoutPxPerMm) {}

    // Ascent and line spacing are in the device's own pixels, since the metrics are made for that
    // device.
    struct Font {
        FontSpec spec;
        QFont font;
        double ascent, lineSpacing;
    };

    // The font of `spec`, made the painter's font.
    const Font& use(const FontSpec& spec) {
        const Font* f = nullptr;
        for (const Font& c : m_fonts)
            if (c.spec == spec) f = &c;
        if (!f) {
            QFont font = makeFont(spec);
            const QFontMetricsF fm(font, m_device);
            // A deque keeps its elements in place when it grows, so m_current and the references
            // handed out by use() stay valid; a vector would move them.
            m_fonts.push_back({spec, font, fm.ascent(), fm.lineSpacing()});
            f = &m_fonts.back();
        }
        // Setting a font is skipped when the painter already holds it, which is right only while
        // m_current tells the truth.
        if (f != m_current) {
            m_painter.setFont(f->font);
            m_current = f;
        }
        return *f;
    }

    // Something else set the painter's font (a barcode's caption, a chart).
    void forget() { m_current = nullptr; }

    // Whether the engine's measures of the item's lines hold on this device:
    // it has the layout's resolution (a PDF file, a printer).
    bool measured(const Item& it) const {
        // The count must match too, because width() indexes lineWidths by line number.
        return m_layoutScale == 1.0 && it.lineWidths.size() == static_cast<size_t>(it.lines.size());
    }
    // A line's width on this device; `fm` measures lines the engine's measures do not hold for.
    double width(const Item& it, int line, const QFontMetricsF* fm) const {
        // A null `fm` is allowed only when measured() is true for the item; otherwise it is
        // dereferenced here.
        return measured(it) ? it.lineWidths[static_cast<size_t>(line)]
                            : fm->horizontalAdvance(it.lines[line]);
    }
    QPaintDevice* device() const { return m_device; }

private:
    QPainter& m_painter;
    QPaintDevice* m_device;
    double m_layoutScale;
    std::deque<Font> m_fonts;
    const Font* m_current = nullptr;
};

// Paints the fill, then the lines, then the frame, so the frame lies on top of both. The lines
// keep the breaks the layout gave them, even where this device measures them a little wider.
void paintText(QPainter& p, Fonts& fonts, const Item& it, const QRectF& r, double k) {
    const TextStyle& st = *it.style;
    if (st.fill.isValid()) p.fillRect(r, st.fill);
    // No lines, or a single empty one, means no text to draw, but the fill above and the frame
    // below are still painted.
    if (!it.lines.isEmpty() && !(it.lines.size() == 1 && it.lines.front().isEmpty())) {
        const Fonts::Font& font = fonts.use(st.font);
        p.setPen(st.color);
        std::optional<QFontMetricsF> fm;
        if (!fonts.measured(it)) fm.emplace(font.font, fonts.device());
        // Padding narrows the text's width only; the vertical position uses the full height.
        const double pad = st.padding * k;
        const QRectF content = r.adjusted(pad, 0, -pad, 0);
        const double lineH = font.lineSpacing;
        // Three lines of 20 px make a total of 60; in a box 100 px high they start 20 px down when
        // centred and 40 px down when aligned to the bottom.
        const double total = lineH * static_cast<double>(it.lines.size());
        double top = content.top();
        if (st.align & Qt::AlignVCenter)
            top = content.top() + (content.height() - total) / 2;
        else if (st.align & Qt::AlignBottom)
            top = content.bottom() - total;
        // Clipping costs a save and restore, so it is set only when the text overflows. The half
        // pixel keeps rounding in the measures from counting as overflow.
        bool clip = total > r.height() + 0.5;
        std::vector<double> widths;
        widths.reserve(static_cast<size_t>(it.lines.size()));
        for (int i = 0; i < it.lines.size(); ++i) {
            const double w = fonts.width(it, i, fm ? &*fm : nullptr);
            widths.push_back(w);
            if (w > content.width() + 0.5) clip = true;
        }
        if (clip) {
            // The font was set before this save, so the restore below brings back the same font
            // and m_current still holds. Intersecting keeps a clip the caller may have set.
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        for (int i = 0; i < it.lines.size(); ++i) {
            const QString& line = it.lines[i];
            double x = content.left();
            const double w = widths[static_cast<size_t>(i)];
            if (st.align & Qt::AlignHCenter)
                x = content.left() + (content.width() - w) / 2;
            else if (st.align & Qt::AlignRight)
                x = content.right() - w;
            // drawText takes the baseline, not the top of the line, hence the ascent.
            p.drawText(QPointF(x, top + font.ascent + lineH * i), line);
        }
        if (clip) p.restore();
    }
    if (st.frame.any()) {
        QPen pen(st.frame.color);
        // A pen is at least half a pixel wide, so a thin frame does not fade away at a small zoom:
        // 0.1 mm at 3.78 px per mm would be 0.38 and becomes 0.5.
        pen.setWidthF(std::max(0.5, st.frame.width * k));
        // Square caps reach half a pen width past the ends, which closes the corner where two
        // sides meet.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        if (st.frame.top) p.drawLine(r.topLeft(), r.topRight());
        if (st.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        if (st.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
        if (st.frame.right) p.drawLine(r.topRight(), r.bottomRight());
    }
}

// Without a shape, the error text is drawn in red in its place, or nothing when there is none. A
// shape is stretched to the rectangle, each direction by its own scale, unless it is square.
void paintBarcode(QPainter& p, const Item& it, const QRectF& r) {
    if (!it.barcode) {
        if (!it.barcodeError.isEmpty()) {
            p.save();
            p.setPen(Qt::red);
            p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, it.barcodeError);
            p.restore();
        }
        return;
    }
    const BarcodeShape& s = *it.barcode;
    if (s.size.width() <= 0 || s.size.height() <= 0) return;
    double sx = r.width() / s.size.width();
    double sy = r.height() / s.size.height();
    double ox = r.left(), oy = r.top();
    // Square symbols need one scale for both directions and are centred: a 20 x 20 shape in 100 x
    // 60 px gets scale 3, is 60 px wide and starts 20 px from the left.
    if (s.square) {
        const double k = std::min(sx, sy);
        ox += (r.width() - s.size.width() * k) / 2;
        oy += (r.height() - s.size.height() * k) / 2;
        sx = sy = k;
    }
    p.save();
    // Crisp module edges: no blending between bars and spaces.
    p.setRenderHint(QPainter::Antialiasing, false);
    // An outline would widen the bars and narrow the spaces between them.
    p.setPen(Qt::NoPen);
    p.setBrush(s.color);
    for (const QRectF& b : s.bars)
        p.drawRect(QRectF(ox + b.x() * sx, oy + b.y() * sy, b.width() * sx, b.height() * sy));
    if (!s.labels.empty()) {
        p.setPen(s.color);
        for (const auto& l : s.labels) {
            QFont f(QStringLiteral("DejaVu Sans"));
            // Qt does not accept a pixel size of zero, which a tiny barcode could round down to.
            f.setPixelSize(std::max(1, static_cast<int>(l.fontSize * sy)));
            p.setFont(f);
            const QFontMetricsF fm(f, p.device());
            const double w = fm.horizontalAdvance(l.text);
            // A label's position is the middle of its text horizontally and its baseline
            // vertically.
            p.drawText(QPointF(ox + l.pos.x() * sx - w / 2, oy + l.pos.y() * sy), l.text);
        }
    }
    p.restore();
}

void paintImage(QPainter& p, const Item& it, const QRectF& r) {
    if (it.image.isNull()) return;
    QRectF target = r;
    // A 200 x 100 picture in a 100 x 100 px rectangle becomes 100 x 50, with 25 px left above and
    // below. Without keepAspect it is stretched to fill the rectangle.
    if (it.keepAspect) {
        const QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.left() + (r.width() - s.width()) / 2,
                        r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, it.image);
    p.restore();
}

} // namespace

void paintPage(QPainter& p, const Page& page, double k) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    Fonts fonts(p, k);
    for (const Item& it : page.items) {
        const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
        switch (it.kind) {
        case Item::Kind::Text: paintText(p, fonts, it, r, k); break;
        case Item::Kind::Line: {
            // A line without a valid colour is black, while a rectangle without one gets no
            // outline.
            QPen pen(it.color.isValid() ? it.color : QColor(Qt::black));
            pen.setWidthF(std::max(0.5, it.lineWidth * k));
            p.setPen(pen);
            // The line is the diagonal of the item's rectangle, so a zero height gives a
            // horizontal line and a zero width a vertical one.
            p.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        }
        case Item::Kind::Rect: {
            if (it.fill.isValid()) p.fillRect(r, it.fill);
            if (it.lineWidth > 0 && it.color.isValid()) {
                QPen pen(it.color);
                pen.setWidthF(std::max(0.5, it.lineWidth * k));
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                // The fill is already painted; a brush left on the painter would cover it.
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case Item::Kind::Image: paintImage(p, it, r); break;
        case Item::Kind::Barcode:
            paintBarcode(p, it, r);
            fonts.forget();
            break;
        case Item::Kind::Chart:
            if (it.chart) paintChart(p, r, *it.chart, k);
            fonts.forget();
            break;
        }
    }
    p.restore();
}

QImage renderPageImage(const Page& page, double dpi) {
    // An A4 page of 210 x 297 mm at 96 dpi gets k = 3.78 and an image of 794 x 1123 pixels. The
    // lower bound of one pixel keeps the image from being null.
    const double k = dpi / 25.4;
    QImage img(std::max(1, qRound(page.size.width() * k)),
               std::max(1, qRound(page.size.height() * k)), QImage::Format_RGB32);
    // The image carries its resolution (96 dpi is 3780 dots per metre), so fonts and metrics made
    // for it agree with k. It must be set before the painter starts.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, k);
    p.end();
    return img;
}

} // namespace report
