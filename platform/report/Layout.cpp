/*
 * Builds a Layout from the XML description of a report. readTree first loads the document into a
 * tree of XNode; the parse functions then walk it recursively from report to pages, groups, data
 * bands and objects. A Context passed down the walk carries the layout's folder and the inherited
 * font. Unknown elements, unknown attributes and bad values end the parse with a ReportError
 * naming the line, so a caller gets a whole layout or none. Expressions have their syntax parsed
 * here, but their names are not resolved.
 */
#include "Layout.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <set>

namespace report {

namespace {

// A small element tree read with QXmlStreamReader; keeps line numbers for messages.
struct XNode {
    QString name;
    QXmlStreamAttributes attrs;
    // Character data standing directly in this element, joined together; its position among the
    // children is not kept.
    QString text;
    std::vector<XNode> children;
    qint64 line = 0;
};

// The stack holds the elements still open, the innermost last. An element joins its parent when
// its end tag arrives, because children are stored by value and must be complete before they are
// moved.
XNode readTree(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    std::vector<XNode> stack;
    XNode root;
    bool haveRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Bands and groups are read, bound and printed by recursion; the
            // depth is bounded here, before any of it runs.
            if (static_cast<int>(stack.size()) >= kMaxLayoutDepth)
                throw ReportError(
                        QStringLiteral("layout line %1: elements nested more than %2 levels deep")
                                .arg(r.lineNumber())
                                .arg(kMaxLayoutDepth));
            XNode n;
            n.name = r.name().toString();
            n.attrs = r.attributes();
            n.line = r.lineNumber();
            stack.push_back(std::move(n));
        } else if (r.isEndElement()) {
            // The reader reports an end tag only for an element it has opened, so the stack is not
            // empty here.
            XNode n = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                root = std::move(n);
                haveRoot = true;
            } else
                stack.back().children.push_back(std::move(n));
        } else if (r.isCharacters() && !stack.empty()) {
            // The reader may deliver one text in several pieces, for example around a comment or a
            // child, so they are appended. Characters outside the root are ignored.
            stack.back().text += r.text().toString();
        }
    }
    // atEnd() is also true after an error, so the loop ends the same way for good and broken XML.
    // Without this test a document cut short could pass as complete.
    if (r.hasError())
        throw ReportError(QStringLiteral("layout XML error at line %1: %2")
                                  .arg(r.lineNumber())
                                  .arg(r.errorString()));
    if (!haveRoot) throw ReportError(QStringLiteral("layout is empty"));
    return root;
}

// Marked noreturn because functions such as flag, expr and margins end with a call to it and
// return no value on that path.
[[noreturn]] void fail(const XNode& n, const QString& what) {
    throw ReportError(QStringLiteral("layout line %1 (<%2>): %3").arg(n.line).arg(n.name, what));
}

// Turns a misspelled attribute into an error instead of a silent default. An attribute newly read
// by a parse function must also be added to the list that its element passes here.
void checkAttributes(const XNode& n, std::initializer_list<const char*> allowed) {
    for (const QXmlStreamAttribute& a : n.attrs) {
        bool ok = false;
        for (const char* name : allowed)
            if (a.name() == QLatin1String(name)) {
                ok = true;
                break;
            }
        if (!ok) fail(n, QStringLiteral("unknown attribute \"%1\"").arg(a.name().toString()));
    }
}

bool has(const XNode& n, const char* a) { return n.attrs.hasAttribute(QLatin1String(a)); }
// The default applies to a missing attribute alone; one written as empty yields an empty text.
QString str(const XNode& n, const char* a, const QString& def = {}) {
    return has(n, a) ? n.attrs.value(QLatin1String(a)).toString() : def;
}

// An attribute that is present but empty is an error, not the default. The decimal sign is a point
// in every locale, so "2.5" is read and "2,5" refused.
double num(const XNode& n, const char* a, double def) {
    if (!has(n, a)) return def;
    bool ok = false;
    const double v = str(n, a).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        fail(n, QStringLiteral("attribute \"%1\" is not a number").arg(QLatin1String(a)));
    return v;
}

// Case and surrounding blanks are ignored, but other words are refused instead of being taken as
// false.
bool flag(const XNode& n, const char* a, bool def) {
    if (!has(n, a)) return def;
    const QString v = str(n, a).trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
        return false;
    fail(n, QStringLiteral("attribute \"%1\" must be true or false").arg(QLatin1String(a)));
}

