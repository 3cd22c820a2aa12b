/*
 * Turns a layout and its datasets into finished pages and export rows, handed page by page to a
 * PageSink. Binding comes first: it flattens the data nodes into m_bands, resolves names to
 * dataset slots and columns, and learns whether a counting pass is needed. Rendering then walks
 * the data nodes, moving one shared cursor per dataset; place builds a band from the rows under
 * the cursors, breaks the page when it does not fit, and puts it down. Aggregates revisit rows
 * through the same cursors and restore them. Blocks kept together are undone and rerun through an
 * internal exception.
 */
#include "Engine.h"
#include "Barcode.h"
#include "Error.h"
#include "Format.h"
#include "TextMetrics.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

// Stands for the page count until the last page is known.
const QChar kTotalPagesMark(0xE000);
// Slack in millimetres for comparing positions, so that rounding in a sum of heights does not push
// a band that exactly fits onto the next page.
constexpr double kEps = 0.001;

// One aggregate being accumulated.
struct Acc {
    AggregateFunc func = AggregateFunc::Sum;
    qint64 count = 0;
    // Integers, money and floats are summed apart and joined in sum(), so integers stay exact and
    // money stays fixed-point as long as no float turns up.
    qint64 intSum = 0;
    Currency moneySum;
    double floatSum = 0;
    bool sawMoney = false, sawFloat = false;
    Value min, max;

    // Nulls are skipped before counting, so they affect neither Count nor the divisor of Avg: 10,
    // null and 20 average 15.
    void add(const Value& v) {
        if (v.isNull()) return;
        ++count;
        if (func == AggregateFunc::Count) return;
        if (func == AggregateFunc::Min || func == AggregateFunc::Max) {
            // The count already includes this value, so 1 marks the first one, when min and max
            // hold nothing to compare with yet.
            if (count == 1 || v.compare(min) < 0) min = v;
            if (count == 1 || v.compare(max) > 0) max = v;
            return;
        }
        switch (v.type()) {
        case Value::Type::Int:
        case Value::Type::Bool:
            // The builtin reports an overflow instead of wrapping around; the report then fails
            // rather than print a wrong total.
            if (__builtin_add_overflow(intSum, v.toInt(), &intSum))
                throw ReportError(
                        QStringLiteral("integer overflow in a total passing %1").arg(v.toInt()));
            break;
        case Value::Type::Money:
            moneySum += v.toMoney();
            sawMoney = true;
            break;
        default:
            floatSum += v.toDouble();
            sawFloat = true;
            break;
        }
    }
    // The widest type seen decides the result: integers adding up to 5 and money of 1.50 give
    // money 6.50; a float of 0.25 on top gives the float 6.75.
    Value sum() const {
        if (sawFloat)
            return Value(
                    finiteNumber(static_cast<double>(intSum) + moneySum.toDouble() + floatSum));
        if (sawMoney) return Value(moneySum + Currency::fromInt(intSum));
        return Value(intSum);
    }
    Value result() const {
        switch (func) {
        case AggregateFunc::Sum: return sum();
        case AggregateFunc::Count: return Value(count);
        case AggregateFunc::Avg:
            // With nothing counted the average is 0, which also avoids a division by zero. Sum
            // gives 0 as well, while Min and Max return their untouched default Value.
            return count == 0 ? Value(0) : Value(sum().toDouble() / static_cast<double>(count));
        case AggregateFunc::Min: return min;
        case AggregateFunc::Max: return max;
        }
        return {};
    }
};

// Thrown by pageBreak and caught by the keepTogether call whose checkpoint has this id. It unwinds
// the nested place and render calls in between, whose guards put m_ctx and m_repeat back.
struct Restart {
    int id;
};

// Serves the expressions twice: as Binder it resolves their names once, as EvalContext it supplies
// values on each evaluation. It keeps references to the input and writes bindings into its layout
// and variables, so the input must outlive the engine. Styles, bands and chart series are looked
// up by address, so layout nodes must not move meanwhile.
class Engine final : public EvalContext, public Binder {
public:
    explicit Engine(EngineInput& in) : m_in(in), m_layout(*in.layout) {
        for (int i = 0; i < static_cast<int>(m_in.datasets.size()); ++i)
            m_datasetByName.insert(m_in.datasets[static_cast<size_t>(i)].name.toLower(), i);
        // A cursor of -1 means that the dataset has no current row.
        m_cursor.assign(m_in.datasets.size(), -1);
    }

    // Returns the page count. Where an expression reads the page count, a
    // first pass counts the pages and hands them to no one.
    int run(PageSink& sink) {
        // Binding must precede both passes: it fills m_bands and settles m_doublePass. During the
        // counting pass the page count reads as 0; the second pass reads what the first one
        // returned.
        bindAll();
        bindDeclaredColumns();
        m_totalPages = 0;
        if (m_doublePass) {
            struct Counter final : PageSink {
                void page(Page&&, std::vector<ExportRow>&&) override {}
            } counter;
            m_totalPages = pass(counter);
        }
        return pass(sink);
    }

    // Binds the variables alone, without the layout. With the cursors on the first rows, a field
    // inside the variable reads row 0 of its dataset; an unknown name gives an empty Value.
    Value variableByName(const QString& name) {
        bindVariables();
        const int i = resolveVariable(name);
        if (i < 0) return {};
        resetCursors();
        return variable(i);
    }

