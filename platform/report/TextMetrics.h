#pragma once
// Measuring and breaking texts in millimetres, the same way for every output:
// the engine breaks lines once and every painter draws those lines.
#include "Layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <vector>

namespace report {

// Texts are measured at a printer's resolution so that widths stay true on
// paper; a line's width is kept in pixels of it (Item::lineWidths).
constexpr double kLayoutDpi = 1200.0;
constexpr double kLayoutPxPerMm = kLayoutDpi / 25.4;

QFont makeFont(const FontSpec& spec);

class TextMetrics {
public:
    TextMetrics();
    double width(const FontSpec& f, const QString& text);   // mm
    double widthPx(const FontSpec& f, const QString& text); // pixels at kLayoutDpi
    double lineHeight(const FontSpec& f);                   // mm
    // Breaks at blanks (and inside a word longer than the width) so that
    // every line fits `widthMm`; explicit line breaks are kept. When `widths`
    // is given, it receives each line's width in pixels at kLayoutDpi, as
    // measured while breaking: a text is measured once, not again to be drawn.
    QStringList wrap(const FontSpec& f, const QString& text, double widthMm,
                     std::vector<double>* widths = nullptr);

private:
    const QFontMetricsF& metrics(const FontSpec& f);
    QImage m_device;
    QHash<QString, QFontMetricsF*> m_cache;
    std::vector<std::unique_ptr<QFontMetricsF>> m_owned;
    // Most texts of a band share one font: the last one asked for is found
    // without building its key.
    FontSpec m_lastSpec;
    const QFontMetricsF* m_last = nullptr;
};

} // namespace report