// Distinguishes three cases: a missing attribute gives the default, "none" or an empty text gives
// an invalid QColor meaning no colour, and anything else must parse. This lets a layout switch off
// a default such as black.
QColor color(const XNode& n, const char* a, const QColor& def = {}) {
    if (!has(n, a)) return def;
    const QString v = str(n, a).trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
    QColor c = QColor::fromString(v);
    if (!c.isValid())
        fail(n,
             QStringLiteral("attribute \"%1\" is not a colour: \"%2\"").arg(QLatin1String(a), v));
    return c;
}

// A missing attribute is parsed as an empty text, so callers that require an expression test
// isEmpty() on the result. Syntax errors are rethrown through fail to gain the line and element.
Expression expr(const XNode& n, const char* a) {
    try {
        return Expression::parse(str(n, a));
    } catch (const ReportError& e) {
        fail(n, e.message());
    }
}

// Takes the text itself and not an attribute name, because a text object may hold its template in
// the element body.
TextTemplate templ(const XNode& n, const QString& text) {
    try {
        return TextTemplate::parse(text);
    } catch (const ReportError& e) {
        fail(n, e.message());
    }
}

// Each attribute replaces its own part of the inherited font, so bold="true" alone keeps the
// family and size.
FontSpec font(const XNode& n, const FontSpec& def) {
    FontSpec f = def;
    f.family = str(n, "font", f.family);
    f.size = num(n, "size", f.size);
    f.bold = flag(n, "bold", f.bold);
    f.italic = flag(n, "italic", f.italic);
    f.underline = flag(n, "underline", f.underline);
    return f;
}

QRectF geometry(const XNode& n) {
    return QRectF(num(n, "x", 0), num(n, "y", 0), num(n, "w", 0), num(n, "h", 0));
}

// What an element inherits from those around it. It is passed by const reference; a level that
// changes the font works on its own copy, so the change does not reach its siblings.
struct Context {
    QString folder;
    FontSpec font;
};