    // ------------------------------------------------------------ Binder
    FieldRef resolveField(const QString& dataset, const QString& field) override {
        // A qualified name is looked up in its own dataset and nowhere else; there is no fallback
        // to the chain when the field is missing.
        if (!dataset.isEmpty()) {
            const int slot = m_datasetByName.value(dataset.toLower(), -1);
            if (slot < 0) return {};
            const int col = source(slot)->columnIndex(field);
            if (col < 0) return {};
            return {slot, col};
        }
        // The chain runs from the innermost band outwards, so inside a detail band its own field
        // hides a master's field of the same name.
        for (int slot : m_chain) {
            const int col = source(slot)->columnIndex(field);
            if (col >= 0) return {slot, col};
        }
        return {};
    }
    int resolveVariable(const QString& name) override {
        const auto& vars = *m_in.variables;
        for (int i = 0; i < static_cast<int>(vars.size()); ++i)
            if (vars[static_cast<size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    int resolveBand(const QString& name) override {
        for (int i = 0; i < static_cast<int>(m_bands.size()); ++i)
            if (m_bands[static_cast<size_t>(i)].node->name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Names resolved between enterBand and leaveBand see the datasets of the given band instead of
    // the current ones. Calls may nest, and each leaveBand needs its enterBand, since it takes the
    // top of the stack without checking.
    void enterBand(int band) override {
        m_chainStack.push_back(m_chain);
        m_chain = chainOf(band);
    }
    void leaveBand() override {
        m_chain = m_chainStack.back();
        m_chainStack.pop_back();
    }

    // ------------------------------------------------------- EvalContext
    Value field(int dataset, int column) override {
        // An unresolved field or a cursor outside the rows yields an empty Value instead of an
        // error, so bands over an empty dataset can still be evaluated.
        if (dataset < 0) return {};
        const int row = m_cursor[static_cast<size_t>(dataset)];
        const DataSource* s = source(dataset);
        if (row < 0 || row >= s->rowCount()) return {};
        return s->value(row, column);
    }
    Value variable(int index) override {
        VariableSlot& v = (*m_in.variables)[static_cast<size_t>(index)];
        if (!v.isExpression) return v.value;
        // Cycles are found by depth, not by tracking names: 33 nested evaluations pass and the
        // 34th throws. A chain of that many distinct variables would end in the same error.
        if (m_variableDepth > 32)
            throw ReportError(QStringLiteral("variable \"%1\" refers to itself").arg(v.name));
        ++m_variableDepth;
        // Lowers the depth again when evaluate throws, too.
        struct Down {
            int& d;
            ~Down() { --d; }
        } down{m_variableDepth};
        return v.expr.evaluate(*this);
    }
    Value builtin(Builtin b) override {
        switch (b) {
        case Builtin::Page: return Value(static_cast<qint64>(m_pageNumber));
        case Builtin::TotalPages: return Value(static_cast<qint64>(m_totalPages));
        case Builtin::Line: return Value(static_cast<qint64>(m_ctx.line));
        case Builtin::Date: return Value(m_in.now.date());
        case Builtin::Time: return Value(m_in.now.time());
        case Builtin::Now: return Value(m_in.now);
        }
        return {};
    }
    Value aggregate(const Node& n) override;

private:
    // One entry per data node; a group has none and stands for the band inside it. parent is an
    // index into m_bands, -1 at the top, and masterCols[i] is matched with detailCols[i].
    struct BandInfo {
        const DataNode* node = nullptr;
        int dataset = -1;
        int parent = -1;
        std::vector<int> masterCols, detailCols;
        bool indexed = false;
        // Detail rows by link key, filled on the first call of detailRows and left unchanged
        // afterwards, so references to its row lists stay good.
        QHash<QString, std::vector<int>> index;
        // Null until allRows is first called. Contexts and running totals hold the address of this
        // list, which stays the same even if m_bands moves its entries.
        std::unique_ptr<std::vector<int>> all;
    };
    // What is being printed and over which rows: rows[begin, end) is the run or group, pos the
    // current place in it or -1 in headers and footers, and line a number counted from 1. A
    // dataBand of -1 means that no data band is involved.
    struct Ctx {
        BandKind kind = BandKind::ReportTitle;
        int dataBand = -1;
        const std::vector<int>* rows = nullptr;
        int begin = 0, end = 0, pos = -1, line = 0;
    };
    // The state needed to take a block back: the lengths to cut the page's lists to and the height
    // at which it began. disabled marks a block that has already been moved to a new page.
    struct Checkpoint {
        int id;
        int page;
        size_t items, pageRows, exportRows;
        double y;
        bool disabled;
    };
    // A header to print again on later pages, with the context of its first printing, so its
    // totals keep covering the same run.
    struct RepeatEntry {
        const Band* band;
        Ctx ctx;
    };
    // A band built but not placed yet. Item positions are relative to the band's corner, and each
    // export cell carries its horizontal position, by which putBand orders the columns.
    struct Instance {
        double height = 0;
        std::vector<Item> items;
        std::vector<std::pair<double, ExportCell>> cells;
    };
    // A running total between two data rows. rows and begin identify the run it belongs to; end is
    // the first position not added yet.
    struct Running {
        const std::vector<int>* rows = nullptr;
        int begin = -1, end = -1;
        Acc acc;
    };
    // Restores the repeated-header stack when a block ends (also by exception).
    struct RepeatGuard {
        std::vector<RepeatEntry>& stack;
        size_t size;
        explicit RepeatGuard(std::vector<RepeatEntry>& s) : stack(s), size(s.size()) {}
        ~RepeatGuard() {
            if (stack.size() > size) stack.resize(size);
        }
    };

    const DataSource* source(int slot) const {
        return m_in.datasets[static_cast<size_t>(slot)].source.get();
    }
    int bandIndex(const DataNode* n) const { return m_bandIndex.value(n, -1); }
    Page& page() { return m_page; }

    // ---------------------------------------------------------- binding
    void bindVariables() {
        // A variable may read any dataset; when several have the field, the first in input order
        // wins.
        m_chain.clear();
        for (int i = 0; i < static_cast<int>(m_in.datasets.size()); ++i) m_chain.push_back(i);
        for (VariableSlot& v : *m_in.variables) {
            if (!v.isExpression) continue;
            v.expr.bind(*this, m_aggregateIds);
            if (v.expr.uses(Builtin::TotalPages)) m_doublePass = true;
        }
    }

    void collectBands(const std::vector<std::unique_ptr<DataNode>>& nodes, int parent) {
        for (const auto& n : nodes) collectBand(*n, parent);
    }
    // Flattens the tree depth first, so a parent gets its index before its details. Groups pass
    // straight through to their inner node and keep the same parent.
    void collectBand(const DataNode& n, int parent) {
        if (n.type == DataNode::Type::Group) {
            collectBand(*n.inner, parent);
            return;
        }
        BandInfo info;
        info.node = &n;
        info.parent = parent;
        if (!n.dataset.isEmpty()) {
            info.dataset = m_datasetByName.value(n.dataset.toLower(), -1);
            if (info.dataset < 0)
                throw ReportError(QStringLiteral("band \"%1\" reads the dataset \"%2\", which the "
                                                 "report was not given")
                                          .arg(n.name, n.dataset));
        }
        const int idx = static_cast<int>(m_bands.size());
        m_bandIndex.insert(&n, idx);
        m_bands.push_back(std::move(info));
        // This reference is good only until the recursion at the end, which appends to m_bands and
        // may move its elements. The key columns have to be filled in before that.
        BandInfo& b = m_bands.back();
        if (!n.masterKeys.isEmpty()) {
            const BandInfo& p = m_bands[static_cast<size_t>(parent)];
            if (p.dataset < 0 || b.dataset < 0)
                throw ReportError(
                        QStringLiteral(
                                "band \"%1\": master and detail need datasets to be linked by keys")
                                .arg(n.name));
            // Master and detail keys pair up by position, so both lists must have the same length.
            for (int k = 0; k < n.masterKeys.size(); ++k) {
                const int mc = source(p.dataset)->columnIndex(n.masterKeys[k]);
                const int dc = source(b.dataset)->columnIndex(n.detailKeys[k]);
                if (mc < 0)
                    throw ReportError(QStringLiteral("band \"%1\": no field \"%2\" in \"%3\"")
                                              .arg(n.name, n.masterKeys[k], p.node->dataset));
                if (dc < 0)
                    throw ReportError(QStringLiteral("band \"%1\": no field \"%2\" in \"%3\"")
                                              .arg(n.name, n.detailKeys[k], n.dataset));
                b.masterCols.push_back(mc);
                b.detailCols.push_back(dc);
            }
        }
        for (const auto& d : n.details) collectBand(*d, idx);
    }

    // Datasets visible from a band, nearest first: items nested under orders give {items, orders}.
    // Bands without a dataset are passed over.
    std::vector<int> chainOf(int band) const {
        std::vector<int> out;
        for (int b = band; b >= 0; b = m_bands[static_cast<size_t>(b)].parent) {
            const int ds = m_bands[static_cast<size_t>(b)].dataset;
            if (ds >= 0) out.push_back(ds);
        }
        return out;
    }

    void bindTemplate(TextTemplate& t) {
        for (auto& s : t.segments()) {
            if (s.expr.isEmpty()) continue;
            s.expr.bind(*this, m_aggregateIds);
            // buildText prints a segment that is nothing but the page count as a mark to be filled
            // in later, which needs no counting pass. A calculation on the count needs the number
            // while evaluating and asks for one.
            if (s.expr.uses(Builtin::TotalPages) && !s.expr.isOnly(Builtin::TotalPages))
                m_doublePass = true;
        }
    }
    void bindExpr(Expression& e) {
        if (e.isEmpty()) return;
        e.bind(*this, m_aggregateIds);
        // Conditions and values cannot wait for a mark to be filled in, so any use of the page
        // count here forces the counting pass.
        if (e.uses(Builtin::TotalPages)) m_doublePass = true;
    }

    void bindBand(Band& b) {
        bindExpr(b.visible);
        for (ReportObject& o : b.objects) {
            bindExpr(o.visible);
            bindTemplate(o.text);
            for (Highlight& h : o.highlights) bindExpr(h.condition);
            bindExpr(o.imageExpr);
            bindTemplate(o.barcodeValue);
            bindTemplate(o.chartTitle);
            if (o.kind == ObjectKind::Text) {
                // One style is made per text object and shared by all items printed from it;
                // buildText copies it when a highlight changes something.
                auto st = std::make_shared<TextStyle>();
                st->font = o.font;
                st->color = o.color;
                st->fill = o.fill;
                st->align = o.align;
                st->frame = o.frame;
                st->padding = o.padding;
                m_styles.insert(&o, st);
            }
            for (ChartSeriesDef& s : o.series) {
                const QString dsName = s.dataset.isEmpty() ? o.chartDataset : s.dataset;
                const int slot = m_datasetByName.value(dsName.toLower(), -1);
                if (slot < 0)
                    throw ReportError(QStringLiteral("chart \"%1\" reads the dataset \"%2\", which "
                                                     "the report was not given")
                                              .arg(o.name, dsName));
                m_seriesDataset.insert(&s, slot);
                // Expressions of a series see the series' dataset and no other. The chain is put
                // back so that the band's remaining objects bind as before.
                const std::vector<int> saved = m_chain;
                m_chain = {slot};
                bindExpr(s.category);
                bindExpr(s.value);
                bindExpr(s.color);
                m_chain = saved;
            }
        }
        if (b.child) bindBand(*b.child);
    }

    void bindNode(DataNode& n) {
        if (n.type == DataNode::Type::Group) {
            // A group's condition, header and footer read the same datasets as the data band
            // inside it.
            m_chain = chainOf(innermostBand(n));
            bindExpr(n.condition);
            if (n.groupHeader) bindBand(*n.groupHeader);
            if (n.groupFooter) bindBand(*n.groupFooter);
            bindNode(*n.inner);
            return;
        }
        m_chain = chainOf(bandIndex(&n));
        bindBand(n.band);
        if (n.dataHeader) bindBand(*n.dataHeader);
        if (n.dataFooter) bindBand(*n.dataFooter);
        // Each nested call overwrites m_chain, so the node's own bands have to be bound before its
        // details.
        for (auto& d : n.details) bindNode(*d);
    }

    int innermostBand(const DataNode& n) const {
        const DataNode* p = &n;
        while (p->type == DataNode::Type::Group) p = p->inner.get();
        return bandIndex(p);
    }

    void bindAll() {
        bindVariables();
        // Bands of all visible pages are collected before any layout expression is bound, so an
        // expression can name a band that comes later or stands on another page.
        for (PageDef& p : m_layout.pages)
            if (p.visible) collectBands(p.body, -1);
        for (PageDef& p : m_layout.pages) {
            if (!p.visible) continue;
            // Page bands see the datasets of the page's top-level bands.
            m_chain.clear();
            for (const auto& n : p.body) {
                const int b = innermostBand(*n);
                const int ds = m_bands[static_cast<size_t>(b)].dataset;
                if (ds >= 0 && std::find(m_chain.begin(), m_chain.end(), ds) == m_chain.end())
                    m_chain.push_back(ds);
            }
            for (auto* band :
                 {&p.reportTitle, &p.pageHeader, &p.columnHeader, &p.summary, &p.pageFooter})
                if (*band) bindBand(**band);
            for (auto& n : p.body) bindNode(*n);
        }
    }

    // ---------------------------------------------------------- running
    void resetCursors() {
        // Starting on the first row lets titles and page headers read fields before any data band
        // has run.
        for (size_t i = 0; i < m_cursor.size(); ++i)
            m_cursor[i] = source(static_cast<int>(i))->rowCount() > 0 ? 0 : -1;
    }
    void setCursor(int dataset, int row) {
        if (dataset >= 0) m_cursor[static_cast<size_t>(dataset)] = row;
    }

    // Only the page being laid out is held: a page is handed to the sink as
    // soon as the next one starts, since nothing reaches back to an earlier
    // page (a block kept together restarts only from the page it began on).
    int pass(PageSink& sink) {
        // Both passes must start from the same state. The row lists and key indexes in m_bands are
        // kept, as they depend on the data and not on the pass.
        m_sink = &sink;
        m_pageOpen = false;
        m_pageIndex = -1;
        m_rows.clear();
        m_flushedRows = false;
        m_flushedDataset.clear();
        m_pageNumber = 0;
        m_running.clear();
        m_checkpoints.clear();
        m_repeat.clear();
        m_headerRowDone = false;
        resetCursors();
        for (PageDef& p : m_layout.pages)
            if (p.visible) renderPageDef(p);
        flushPage();
        m_sink = nullptr;
        // The index counts from 0 and starts at -1, so a layout without visible pages returns 0.
        return m_pageIndex + 1;
    }

    void flushPage() {
        if (!m_pageOpen) return;
        // The rows are about to be moved away, but exportDeclared still has to know which dataset
        // the last one came from to decide on new headings.
        if (!m_rows.empty()) {
            m_flushedRows = true;
            m_flushedDataset = m_rows.back().dataset;
        }
        m_pageOpen = false;
        m_sink->page(std::move(m_page), std::move(m_rows));
        // A moved-from page has no specified content, so the members are reset before the next
        // page fills them.
        m_page = Page();
        m_rows.clear();
    }

    // The dataset of the last export row written so far; nothing when no row was.
    std::optional<QString> lastRowDataset() const {
        // Rows of the open page are newer than those handed over, so they answer first.
        if (!m_rows.empty()) return m_rows.back().dataset;
        if (m_flushedRows) return m_flushedDataset;
        return std::nullopt;
    }

    // Every layout page starts on a fresh sheet, while the page number runs on from the previous
    // one. The last sheet stays open after its footer; the next newPage or the end of the pass
    // hands it over.
    void renderPageDef(const PageDef& p) {
        m_pageDef = &p;
        // Aggregates outside any data band that name no band fall back to the page's first one.
        m_pageDefaultBand = p.body.empty() ? -1 : innermostBand(*p.body.front());
        newPage(true);
        for (const auto& n : p.body) renderTop(*n);
        if (semRegistros(p)) avisaSemRegistros();
        if (p.summary) place(*p.summary, plain(BandKind::Summary));
        endPage(true);
    }

    // Every dataset the page lists is empty: the page says so instead of
    // printing its headers over nothing.
    bool semRegistros(const PageDef& p) {
        // A band without a dataset prints once whatever the data, so its presence alone means that
        // the page is not empty.
        if (p.body.empty()) return false;
        for (const auto& n : p.body) {
            const int ds = m_bands[static_cast<size_t>(innermostBand(*n))].dataset;
            if (ds < 0 || source(ds)->rowCount() > 0) return false;
        }
        return true;
    }

    void avisaSemRegistros() {
        auto estilo = std::make_shared<TextStyle>();
        estilo->font.italic = true;
        const double altura = m_metrics.lineHeight(estilo->font) + 1.0;
        // Breaks the page only when something already stands in the body; on a fresh page a break
        // would gain no room.
        if (m_y + altura > m_bottom + kEps && m_y > m_bodyTop + kEps) pageBreak();
        Item it;
        it.kind = Item::Kind::Text;
        it.name = QStringLiteral("semRegistros");
        it.text = SemRegistros;
        it.lines = QStringList{SemRegistros};
        it.lineWidths = {m_metrics.widthPx(estilo->font, SemRegistros)};
        it.style = estilo;
        it.rect = QRectF(m_pageDef->margins.left(), m_y, m_pageDef->contentWidth(), altura);
        page().items.push_back(std::move(it));
        m_y += altura;
    }

    // A context without rows: aggregates in it cover either the rows placed on the page or the
    // whole dataset.
    static Ctx plain(BandKind k) {
        Ctx c;
        c.kind = k;
        return c;
    }

    void newPage(bool first) {
        flushPage();
        m_page.size = m_pageDef->size;
        m_page.layoutPage = m_pageDef->name;
        m_pageOpen = true;
        ++m_pageIndex;
        ++m_pageNumber;
        m_y = m_pageDef->margins.top();
        // The footer's space is set aside on each page, even where the footer is not printed. With
        // a height of 297, a bottom margin of 10 and a footer of 8, bands may reach down to 279.
        m_bottom = m_pageDef->size.height() - m_pageDef->margins.bottom() -
                   (m_pageDef->pageFooter ? m_pageDef->pageFooter->height : 0.0);
        // The outgoing page's footer totals read this list, so endPage must have run before
        // newPage.
        m_pageRows.clear();
        // Keeps place from breaking the page while the headers are set; a break there would call
        // newPage from within itself.
        m_inSetup = true;
        struct Done {
            bool& f;
            ~Done() { f = false; }
        } done{m_inSetup};
        if (first && m_pageDef->reportTitle)
            place(*m_pageDef->reportTitle, plain(BandKind::ReportTitle));
        // "First" is the first sheet of this layout page, not of the whole document.
        if (m_pageDef->pageHeader && (!first || m_pageDef->pageHeader->printOnFirstPage))
            place(*m_pageDef->pageHeader, plain(BandKind::PageHeader));
        if (m_pageDef->columnHeader) place(*m_pageDef->columnHeader, plain(BandKind::ColumnHeader));
        const std::vector<RepeatEntry> repeat = m_repeat;
        // Outermost headers come first. Their totals use the saved run, but plain fields read the
        // cursors as they stand, that is the row at which the page broke.
        for (const RepeatEntry& r : repeat) place(*r.band, r.ctx);
        // Everything above this height repeats by itself. A position at or near it means that the
        // body is still empty, which is how the break rules avoid blank pages.
        m_bodyTop = m_y;
    }

    void endPage(bool last) {
        const auto& footer = m_pageDef->pageFooter;
        if (!footer || (last && !footer->printOnLastPage)) return;
        // The footer sits at a fixed place above the bottom margin, wherever the body ended.
        m_y = m_pageDef->size.height() - m_pageDef->margins.bottom() - footer->height;
        m_inSetup = true;
        struct Done {
            bool& f;
            ~Done() { f = false; }
        } done{m_inSetup};
        place(*footer, plain(BandKind::PageFooter));
    }

    void pageBreak() {
        const int current = m_pageIndex;
        // Checkpoints are stored outermost first, so the largest block that began on this page
        // below its top is the one moved. With the body starting at 40, a block begun at 200
        // restarts on the next page; one begun at 40 would gain nothing and simply breaks.
        for (const Checkpoint& cp : m_checkpoints)
            if (!cp.disabled && cp.page == current && cp.y > m_bodyTop + kEps) throw Restart{cp.id};
        endPage(false);
        newPage(false);
    }

    // Does nothing while the body is empty, so a requested break adds no blank page. It bypasses
    // the checkpoints: once the page has turned, blocks begun on the old one no longer match the
    // current page and cannot restart.
    void forcedBreak() {
        if (m_y <= m_bodyTop + kEps) return;
        endPage(false);
        newPage(false);
    }

    // Runs `body`; when it would break the page while it did not start at the
    // top of one, it is taken back and run again on a new page.
    template <typename F>
    void keepTogether(F&& body) {
        // Records the lengths before the block adds anything. Cursors are not saved, because the
        // bodies passed in set their own first.
        Checkpoint cp{++m_checkpointSeq,
                      m_pageIndex,
                      page().items.size(),
                      m_pageRows.size(),
                      m_rows.size(),
                      m_y,
                      false};
        const size_t repeatSize = m_repeat.size();
        m_checkpoints.push_back(cp);
        try {
            body();
        } catch (const Restart& r) {
            // Drops the checkpoints of blocks nested in this one, which have been unwound, and
            // then its own.
            while (!m_checkpoints.empty() && m_checkpoints.back().id != cp.id)
                m_checkpoints.pop_back();
            if (!m_checkpoints.empty()) m_checkpoints.pop_back();
            // The restart is meant for an enclosing block, which will undo this one's output
            // together with its own.
            if (r.id != cp.id) throw;
            Page& pg = page();
            pg.items.erase(pg.items.begin() + static_cast<std::ptrdiff_t>(cp.items),
                           pg.items.end());
            m_pageRows.resize(cp.pageRows);
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(cp.exportRows), m_rows.end());
            m_repeat.resize(repeatSize);
            m_y = cp.y;
            // The footer goes down after the rollback, so its totals leave out the rows that move
            // to the next page.
            endPage(false);
            newPage(false);
            // The second run must not restart again, or a block taller than a page would never
            // finish; it now breaks wherever the page ends.
            cp.disabled = true;
            cp.page = m_pageIndex;
            m_checkpoints.push_back(cp);
            body();
        }
        while (!m_checkpoints.empty() && m_checkpoints.back().id != cp.id) m_checkpoints.pop_back();
        if (!m_checkpoints.empty()) m_checkpoints.pop_back();
    }

    const std::vector<int>& allRows(int band) {
        BandInfo& b = m_bands[static_cast<size_t>(band)];
        if (!b.all) {
            b.all = std::make_unique<std::vector<int>>();
            const int n = b.dataset < 0 ? 1 : source(b.dataset)->rowCount();
            b.all->resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) (*b.all)[static_cast<size_t>(i)] = i;
        }
        return *b.all;
    }

    QString keyOf(int dataset, int row, const std::vector<int>& cols) const {
        QString k;
        for (int c : cols) {
            k += source(dataset)->value(row, c).hashKey();
            // The separator keeps key parts apart: without it the texts "1", "23" and "12", "3"
            // would join into the same key.
            k += QChar(0x1F);
        }
        return k;
    }

    // The rows of a detail band that belong to its master's current row.
    const std::vector<int>& detailRows(int band) {
        BandInfo& b = m_bands[static_cast<size_t>(band)];
        // Without link keys, every row of the detail's dataset prints under each master row.
        if (b.masterCols.empty()) return allRows(band);
        // Groups the detail rows by key once, so that each master row costs one lookup instead of
        // a scan of the dataset.
        if (!b.indexed) {
            const int n = source(b.dataset)->rowCount();
            for (int r = 0; r < n; ++r) b.index[keyOf(b.dataset, r, b.detailCols)].push_back(r);
            b.indexed = true;
        }
        const BandInfo& p = m_bands[static_cast<size_t>(b.parent)];
        // The master is read from its cursor, so callers must have set that to the right row
        // first.
        const int masterRow = m_cursor[static_cast<size_t>(p.dataset)];
        // Static because the function returns a reference, which has to outlive the call.
        static const std::vector<int> none;
        if (masterRow < 0) return none;
        const auto it = b.index.constFind(keyOf(p.dataset, masterRow, b.masterCols));
        return it == b.index.constEnd() ? none : *it;
    }

    void renderTop(const DataNode& n) {
        const int band = innermostBand(n);
        const std::vector<int>& rows = allRows(band);
        if (n.type == DataNode::Type::Group)
            renderGroup(n, band, rows, 0, static_cast<int>(rows.size()));
        else
            renderData(band, rows, 0, static_cast<int>(rows.size()));
    }

    // Cuts rows[b, e) into groups first and prints them afterwards, because a header's totals need
    // to know where its group ends.
    void renderGroup(const DataNode& g, int band, const std::vector<int>& rows, int b, int e) {
        if (b >= e) return;
        const int ds = m_bands[static_cast<size_t>(band)].dataset;
        std::vector<std::pair<int, int>> instances;
        {
            const Ctx saved = m_ctx;
            Value prev;
            for (int p = b; p < e; ++p) {
                setCursor(ds, rows[static_cast<size_t>(p)]);
                m_ctx = Ctx{BandKind::GroupHeader, band, &rows, b, e, p, 0};
                const Value v = g.condition.evaluate(*this);
                // A group is a stretch of neighbouring rows with equal values; nothing is sorted.
                // Values A, A, B, A give [0,2), [2,3) and [3,4), so A prints as two groups.
                if (p == b || v.compare(prev) != 0)
                    instances.emplace_back(p, p + 1);
                else
                    instances.back().second = p + 1;
                prev = v;
            }
            m_ctx = saved;
        }
        for (size_t k = 0; k < instances.size(); ++k) {
            const auto [ib, ie] = instances[k];
            setCursor(ds, rows[static_cast<size_t>(ib)]);
            if (g.startNewPage && k > 0) forcedBreak();
            // A lambda cannot portably capture structured bindings before C++20, hence the named
            // copies. The body may run twice under keepTogether, so it sets its cursors itself.
            auto body = [&, ib = ib, ie = ie]() {
                // The line number counts the groups within the enclosing range, from 1.
                Ctx gc{BandKind::GroupHeader, band, &rows, ib, ie, -1, static_cast<int>(k) + 1};
                {
                    // The scope ends before the footer, so when the footer falls onto a new page
                    // this group's header is not repeated above it.
                    RepeatGuard guard(m_repeat);
                    setCursor(ds, rows[static_cast<size_t>(ib)]);
                    if (g.groupHeader) {
                        place(*g.groupHeader, gc);
                        if (g.groupHeader->repeatOnEveryPage)
                            m_repeat.push_back({&*g.groupHeader, gc});
                    }
                    if (g.inner->type == DataNode::Type::Group)
                        renderGroup(*g.inner, band, rows, ib, ie);
                    else
                        renderData(band, rows, ib, ie);
                }
                // The footer reads the last row of its group; without this, the cursor would be
                // wherever the nested bands left it.
                setCursor(ds, rows[static_cast<size_t>(ie - 1)]);
                if (g.groupFooter) {
                    gc.kind = BandKind::GroupFooter;
                    place(*g.groupFooter, gc);
                }
            };
            if (g.keepTogether)
                keepTogether(body);
            else
                body();
        }
    }

    void renderData(int band, const std::vector<int>& rows, int b, int e) {
        // An empty run prints neither header nor footer, which also holds for a master row without
        // details.
        if (b >= e) return;
        const DataNode& n = *m_bands[static_cast<size_t>(band)].node;
        const int ds = m_bands[static_cast<size_t>(band)].dataset;
        {
            RepeatGuard guard(m_repeat);
            if (n.dataHeader) {
                const Ctx hc{BandKind::DataHeader, band, &rows, b, e, -1, 0};
                setCursor(ds, rows[static_cast<size_t>(b)]);
                place(*n.dataHeader, hc);
                if (n.dataHeader->repeatOnEveryPage) m_repeat.push_back({&*n.dataHeader, hc});
            }
            for (int p = b; p < e; ++p) {
                setCursor(ds, rows[static_cast<size_t>(p)]);
                if (n.startNewPage && p > b) forcedBreak();
                // Lines count from 1 within the run, so numbering starts over in each group and
                // under each master row.
                const Ctx rc{BandKind::Data, band, &rows, b, e, p, p - b + 1};
                auto body = [&]() {
                    setCursor(ds, rows[static_cast<size_t>(p)]);
                    place(n.band, rc);
                    for (const auto& d : n.details) {
                        const int di = bandIndex(d.get());
                        // Looks the rows up by the master's cursor, which must therefore still
                        // stand on row p.
                        const std::vector<int>& dr = detailRows(di);
                        renderData(di, dr, 0, static_cast<int>(dr.size()));
                        // A nested band may use the same dataset and move its cursor; the next
                        // detail needs the master's row back.
                        setCursor(ds, rows[static_cast<size_t>(p)]);
                    }
                };
                if (n.keepTogether)
                    keepTogether(body);
                else
                    body();
            }
        }
        if (n.dataFooter) {
            setCursor(ds, rows[static_cast<size_t>(e - 1)]);
            place(*n.dataFooter, Ctx{BandKind::DataFooter, band, &rows, b, e, -1, 0});
        }
    }

    // Prints one band and then its child, starting a new page first if needed. The context is
    // restored by a destructor because a Restart can leave this function halfway.
    void place(const Band& band, const Ctx& ctx) {
        const Ctx saved = m_ctx;
        struct Restore {
            Ctx& c;
            Ctx v;
            ~Restore() { c = v; }
        } restore{m_ctx, saved};
        m_ctx = ctx;
        // A hidden band takes its child with it, as the function returns before the child is
        // reached.
        if (!band.visible.isEmpty() && !band.visible.evaluate(*this).toBool()) return;
        Instance inst = build(band);
        // A band that does not fit moves to a new page unless the body is still empty; there it
        // prints even if taller than the page, since another break would not help.
        if (!m_inSetup && m_y + inst.height > m_bottom + kEps && m_y > m_bodyTop + kEps) {
            pageBreak();
            m_ctx = ctx;
            // The band is built again because its texts may read the page number, which has just
            // changed.
            inst = build(band);
        }
        putBand(band, std::move(inst));
        if (band.child) place(*band.child, ctx);
    }

    void putBand(const Band& band, Instance inst) {
        Page& pg = page();
        const double left = m_pageDef->margins.left();
        for (Item& it : inst.items) {
            // Moves the items from band coordinates to page coordinates.
            it.rect.translate(left, m_y);
            pg.items.push_back(std::move(it));
        }
        if (band.kind == BandKind::Data && m_ctx.dataBand >= 0) {
            const int ds = m_bands[static_cast<size_t>(m_ctx.dataBand)].dataset;
            // Notes which row of which band was printed on this page, for the totals of page
            // footers.
            m_pageRows.emplace_back(m_ctx.dataBand,
                                    ds >= 0 ? m_cursor[static_cast<size_t>(ds)] : 0);
        }
        // A child band printed with a data row exports a row of its own, below that of its parent.
        const bool dataRow = m_ctx.kind == BandKind::Data &&
                             (band.kind == BandKind::Data || band.kind == BandKind::Child);
        // Just the first column or data header with cells becomes an export row; its repeats on
        // later pages would scatter headings among the data.
        const bool headerRow = !m_headerRowDone && (band.kind == BandKind::ColumnHeader ||
                                                    band.kind == BandKind::DataHeader);
        // One dataset with declared columns switches the whole export: rows are then no longer
        // derived from the printed texts.
        if (m_declaredColumns) {
            if (band.kind == BandKind::Data && m_ctx.kind == BandKind::Data && m_ctx.dataBand >= 0)
                exportDeclared(m_ctx.dataBand);
        } else if ((dataRow || headerRow) && !inst.cells.empty()) {
            // Spreadsheet columns follow the position on paper, not the order of the objects in
            // the layout.
            std::stable_sort(inst.cells.begin(), inst.cells.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            ExportRow row;
            row.header = headerRow;
            for (auto& c : inst.cells) row.cells.push_back(std::move(c.second));
            m_rows.push_back(std::move(row));
            if (headerRow) m_headerRowDone = true;
        }
        m_y += inst.height;
    }

    // One record of a dataset with declared columns, headed by their headings
    // where the rows of another dataset (or none) came before.
    void exportDeclared(int band) {
        const int ds = m_bands[static_cast<size_t>(band)].dataset;
        if (ds < 0) return;
        const BoundDataset& b = m_in.datasets[static_cast<size_t>(ds)];
        // In this mode, datasets without declared columns stay out of the export.
        if (b.columns.isEmpty()) return;
        // Nothing written yet also counts as different, so the first row gets headings. Rows from
        // A, A, B, A are headed before the first A, before B and before the last A.
        if (lastRowDataset() != b.name) {
            ExportRow h;
            h.header = true;
            h.dataset = b.name;
            for (const Column& c : b.columns) h.cells.push_back({c.heading, Value(c.heading), {}});
            m_rows.push_back(std::move(h));
        }
        ExportRow row;
        row.dataset = b.name;
        const int r = m_cursor[static_cast<size_t>(ds)];
        const std::vector<int>& indices = m_declaredIndex[static_cast<size_t>(ds)];
        for (qsizetype i = 0; i < b.columns.size(); ++i) {
            const Column& c = b.columns[i];
            const Value v = columnValue(c, b.source->value(r, indices[static_cast<size_t>(i)]));
            const QString f = columnFormat(c);
            row.cells.push_back({format::display(v, f), v, f});
        }
        m_rows.push_back(std::move(row));
    }

    // Declared columns name fields of their dataset: a missing one is an error
    // of the program, told before anything is laid out.
    void bindDeclaredColumns() {
        // Parallel to the declared columns: m_declaredIndex[ds][i] is the source column of
        // b.columns[i], which exportDeclared relies on without checking.
        m_declaredIndex.assign(m_in.datasets.size(), {});
        for (size_t ds = 0; ds < m_in.datasets.size(); ++ds) {
            const BoundDataset& b = m_in.datasets[ds];
            if (b.columns.isEmpty()) continue;
            m_declaredColumns = true;
            for (const Column& c : b.columns) {
                const int i = b.source ? b.source->columnIndex(c.field) : -1;
                if (i < 0)
                    throw ReportError(QStringLiteral("the dataset \"%1\" has no field \"%2\"")
                                              .arg(b.name, c.field));
                m_declaredIndex[ds].push_back(i);
            }
        }
    }

    Instance build(const Band& band);
    Item buildText(const Band& band, const ReportObject& o, Instance& inst);
    Item buildChart(const ReportObject& o);

    bool isDescendant(int band, int ancestor) const {
        for (int b = m_bands[static_cast<size_t>(band)].parent; b >= 0;
             b = m_bands[static_cast<size_t>(b)].parent)
            if (b == ancestor) return true;
        return false;
    }
    int topOf(int band) const {
        while (m_bands[static_cast<size_t>(band)].parent >= 0)
            band = m_bands[static_cast<size_t>(band)].parent;
        return band;
    }
    // Visits the rows of `target` under rows [b, e) of `from` (an ancestor or the band itself).
    template <typename F>
    void visit(int from, const std::vector<int>& rows, int b, int e, int target, F&& fn) {
        // Moves the cursors and leaves them there; aggregate restores them. fn runs once per
        // target row, so two master rows with 2 and 3 details lead to five calls.
        const int ds = m_bands[static_cast<size_t>(from)].dataset;
        if (from == target) {
            for (int p = b; p < e; ++p) {
                setCursor(ds, rows[static_cast<size_t>(p)]);
                fn();
            }
            return;
        }
        int child = target;
        // Climbs from the target to the direct child of from. The target must lie below from,
        // otherwise the climb would run past the top.
        while (m_bands[static_cast<size_t>(child)].parent != from)
            child = m_bands[static_cast<size_t>(child)].parent;
        for (int p = b; p < e; ++p) {
            setCursor(ds, rows[static_cast<size_t>(p)]);
            // Depends on the cursor set just before, which selects this master row's details.
            const std::vector<int>& dr = detailRows(child);
            visit(child, dr, 0, static_cast<int>(dr.size()), target, fn);
        }
    }

    EngineInput& m_in;
    Layout& m_layout;
    QHash<QString, int> m_datasetByName;
    // Datasets searched for unqualified field names during binding, in order of preference.
    std::vector<int> m_chain;
    std::vector<std::vector<int>> m_chainStack;
    std::vector<BandInfo> m_bands;
    QHash<const DataNode*, int> m_bandIndex;
    QHash<const ReportObject*, std::shared_ptr<const TextStyle>> m_styles;
    QHash<const ChartSeriesDef*, int> m_seriesDataset;
    // A single counter goes to every bind call, because the ids are the keys of m_running for the
    // whole report.
    int m_aggregateIds = 0;
    bool m_doublePass = false;
    int m_variableDepth = 0;

    PageSink* m_sink = nullptr;
    Page m_page; // the page being laid out
    bool m_pageOpen = false;
    int m_pageIndex = -1;          // 0-based, of m_page
    std::vector<ExportRow> m_rows; // the export rows of m_page
    bool m_flushedRows = false;
    QString m_flushedDataset; // of the last row handed over with an earlier page
    const PageDef* m_pageDef = nullptr;
    int m_pageDefaultBand = -1;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    // In millimetres from the top: where the next band goes, the lowest point the body may reach,
    // and where the body begins below the headers.
    double m_y = 0, m_bottom = 0, m_bodyTop = 0;
    bool m_inSetup = false;
    bool m_headerRowDone = false;
    bool m_declaredColumns = false;
    std::vector<std::vector<int>> m_declaredIndex;
    // The current row of each dataset, read by all field lookups. Code that moves a cursor for its
    // own ends has to put it back.
    std::vector<int> m_cursor;
    std::vector<std::pair<int, int>> m_pageRows;
    Ctx m_ctx;
    std::vector<Checkpoint> m_checkpoints;
    int m_checkpointSeq = 0;
    std::vector<RepeatEntry> m_repeat;
    std::unordered_map<int, Running> m_running;
    TextMetrics m_metrics;
};

// Picks the rows by where the expression is printed: up to the current row for the band's own
// total, the current run or the row's details, the rows on the page, or else the whole dataset.
// The argument is evaluated per row with the cursors moved, so cursors and context are restored at
// the end, also after an exception.
Value Engine::aggregate(const Node& n) {
    const int target =
            n.band >= 0 ? n.band : (m_ctx.dataBand >= 0 ? m_ctx.dataBand : m_pageDefaultBand);
    if (target < 0) return {};
    const std::vector<int> savedCursor = m_cursor;
    const Ctx savedCtx = m_ctx;
    struct Restore {
        Engine& e;
        const std::vector<int>& cur;
        const Ctx& ctx;
        ~Restore() {
            e.m_cursor = cur;
            e.m_ctx = ctx;
        }
    } restore{*this, savedCursor, savedCtx};
    const Node* arg = n.args.empty() ? nullptr : n.args.front().get();
    // Without an argument each row counts as 1, which makes Count the number of rows.
    auto value = [&]() { return arg ? evaluate(*arg) : Value(static_cast<qint64>(1)); };
    Acc acc;
    acc.func = n.func;
    const Ctx c = savedCtx;
    const bool inBandScope = c.dataBand >= 0 && c.rows &&
                             (c.kind == BandKind::Data || c.kind == BandKind::DataHeader ||
                              c.kind == BandKind::DataFooter || c.kind == BandKind::GroupHeader ||
                              c.kind == BandKind::GroupFooter);
    if (inBandScope && target == c.dataBand && c.kind == BandKind::Data) {
        // Running total: from the first row of the group (or run) to this row.
        Running& r = m_running[n.id];
        const int end = c.pos + 1;
        // Starts over for another run, or when the position moved back because a block was taken
        // back and reprinted. Otherwise the total continues: with end at 3 and the current
        // position 4, just rows 3 and 4 are added. Evaluating the same row twice adds nothing.
        if (r.rows != c.rows || r.begin != c.begin || end < r.end || r.end < 0) {
            r.rows = c.rows;
            r.begin = c.begin;
            r.end = c.begin;
            r.acc = Acc();
            r.acc.func = n.func;
        }
        const int ds = m_bands[static_cast<size_t>(target)].dataset;
        for (int p = r.end; p < end; ++p) {
            setCursor(ds, (*c.rows)[static_cast<size_t>(p)]);
            r.acc.add(value());
        }
        r.end = end;
        return r.acc.result();
    }
    if (inBandScope && (target == c.dataBand || isDescendant(target, c.dataBand))) {
        // A data row covers just itself, so an order line can show the total of its items; headers
        // and footers cover their whole run.
        const int b = c.kind == BandKind::Data ? c.pos : c.begin;
        const int e = c.kind == BandKind::Data ? c.pos + 1 : c.end;
        visit(c.dataBand, *c.rows, b, e, target, [&] { acc.add(value()); });
        return acc.result();
    }
    if (c.kind == BandKind::PageHeader || c.kind == BandKind::PageFooter) {
        const int ds = m_bands[static_cast<size_t>(target)].dataset;
        // Counts rows in the order they were placed on this page; those moved on by keepTogether
        // have been removed from the list.
        for (const auto& [band, row] : m_pageRows) {
            if (band != target) continue;
            setCursor(ds, row);
            acc.add(value());
        }
        return acc.result();
    }
    // Titles, summaries, column headers and references to unrelated bands total the target over
    // all rows, walking down from its topmost band so that master-detail links still apply.
    const int top = topOf(target);
    const std::vector<int>& rows = allRows(top);
    visit(top, rows, 0, static_cast<int>(rows.size()), target, [&] { acc.add(value()); });
    return acc.result();
}

QColor colorFromValue(const Value& v) {
    if (v.isNull()) return {};
    if (v.type() == Value::Type::Int || v.type() == Value::Type::Money ||
        v.type() == Value::Type::Float) {
        // Integer colours are the desktop's: blue in the high byte, red in the low one.
        const qint64 c = v.toInt();
        // For example, 255 is pure red and 16711680 pure blue.
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    }
    QString s = v.toText().trimmed();
    // Hexadecimal text keeps the same byte order, so "$0000FF" is red. Text that cannot be read
    // gives an invalid colour.
    if (s.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const qint64 c = s.mid(1).toLongLong(&ok, 16);
        if (ok)
            return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>((c >> 16) & 0xFF));
        return {};
    }
    bool ok = false;
    const qint64 c = s.toLongLong(&ok);
    // Decimal digits in a text take the integer route above; whatever remains is left to Qt's
    // colour names and # notation.
    if (ok) return colorFromValue(Value(c));
    return QColor::fromString(s);
}

Item Engine::buildText(const Band& band, const ReportObject& o, Instance& inst) {
    Item it;
    it.kind = Item::Kind::Text;
    it.rect = o.rect;
    it.name = o.name;
    it.band = band.name;
    QString s;
    Value single;
    bool pending = false;
    const auto& segs = o.text.segments();
    for (const auto& seg : segs) {
        if (seg.expr.isEmpty()) {
            s += seg.literal;
            continue;
        }
        if (seg.expr.isOnly(Builtin::TotalPages)) {
            // The mark takes part in line breaking as one character; fillTotalPages later replaces
            // it in both the text and its lines.
            s += kTotalPagesMark;
            pending = true;
            continue;
        }
        const Value v = seg.expr.evaluate(*this);
        // Keeps the typed value when the text is a single expression, so a spreadsheet can receive
        // a number; mixed text has no value.
        if (segs.size() == 1) single = v;
        s += format::display(v, o.format);
    }
    std::shared_ptr<const TextStyle> style = m_styles.value(&o);
    if (!o.highlights.empty()) {
        std::shared_ptr<TextStyle> changed;
        for (const Highlight& h : o.highlights) {
            if (!h.condition.evaluate(*this).toBool()) continue;
            // Copies the shared style at the first matching highlight, as other items still use
            // the original. Later matches override earlier ones attribute by attribute.
            if (!changed) changed = std::make_shared<TextStyle>(*style);
            if (h.color.isValid()) changed->color = h.color;
            if (h.fill.isValid()) changed->fill = h.fill;
            if (h.bold) changed->font.bold = *h.bold;
            if (h.italic) changed->font.italic = *h.italic;
        }
        if (changed) style = changed;
    }
    if (s.size() > kMaxTextLength)
        throw ReportError(QStringLiteral("text \"%1\" of band \"%2\" is %3 characters long; a text "
                                         "prints at most %4")
                                  .arg(o.name, band.name)
                                  .arg(s.size())
                                  .arg(kMaxTextLength));
    it.text = s;
    it.style = style;
    it.pendingTotalPages = pending;
    // Padding counts on both sides: a width of 50 with padding 0.5 leaves 49. The lower limit
    // keeps the width positive for very narrow objects.
    const double avail = std::max(0.1, o.rect.width() - 2 * o.padding);
    if (o.wrap) {
        it.lines = m_metrics.wrap(style->font, s, avail, &it.lineWidths);
    } else {
        it.lines = s.split(QLatin1Char('\n'));
        for (const QString& l : std::as_const(it.lines))
            it.lineWidths.push_back(m_metrics.widthPx(style->font, l));
    }
    if (o.stretch == Stretch::Grow) {
        // The object can grow but not shrink: 3 lines of 4.0 need 12.4, so a height of 5 becomes
        // 12.4 and a height of 20 stays.
        const double needed =
                static_cast<double>(it.lines.size()) * m_metrics.lineHeight(style->font) + 0.4;
        if (needed > it.rect.height()) it.rect.setHeight(needed);
    }
    ExportCell cell;
    cell.text = s;
    cell.value = single;
    cell.format = o.format;
    inst.cells.emplace_back(o.rect.x(), std::move(cell));
    return it;
}

Item Engine::buildChart(const ReportObject& o) {
    Item it;
    it.kind = Item::Kind::Chart;
    auto data = std::make_shared<ChartData>();
    data->type = o.chartType;
    data->legend = o.legend;
    data->valueLabels = o.valueLabels;
    data->font = o.font;
    for (const auto& seg : o.chartTitle.segments())
        data->title += seg.expr.isEmpty() ? seg.literal : seg.expr.evaluate(*this).toText();
    // The series loop moves the cursors through whole datasets, while the rest of the band still
    // has to read its current row.
    const std::vector<int> saved = m_cursor;
    for (const ChartSeriesDef& s : o.series) {
        const int slot = m_seriesDataset.value(&s, -1);
        ChartData::Series series;
        series.name = s.name;
        const int n = source(slot)->rowCount();
        for (int r = 0; r < n; ++r) {
            setCursor(slot, r);
            ChartData::Point p;
            // Without a category expression the points are numbered from 1.
            p.category = s.category.isEmpty() ? QString::number(r + 1)
                                              : s.category.evaluate(*this).toText();
            p.value = s.value.evaluate(*this).toDouble();
            if (!s.color.isEmpty()) p.color = colorFromValue(s.color.evaluate(*this));
            series.points.push_back(std::move(p));
        }
        data->series.push_back(std::move(series));
    }
    m_cursor = saved;
    it.chart = data;
    return it;
}

// Builds the band's items relative to its corner without touching the page, so place can measure
// the result and discard it. The final height is known once all texts have grown; stretched texts
// and the row fill are adjusted after that.
Engine::Instance Engine::build(const Band& band) {
    Instance inst;
    inst.height = band.height;
    const double width = m_pageDef->contentWidth();
    int fillIndex = -1;
    if (m_ctx.line > 0 && (band.evenFill.isValid() || band.oddFill.isValid())) {
        const QColor c = m_ctx.line % 2 == 0 ? band.evenFill : band.oddFill;
        if (c.isValid()) {
            Item f;
            f.kind = Item::Kind::Rect;
            f.rect = QRectF(0, 0, width, band.height);
            f.fill = c;
            f.band = band.name;
            // An index rather than a pointer, since the vector may reallocate as items are added.
            // The fill goes in first, ahead of the band's objects.
            fillIndex = static_cast<int>(inst.items.size());
            inst.items.push_back(std::move(f));
        }
    }
    std::vector<std::pair<size_t, const ReportObject*>> maxStretch;
    for (const ReportObject& o : band.objects) {
        // A hidden object leaves no item, does not stretch the band and adds no export cell.
        if (!o.visible.isEmpty() && !o.visible.evaluate(*this).toBool()) continue;
        Item it;
        switch (o.kind) {
        case ObjectKind::Text: it = buildText(band, o, inst); break;
        case ObjectKind::Line:
            it.kind = Item::Kind::Line;
            it.color = o.color;
            it.lineWidth = o.lineWidth;
            break;
        case ObjectKind::Rect:
            it.kind = Item::Kind::Rect;
            it.color = o.color;
            it.fill = o.fill;
            it.lineWidth = o.lineWidth;
            break;
        case ObjectKind::Image: {
            it.kind = Item::Kind::Image;
            it.keepAspect = o.keepAspect;
            if (!o.imageFile.isEmpty()) {
                it.image = o.fileImage;
            } else {
                const Value v = o.imageExpr.evaluate(*this);
                if (const QByteArray* b = v.bytes()) it.image = QImage::fromData(*b);
            }
            break;
        }
        case ObjectKind::Barcode: {
            it.kind = Item::Kind::Barcode;
            QString value;
            for (const auto& seg : o.barcodeValue.segments())
                value += seg.expr.isEmpty() ? seg.literal : seg.expr.evaluate(*this).toText();
            it.barcodeValue = value;
            // An empty value is not encoded at all and leaves neither a shape nor an error.
            if (!value.isEmpty()) {
                QString error;
                auto shape = encodeBarcode(o.barcodeType, value, o.showText, &error);
                if (shape) {
                    // The object's colour is set on a copy, so the encoder's shape stays as it was
                    // returned.
                    auto colored = std::make_shared<BarcodeShape>(*shape);
                    colored->color = o.color;
                    it.barcode = colored;
                } else {
                    it.barcodeError = error;
                }
            }
            break;
        }
        case ObjectKind::Chart: it = buildChart(o); break;
        }
        // A text keeps the rectangle from buildText, which may have grown; the other kinds take
        // theirs from the layout.
        if (o.kind != ObjectKind::Text) it.rect = o.rect;
        it.name = o.name;
        it.band = band.name;
        if (o.kind == ObjectKind::Text && o.stretch == Stretch::Grow)
            inst.height = std::max(inst.height, it.rect.bottom());
        if (o.kind == ObjectKind::Text && o.stretch == Stretch::Max)
            maxStretch.emplace_back(inst.items.size(), &o);
        inst.items.push_back(std::move(it));
    }
    for (const auto& [i, o] : maxStretch) {
        QRectF& r = inst.items[i].rect;
        // Reaches down to the band's bottom: in a band 12.4 high, a text at 1.0 becomes 11.4 high,
        // or keeps its own height if that is greater.
        r.setHeight(std::max(r.height(), inst.height - r.y()));
    }
    if (fillIndex >= 0) inst.items[static_cast<size_t>(fillIndex)].rect.setHeight(inst.height);
    return inst;
}

} // namespace

// To be called once the total is known, which for a sink receiving pages one by one is after
// renderPages returns. Lines are not broken again, so they keep the breaks chosen with the mark in
// place.
void fillTotalPages(Page& page, int total) {
    const QString text = QString::number(total);
    for (Item& it : page.items) {
        if (!it.pendingTotalPages) continue;
        it.text.replace(kTotalPagesMark, text);
        for (QString& l : it.lines) l.replace(kTotalPagesMark, text);
        // The count changed the lines: a painter measures them.
        it.lineWidths.clear();
        it.pendingTotalPages = false;
    }
}

// Rows carry no pending flag, so the text of each cell is searched; the typed values stay
// untouched.
void fillTotalPages(std::vector<ExportRow>& rows, int total) {
    const QString text = QString::number(total);
    for (ExportRow& r : rows)
        for (ExportCell& c : r.cells) c.text.replace(kTotalPagesMark, text);
}

// Money beyond its range is a fault of the report like any other.
int renderPages(EngineInput& input, PageSink& sink) {
    try {
        Engine e(input);
        return e.run(sink);
    } catch (const CurrencyError& e) {
        throw ReportError(e.Message());
    }
}

// Collects the pages in memory and fills in the total afterwards, as renderPages hands pages over
// with the marks still in them.
Document renderDocument(EngineInput& input) {
    struct Collector final : PageSink {
        Document doc;
        void page(Page&& p, std::vector<ExportRow>&& rows) override {
            doc.pages.push_back(std::move(p));
            std::move(rows.begin(), rows.end(), std::back_inserter(doc.rows));
        }
    } collector;
    const int total = renderPages(input, collector);
    for (Page& p : collector.doc.pages) fillTotalPages(p, total);
    fillTotalPages(collector.doc.rows, total);
    return std::move(collector.doc);
}

// Needs no page layout run: a fresh engine binds the variables and evaluates the one asked for,
// turning money errors into ReportError as renderPages does.
Value evaluateVariable(EngineInput& input, const QString& name) {
    try {
        Engine e(input);
        return e.variableByName(name);
    } catch (const CurrencyError& e) {
        throw ReportError(e.Message());
    }
}

} // namespace report
