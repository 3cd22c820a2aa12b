#pragma once
// A prepared report: its pages with every item placed (in millimetres from
// the page's top-left corner), ready to be painted on a screen, a printer or a
// PDF, and the table of its data rows for spreadsheet exports.
#include "Layout.h"
#include "Value.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

struct TextStyle {
    FontSpec font;
    QColor color = Qt::black;
    QColor fill;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    Frame frame;
    double padding = 0.5;
};

// A barcode or QR code as zint laid it out, in the symbol's own units.
struct BarcodeShape {
    QSizeF size;
    std::vector<QRectF> bars;
    struct Label {
        QPointF pos;
        double fontSize;
        QString text;
    };
    std::vector<Label> labels;
    bool square = false; // QR codes keep their proportions
    QColor color = Qt::black;
};

struct ChartData {
    ChartType type = ChartType::Bar;
    QString title;
    bool legend = true;
    bool valueLabels = false;
    FontSpec font;
    struct Point {
        QString category;
        double value = 0;
        QColor color;
    };
    struct Series {
        QString name;
        std::vector<Point> points;
    };
    std::vector<Series> series;
};

struct Item {
    enum class Kind { Text, Line, Rect, Image, Barcode, Chart };
    Kind kind = Kind::Text;
    QRectF rect;
    QString name; // the layout object's name
    QString band; // the band it was printed in
    // text
    QString text;
    QStringList lines;
    // Each line's width as the engine measured it to break the text, in
    // pixels at the layout resolution (kLayoutDpi), so that a painter at that
    // resolution aligns the lines without measuring them again. Empty (or
    // not one per line) when the lines were not measured.
    std::vector<double> lineWidths;
    std::shared_ptr<const TextStyle> style;
    bool pendingTotalPages = false;
    // line and rectangle
    QColor color, fill;
    double lineWidth = 0;
    // image
    QImage image;
    bool keepAspect = true;
    // barcode: the encoded value, or an error text when it could not be encoded
    QString barcodeValue, barcodeError;
    std::shared_ptr<const BarcodeShape> barcode;
    std::shared_ptr<const ChartData> chart;
};

struct Page {
    QSizeF size;
    QString layoutPage;
    std::vector<Item> items;
    // Texts of the page in reading order (top to bottom, left to right).
    QStringList texts() const;
    const Item* find(const QString& name) const;
    std::vector<const Item*> findAll(const QString& name) const;
};

// One row of the data bands as spreadsheets receive it.
struct ExportCell {
    QString text;
    Value value; // typed when the object printed a single expression
    QString format;
};
struct ExportRow {
    std::vector<ExportCell> cells;
    bool header = false;
    QString dataset; // of a row written from declared columns
};

struct Document {
    std::vector<Page> pages;
    std::vector<ExportRow> rows;
    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
};

} // namespace report