// Reads the content from the value attribute or the element body, then the appearance, then the
// highlights, which are the sole children permitted.
ReportObject parseText(const XNode& n, const Context& ctx) {
    checkAttributes(n, {"name",      "x",      "y",          "w",          "h",      "visible",
                        "value",     "format", "font",       "size",       "bold",   "italic",
                        "underline", "color",  "fill",       "align",      "valign", "wrap",
                        "stretch",   "frame",  "frameWidth", "frameColor", "padding"});
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = str(n, "name");
    o.rect = geometry(n);
    o.visible = expr(n, "visible");
    // The attribute wins whenever it is present, even if empty, and the body is then ignored.
    QString text = has(n, "value") ? str(n, "value") : n.text;
    if (!has(n, "value")) {
        // Indentation of the file around a text written on lines of its own is not part of it.
        if (!n.children.empty()) text = text.trimmed();
        // Drops a blank first line with the indentation of the line after it, and below a blank
        // last line. A body of newline, four spaces, "Total", newline, two spaces becomes "Total".
        // Lines in between keep their indentation.
        const qsizetype first = text.indexOf(QLatin1Char('\n'));
        if (first >= 0 && text.left(first).trimmed().isEmpty()) {
            text = text.mid(first + 1);
            while (!text.isEmpty() &&
                   (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\t')))
                text.remove(0, 1);
        }
        const qsizetype last = text.lastIndexOf(QLatin1Char('\n'));
        if (last >= 0 && text.mid(last).trimmed().isEmpty()) text.truncate(last);
    }
    o.text = templ(n, text);
    o.format = str(n, "format");
    o.font = font(n, ctx.font);
    // Text is black unless told otherwise, whereas the fill has no default and stays an invalid
    // colour, meaning none.
    o.color = color(n, "color", Qt::black);
    o.fill = color(n, "fill");
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
    const QString al = str(n, "align", QStringLiteral("left")).toLower();
    if (al == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (al == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (al != QLatin1String("left"))
        fail(n, QStringLiteral("align must be left, center or right"));
    const QString va = str(n, "valign", QStringLiteral("top")).toLower();
    if (va == QLatin1String("center"))
        v = Qt::AlignVCenter;
    else if (va == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    else if (va != QLatin1String("top"))
        fail(n, QStringLiteral("valign must be top, center or bottom"));
    // Qt keeps horizontal and vertical alignment in separate bits, so one value holds both.
    o.align = h | v;
    o.wrap = flag(n, "wrap", true);
    const QString st = str(n, "stretch", QStringLiteral("none")).toLower();
    if (st == QLatin1String("grow"))
        o.stretch = Stretch::Grow;
    else if (st == QLatin1String("max"))
        o.stretch = Stretch::Max;
    else if (st != QLatin1String("none"))
        fail(n, QStringLiteral("stretch must be none, grow or max"));
    // Accepts none, all, or a list of sides separated by commas or blanks: "left, bottom" sets two
    // sides. Inside a list, "none" and "all" are refused as unknown sides.
    const QString fr = str(n, "frame", QStringLiteral("none")).toLower();
    if (fr == QLatin1String("all"))
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
    else if (fr != QLatin1String("none")) {
        for (const QString& side :
             fr.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("left"))
                o.frame.left = true;
            else if (side == QLatin1String("top"))
                o.frame.top = true;
            else if (side == QLatin1String("right"))
                o.frame.right = true;
            else if (side == QLatin1String("bottom"))
                o.frame.bottom = true;
            else
                fail(n, QStringLiteral("unknown frame side \"%1\"").arg(side));
        }
    }
    o.frame.width = num(n, "frameWidth", o.frame.width);
    o.frame.color = color(n, "frameColor", Qt::black);
    o.padding = num(n, "padding", o.padding);
    for (const XNode& c : n.children) {
        if (c.name != QLatin1String("highlight"))
            fail(c, QStringLiteral("only <highlight> may stand inside <text>"));
        checkAttributes(c, {"condition", "color", "fill", "bold", "italic"});
        Highlight hl;
        hl.condition = expr(c, "condition");
        // expr accepts a missing attribute, so the requirement has to be enforced here.
        if (hl.condition.isEmpty()) fail(c, QStringLiteral("a highlight needs a condition"));
        hl.color = color(c, "color");
        hl.fill = color(c, "fill");
        // Set just when the attribute is written, so a highlight that does not mention bold
        // remains distinct from one that turns it off.
        if (has(c, "bold")) hl.bold = flag(c, "bold", false);
        if (has(c, "italic")) hl.italic = flag(c, "italic", false);
        // Highlights keep the order of the file.
        o.highlights.push_back(std::move(hl));
    }
    return o;
}

// Reads what the kinds have in common, then branches on the element name. Each branch checks its
// own attribute list, because "file", for instance, is valid on an image and not on a line.
ReportObject parseObject(const XNode& n, const Context& ctx) {
    if (n.name == QLatin1String("text")) return parseText(n, ctx);
    ReportObject o;
    o.name = str(n, "name");
    o.rect = geometry(n);
    if (n.name == QLatin1String("line")) {
        checkAttributes(n, {"name", "x", "y", "w", "h", "visible", "width", "color"});
        o.kind = ObjectKind::Line;
        o.lineWidth = num(n, "width", 0.2);
        o.color = color(n, "color", Qt::black);
    } else if (n.name == QLatin1String("rect")) {
        checkAttributes(n, {"name", "x", "y", "w", "h", "visible", "width", "color", "fill"});
        o.kind = ObjectKind::Rect;
        o.lineWidth = num(n, "width", 0.2);
        o.color = color(n, "color", Qt::black);
        o.fill = color(n, "fill");
    } else if (n.name == QLatin1String("image")) {
        checkAttributes(n, {"name", "x", "y", "w", "h", "visible", "file", "value", "keepAspect"});
        o.kind = ObjectKind::Image;
        o.keepAspect = flag(n, "keepAspect", true);
        o.imageFile = str(n, "file");
        o.imageExpr = expr(n, "value");
        // Equal emptiness means both sources are given or neither is; exactly one must be.
        if (o.imageFile.isEmpty() == o.imageExpr.isEmpty())
            fail(n, QStringLiteral("an image takes either file or value"));
        if (!o.imageFile.isEmpty()) {
            // filePath resolves a relative name against the layout's folder and leaves an absolute
            // one as it is. Loading during the parse ties an unreadable image to its line in the
            // layout.
            const QString path = QDir(ctx.folder).filePath(o.imageFile);
            if (!o.fileImage.load(path))
                fail(n, QStringLiteral("cannot read the image \"%1\"").arg(path));
        }
    } else if (n.name == QLatin1String("barcode")) {
        checkAttributes(
                n, {"name", "x", "y", "w", "h", "visible", "type", "value", "showText", "color"});
        o.kind = ObjectKind::Barcode;
        // The type has no default: a missing one is an empty text and ends in the error below. A
        // chart, by contrast, falls back to bar.
        const QString t = str(n, "type").toLower();
        if (t == QLatin1String("itf"))
            o.barcodeType = BarcodeType::Itf;
        else if (t == QLatin1String("code128"))
            o.barcodeType = BarcodeType::Code128;
        else if (t == QLatin1String("ean13"))
            o.barcodeType = BarcodeType::Ean13;
        else if (t == QLatin1String("qr"))
            o.barcodeType = BarcodeType::Qr;
        else
            fail(n, QStringLiteral("barcode type must be itf, code128, ean13 or qr"));
        o.barcodeValue = templ(n, str(n, "value"));
        o.showText = flag(n, "showText", false);
        o.color = color(n, "color", Qt::black);
        // A barcode has no font attributes of its own and takes the page's font.
        o.font = ctx.font;
    } else if (n.name == QLatin1String("chart")) {
        checkAttributes(n, {"name", "x", "y", "w", "h", "visible", "type", "dataset", "category",
                            "value", "color", "title", "legend", "labels", "seriesName"});
        o.kind = ObjectKind::Chart;
        const QString t = str(n, "type", QStringLiteral("bar")).toLower();
        if (t == QLatin1String("bar"))
            o.chartType = ChartType::Bar;
        else if (t == QLatin1String("line"))
            o.chartType = ChartType::Line;
        else if (t == QLatin1String("pie"))
            o.chartType = ChartType::Pie;
        else
            fail(n, QStringLiteral("chart type must be bar, line or pie"));
        o.chartDataset = str(n, "dataset");
        o.chartTitle = templ(n, str(n, "title"));
        o.legend = flag(n, "legend", true);
        o.valueLabels = flag(n, "labels", false);
        o.font = ctx.font;
        // Shorthand for a chart with one series written on the element itself; seriesName,
        // category and color are read together with value. Any <series> children are appended
        // after it, so both forms can be combined.
        if (has(n, "value")) {
            ChartSeriesDef s;
            s.name = str(n, "seriesName");
            s.category = expr(n, "category");
            s.value = expr(n, "value");
            s.color = expr(n, "color");
            o.series.push_back(std::move(s));
        }
        for (const XNode& c : n.children) {
            if (c.name != QLatin1String("series"))
                fail(c, QStringLiteral("only <series> may stand inside <chart>"));
            checkAttributes(c, {"name", "dataset", "category", "value", "color"});
            ChartSeriesDef s;
            s.name = str(c, "name");
            s.dataset = str(c, "dataset");
            s.category = expr(c, "category");
            s.value = expr(c, "value");
            s.color = expr(c, "color");
            if (s.value.isEmpty()) fail(c, QStringLiteral("a series needs a value"));
            o.series.push_back(std::move(s));
        }
        if (o.series.empty()) fail(n, QStringLiteral("a chart needs a value or <series>"));
        // A series may name its own dataset or rely on the chart's. The shorthand series has none
        // of its own, so it needs the chart's.
        for (const auto& s : o.series)
            if (o.chartDataset.isEmpty() && s.dataset.isEmpty())
                fail(n, QStringLiteral("a chart needs a dataset"));
    } else {
        fail(n, QStringLiteral("unknown object"));
    }
    if (o.kind != ObjectKind::Text) {
        // Text objects read "visible" in parseText.
        o.visible = expr(n, "visible");
    }
    return o;
}

// Must list the same names as the branches of parseObject. A name missing here is refused by
// parseBand before parseObject sees it.
bool isObject(const QString& name) {
    static const std::set<QString> names{QStringLiteral("text"),    QStringLiteral("line"),
                                         QStringLiteral("rect"),    QStringLiteral("image"),
                                         QStringLiteral("barcode"), QStringLiteral("chart")};
    return names.count(name) > 0;
}

// Reads a band's attributes and objects; `extra` handles the children particular to the band.
Band parseBand(const XNode& n, BandKind kind, const Context& ctx,
               const std::function<bool(const XNode&)>& extra = {}) {
    // Attributes are not checked here, since the permitted set differs by band; callers do that
    // first. An attribute that a caller's list excludes, such as printOnFirstPage on a data band,
    // therefore takes its default below.
    Band b;
    b.kind = kind;
    // An unnamed band is called after its element, for example "pageHeader".
    b.name = str(n, "name", n.name);
    b.height = num(n, "height", 0);
    b.visible = expr(n, "visible");
    b.evenFill = color(n, "evenFill");
    b.oddFill = color(n, "oddFill");
    b.printOnFirstPage = flag(n, "printOnFirstPage", true);
    b.printOnLastPage = flag(n, "printOnLastPage", true);
    b.repeatOnEveryPage = flag(n, "repeatOnEveryPage", false);
    for (const XNode& c : n.children) {
        if (isObject(c.name)) {
            b.objects.push_back(parseObject(c, ctx));
            continue;
        }
        if (c.name == QLatin1String("child")) {
            if (b.child) fail(c, QStringLiteral("a band has at most one <child>"));
            checkAttributes(c, {"name", "height", "visible", "evenFill", "oddFill"});
            // The call is recursive, so a child may have a child of its own and form a chain,
            // whose length is bounded by the depth limit in readTree.
            b.child = std::make_unique<Band>(parseBand(c, BandKind::Child, ctx));
            continue;
        }
        // The callback returns true when it has consumed the element. False, or no callback at
        // all, leads to the error below.
        if (extra && extra(c)) continue;
        fail(c, QStringLiteral("not allowed inside <%1>").arg(n.name));
    }
    return b;
}

// For bands that hold nothing beyond objects and a child. Data bands use parseBand directly
// because they need other attributes and children.
Band simpleBand(const XNode& n, BandKind kind, const Context& ctx) {
    checkAttributes(n, {"name", "height", "visible", "evenFill", "oddFill", "printOnFirstPage",
                        "printOnLastPage", "repeatOnEveryPage"});
    return parseBand(n, kind, ctx);
}

// Splits a list of fields at the commas and trims the blanks: "id, year" gives "id" and "year". A
// missing attribute gives an empty list.
QStringList keyList(const QString& s) {
    QStringList out;
    for (const QString& k : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) out << k.trimmed();
    return out;
}

// Reads a <data> band or, with isDetail set, a <detail> nested in one. The objects go into the
// node's band, while the header, footer and details belong to the node itself.
std::unique_ptr<DataNode> parseData(const XNode& n, const Context& ctx, bool isDetail) {
    checkAttributes(n, {"name", "height", "visible", "evenFill", "oddFill", "dataset", "masterKey",
                        "detailKey", "keepTogether", "startNewPage"});
    auto d = std::make_unique<DataNode>();
    d->type = DataNode::Type::Data;
    d->name = str(n, "name", n.name);
    d->dataset = str(n, "dataset");
    d->masterKeys = keyList(str(n, "masterKey"));
    d->detailKeys = keyList(str(n, "detailKey"));
    // Keys are paired by position, so the lists must be equally long: one master key with two
    // detail keys is refused.
    if (d->masterKeys.size() != d->detailKeys.size())
        fail(n, QStringLiteral("masterKey and detailKey must name the same number of fields"));
    // The lists are known to be equally long by now, so testing one covers both.
    if (!isDetail && !d->masterKeys.isEmpty())
        fail(n, QStringLiteral("only a <detail> band has keys"));
    d->keepTogether = flag(n, "keepTogether", false);
    d->startNewPage = flag(n, "startNewPage", false);
    // The callback fills the node while parseBand is still walking the children; `d` is captured
    // by reference and outlives that call. Header and footer may therefore stand anywhere among
    // the objects.
    d->band = parseBand(n, BandKind::Data, ctx, [&](const XNode& c) {
        if (c.name == QLatin1String("header")) {
            if (d->dataHeader) fail(c, QStringLiteral("a data band has at most one <header>"));
            d->dataHeader = simpleBand(c, BandKind::DataHeader, ctx);
            return true;
        }
        if (c.name == QLatin1String("footer")) {
            if (d->dataFooter) fail(c, QStringLiteral("a data band has at most one <footer>"));
            d->dataFooter = simpleBand(c, BandKind::DataFooter, ctx);
            return true;
        }
        if (c.name == QLatin1String("detail")) {
            // Details keep the order of the file and may contain details themselves.
            d->details.push_back(parseData(c, ctx, true));
            return true;
        }
        return false;
    });
    d->band.name = d->name;
    return d;
}

// Groups form a chain through `inner`: each holds one further group or the data band that ends the
// chain. Header and footer are optional, the condition is not.
std::unique_ptr<DataNode> parseGroup(const XNode& n, const Context& ctx) {
    checkAttributes(n, {"name", "condition", "keepTogether", "startNewPage"});
    auto g = std::make_unique<DataNode>();
    g->type = DataNode::Type::Group;
    g->name = str(n, "name", n.name);
    g->condition = expr(n, "condition");
    if (g->condition.isEmpty()) fail(n, QStringLiteral("a group needs a condition"));
    g->keepTogether = flag(n, "keepTogether", false);
    g->startNewPage = flag(n, "startNewPage", false);
    for (const XNode& c : n.children) {
        if (c.name == QLatin1String("groupHeader")) {
            if (g->groupHeader) fail(c, QStringLiteral("a group has at most one <groupHeader>"));
            g->groupHeader = simpleBand(c, BandKind::GroupHeader, ctx);
        } else if (c.name == QLatin1String("groupFooter")) {
            if (g->groupFooter) fail(c, QStringLiteral("a group has at most one <groupFooter>"));
            g->groupFooter = simpleBand(c, BandKind::GroupFooter, ctx);
        } else if (c.name == QLatin1String("group") || c.name == QLatin1String("data")) {
            // One slot serves both element kinds, so a <group> beside a <data> is refused just
            // like two of the same.
            if (g->inner) fail(c, QStringLiteral("a group holds one <group> or one <data>"));
            g->inner = c.name == QLatin1String("group") ? parseGroup(c, ctx)
                                                        : parseData(c, ctx, false);
        } else {
            fail(c, QStringLiteral("not allowed inside <group>"));
        }
    }
    if (!g->inner) fail(n, QStringLiteral("a group needs a <data> band (or an inner <group>)"));
    return g;
}

// Sizes are in millimetres. An explicit width or height overrides that side of the named paper, so
// A4 with width 100 is 100 by 297.
QSizeF paperSize(const XNode& n) {
    const QString s = str(n, "size", QStringLiteral("A4")).toUpper();
    QSizeF size;
    if (s == QLatin1String("A4"))
        size = {210, 297};
    else if (s == QLatin1String("A5"))
        size = {148, 210};
    else if (s == QLatin1String("A3"))
        size = {297, 420};
    else if (s == QLatin1String("A6"))
        size = {105, 148};
    else if (s == QLatin1String("LETTER"))
        size = {215.9, 279.4};
    else if (s == QLatin1String("LEGAL"))
        size = {215.9, 355.6};
    else if (s != QLatin1String("CUSTOM"))
        fail(n, QStringLiteral("unknown paper size \"%1\"").arg(s));
    // For "custom" the size is still a default QSizeF, whose sides are -1. Leaving out either
    // attribute therefore fails the test for positive sides.
    size.setWidth(num(n, "width", size.width()));
    size.setHeight(num(n, "height", size.height()));
    if (size.width() <= 0 || size.height() <= 0)
        fail(n, QStringLiteral("a page needs a width and a height"));
    if (size.width() > kMaxPageSide || size.height() > kMaxPageSide)
        fail(n, QStringLiteral("a page side is at most %1 mm").arg(kMaxPageSide));
    const QString o = str(n, "orientation", QStringLiteral("portrait")).toLower();
    if (o == QLatin1String("landscape")) {
        // Landscape swaps the sides only of a page taller than wide: A4 becomes 297 by 210, while
        // a custom 300 by 100 is left alone. Portrait swaps nothing, even for a wide page.
        if (size.width() < size.height()) size.transpose();
    } else if (o != QLatin1String("portrait"))
        fail(n, QStringLiteral("orientation must be portrait or landscape"));
    return size;
}

// Without the attribute each margin is 10. One number applies to the four sides, and four follow
// QMarginsF's order of left, top, right, bottom; other counts are errors.
QMarginsF margins(const XNode& n) {
    if (!has(n, "margins")) return {10, 10, 10, 10};
    const QStringList parts =
            str(n, "margins")
                    .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    QList<double> v;
    for (const QString& p : parts) {
        bool ok = false;
        v << p.toDouble(&ok);
        if (!ok || !std::isfinite(v.back())) fail(n, QStringLiteral("margins must be numbers"));
    }
    if (v.size() == 1) return {v[0], v[0], v[0], v[0]};
    if (v.size() == 4) return {v[0], v[1], v[2], v[3]};
    fail(n, QStringLiteral("margins takes one number or four (left top right bottom)"));
}

// `index` counts from zero and serves the default name alone: the first unnamed page becomes
// "Page1".
PageDef parsePage(const XNode& n, const Context& parent, int index) {
    checkAttributes(n, {"name", "size", "width", "height", "orientation", "margins", "visible",
                        "font", "fontSize"});
    PageDef p;
    p.name = str(n, "name", QStringLiteral("Page%1").arg(index + 1));
    p.size = paperSize(n);
    p.margins = margins(n);
    p.visible = flag(n, "visible", true);
    // Copied so that a font set on this page does not leak into the next one.
    Context ctx = parent;
    ctx.font.family = str(n, "font", ctx.font.family);
    ctx.font.size = num(n, "fontSize", ctx.font.size);
    // Refuses a second band of the same kind, which would otherwise silently replace the first.
    auto single = [&](std::optional<Band>& slot, const XNode& c, BandKind kind) {
        if (slot) fail(c, QStringLiteral("a page has at most one <%1>").arg(c.name));
        slot = simpleBand(c, kind, ctx);
    };
    // The single bands have slots of their own, so their place in the file does not matter. Groups
    // and data bands share `body` and keep their order.
    for (const XNode& c : n.children) {
        if (c.name == QLatin1String("reportTitle"))
            single(p.reportTitle, c, BandKind::ReportTitle);
        else if (c.name == QLatin1String("pageHeader"))
            single(p.pageHeader, c, BandKind::PageHeader);
        else if (c.name == QLatin1String("columnHeader"))
            single(p.columnHeader, c, BandKind::ColumnHeader);
        else if (c.name == QLatin1String("summary"))
            single(p.summary, c, BandKind::Summary);
        else if (c.name == QLatin1String("pageFooter"))
            single(p.pageFooter, c, BandKind::PageFooter);
        else if (c.name == QLatin1String("group"))
            p.body.push_back(parseGroup(c, ctx));
        else if (c.name == QLatin1String("data"))
            p.body.push_back(parseData(c, ctx, false));
        else
            fail(c, QStringLiteral("not allowed inside <page>"));
    }
    return p;
}

} // namespace

// `folder` is the base for relative image names and is also kept in the result. The XML comes as
// bytes, so a layout need not be a file.
Layout parseLayout(const QByteArray& xml, const QString& folder) {
    const XNode root = readTree(xml);
    if (root.name != QLatin1String("report"))
        fail(root, QStringLiteral("the root element must be <report>"));
    checkAttributes(root, {"name", "font", "fontSize"});
    Layout l;
    l.name = str(root, "name");
    l.folder = folder;
    // The font must be complete before the children are read, since each page starts from a copy
    // of this context.
    Context ctx;
    ctx.folder = folder;
    ctx.font.family = str(root, "font", ctx.font.family);
    ctx.font.size = num(root, "fontSize", ctx.font.size);
    for (const XNode& c : root.children) {
        if (c.name == QLatin1String("variable")) {
            checkAttributes(c, {"name", "value"});
            const QString name = str(c, "name").trimmed();
            if (name.isEmpty()) fail(c, QStringLiteral("a variable needs a name"));
            // The parsed expression is discarded and the text is stored; parsing it here ties a
            // syntax error to the variable's line.
            expr(c, "value"); // checks the syntax now
            l.variables.push_back({name, str(c, "value")});
        } else if (c.name == QLatin1String("page")) {
            // The index is the number of pages read so far, so variables between pages do not
            // affect the default names.
            l.pages.push_back(parsePage(c, ctx, static_cast<int>(l.pages.size())));
        } else {
            fail(c, QStringLiteral("not allowed inside <report>"));
        }
    }
    return l;
}

Layout loadLayout(const QString& path) {
    QFile f(path);
    // Stands outside the try block because its message already names the file and would otherwise
    // get the name twice.
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("cannot open \"%1\": %2").arg(path, f.errorString()));
    try {
        // The layout's own directory becomes the base folder, so its images are found whatever the
        // current directory is.
        return parseLayout(f.readAll(), QFileInfo(path).absolutePath());
    } catch (const ReportError& e) {
        throw ReportError(QFileInfo(path).fileName() + QStringLiteral(": ") + e.message());
    }
}

} // namespace report
