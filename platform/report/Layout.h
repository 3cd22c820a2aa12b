#pragma once
// The in-memory form of a layout file (see README.md for the XML format).
// Lengths are millimetres; positions of band objects are relative to the
// band's top-left corner inside the page margins.
#include "Expression.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

namespace report {

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0; // points
    bool bold = false, italic = false, underline = false;
    bool operator==(const FontSpec&) const = default;
};

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

struct Highlight {
    Expression condition;
    QColor color, fill;
    std::optional<bool> bold, italic;
};

enum class ObjectKind { Text, Line, Rect, Image, Barcode, Chart };
enum class Stretch { None, Grow, Max };
enum class BarcodeType { Itf, Code128, Ean13, Qr };
enum class ChartType { Bar, Line, Pie };

struct ChartSeriesDef {
    QString name;
    QString dataset; // empty: the chart's dataset
    Expression category, value, color;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    Expression visible;
    // text
    TextTemplate text;
    QString format;
    FontSpec font;
    QColor color = Qt::black, fill;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    Stretch stretch = Stretch::None;
    Frame frame;
    double padding = 0.5;
    std::vector<Highlight> highlights;
    // line and rectangle
    double lineWidth = 0.2;
    // image
    QString imageFile;
    QImage fileImage;
    Expression imageExpr;
    bool keepAspect = true;
    // barcode
    BarcodeType barcodeType = BarcodeType::Code128;
    TextTemplate barcodeValue;
    bool showText = false;
    // chart
    ChartType chartType = ChartType::Bar;
    QString chartDataset;
    TextTemplate chartTitle;
    bool legend = true;
    bool valueLabels = false;
    std::vector<ChartSeriesDef> series;
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    GroupFooter,
    DataHeader,
    Data,
    DataFooter,
    Child,
    Summary,
    PageFooter
};

struct Band {
    BandKind kind = BandKind::Data;
    QString name;
    double height = 0;
    Expression visible;
    QColor evenFill, oddFill;
    bool printOnFirstPage = true, printOnLastPage = true; // page header and footer
    bool repeatOnEveryPage = false;                       // group and data headers
    std::vector<ReportObject> objects;
    std::unique_ptr<Band> child;
};

// A node of a page's body: a group around an inner node, or a data band with
// its header, footer and detail bands.
struct DataNode {
    enum class Type { Group, Data } type = Type::Data;
    QString name;
    // group
    Expression condition;
    std::optional<Band> groupHeader, groupFooter;
    std::unique_ptr<DataNode> inner;
    // data
    Band band;
    QString dataset;
    QStringList masterKeys, detailKeys;
    std::optional<Band> dataHeader, dataFooter;
    std::vector<std::unique_ptr<DataNode>> details;
    // both
    bool keepTogether = false;
    bool startNewPage = false;
};

struct PageDef {
    QString name;
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    bool visible = true;
    std::optional<Band> reportTitle, pageHeader, columnHeader, summary, pageFooter;
    std::vector<std::unique_ptr<DataNode>> body;
    double contentWidth() const { return size.width() - margins.left() - margins.right(); }
};

struct VariableDef {
    QString name;
    QString expression;
};

struct Layout {
    QString name;
    QString folder; // where files named by the layout (images) are looked for
    std::vector<VariableDef> variables;
    std::vector<PageDef> pages;
};

// Limits of a layout file: elements nest at most kMaxLayoutDepth levels
// (report, page, groups, bands, objects together), and a page side is at
// most kMaxPageSide millimetres (the largest page a PDF may hold). Every
// length is a finite number.
constexpr int kMaxLayoutDepth = 64;
constexpr double kMaxPageSide = 5080.0;

// Throws ReportError naming the line and what is wrong.
Layout parseLayout(const QByteArray& xml, const QString& folder);
Layout loadLayout(const QString& path);

} // namespace report
