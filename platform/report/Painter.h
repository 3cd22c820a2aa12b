#pragma once
// Paints prepared pages on any QPainter: screen images, printers, PDF files.
#include "Document.h"

#include <QImage>

class QPainter;
class QPrinter;

namespace report {

// `pxPerMm` converts the page's millimetres to the painter's device pixels;
// the painter's origin is the page's top-left corner.
void paintPage(QPainter& painter, const Page& page, double pxPerMm);

// The page as an image at `dpi` dots per inch, white background.
QImage renderPageImage(const Page& page, double dpi);

// Draws a chart in `target` (device pixels).
void paintChart(QPainter& painter, const QRectF& target, const ChartData& chart, double pxPerMm);

} // namespace report
