#include "TextMetrics.h"

namespace report {

namespace {
// Layout is measured at a printer's resolution so that widths stay true on paper.
constexpr double kReferenceDpi = 1200.0;

QString fontKey(const FontSpec& f) {
    return f.family + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|') + QLatin1Char(f.bold ? 'b' : '-') +
           QLatin1Char(f.italic ? 'i' : '-') + QLatin1Char(f.underline ? 'u' : '-');
}
} // namespace

QFont makeFont(const FontSpec& spec) {
    QFont f(spec.family);
    f.setPointSizeF(spec.size > 0 ? spec.size : 9.0);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Unhinted outlines scale linearly, so a line measured here fits on any device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

TextMetrics::TextMetrics() : m_device(1, 1, QImage::Format_RGB32), m_pxPerMm(kReferenceDpi / 25.4) {
    const int dpm = static_cast<int>(kReferenceDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

const QFontMetricsF& TextMetrics::metrics(const FontSpec& f) {
    const QString key = fontKey(f);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) return **it;
    m_owned.push_back(std::make_unique<QFontMetricsF>(makeFont(f), &m_device));
    m_cache.insert(key, m_owned.back().get());
    return *m_owned.back();
}

double TextMetrics::width(const FontSpec& f, const QString& text) {
    return metrics(f).horizontalAdvance(text) / m_pxPerMm;
}

double TextMetrics::lineHeight(const FontSpec& f) { return metrics(f).lineSpacing() / m_pxPerMm; }

QStringList TextMetrics::wrap(const FontSpec& f, const QString& text, double widthMm) {
    const QFontMetricsF& fm = metrics(f);
    const double w = widthMm * m_pxPerMm + 0.01;
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
        if (fm.horizontalAdvance(para) <= w) { out << para; continue; }
        const QStringList words = para.split(QLatin1Char(' '));
        QString current;
        for (const QString& word : words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= w) { current = candidate; continue; }
            if (!current.isEmpty()) out << current;
            current = word;
            // A word wider than the line is cut where it no longer fits.
            while (current.size() > 1 && fm.horizontalAdvance(current) > w) {
                int lo = 1, hi = static_cast<int>(current.size()) - 1;
                while (lo < hi) {
                    const int mid = (lo + hi + 1) / 2;
                    if (fm.horizontalAdvance(current.left(mid)) <= w) lo = mid;
                    else hi = mid - 1;
                }
                out << current.left(lo);
                current = current.mid(lo);
            }
        }
        out << current;
    }
    return out;
}

} // namespace report
