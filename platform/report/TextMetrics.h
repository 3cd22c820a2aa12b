#pragma once
// Measuring and breaking texts in millimetres, the same way for every output:
// the engine breaks lines once and every painter draws those lines.
#include "Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

namespace report {

QFont makeFont(const FontSpec& spec);

class TextMetrics {
public:
    TextMetrics();
    double width(const FontSpec& f, const QString& text);    // mm
    double lineHeight(const FontSpec& f);                    // mm
    // Breaks at blanks (and inside a word longer than the width) so that
    // every line fits `widthMm`; explicit line breaks are kept.
    QStringList wrap(const FontSpec& f, const QString& text, double widthMm);

private:
    const QFontMetricsF& metrics(const FontSpec& f);
    QImage m_device;
    double m_pxPerMm;
    QHash<QString, QFontMetricsF*> m_cache;
    std::vector<std::unique_ptr<QFontMetricsF>> m_owned;
};

} // namespace report
