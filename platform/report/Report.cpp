/*
 * Holds a report's layout, bindings and variables and turns them into pages on demand, either
 * whole in m_doc through prepare() or in the page file m_store through ensurePages(). Changes to
 * layout, data or variables end in changed(), which voids both forms, so the next output lays out
 * again from a fresh input(). Printing, PDF and JPEG pull pages through shownPage(), while CSV and
 * XLSX take rows from exportRows(). Load the layout before setting variables, because loading
 * clears them; datasets and their columns survive it.
 */
#include "Report.h"
#include "Error.h"
#include "Export.h"
#include "PreviewDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

UiHooks plainHooks() {
    UiHooks h;
    h.showModal = [](QDialog& d) { return d.exec(); };
    h.saveFileName = [](const QString& title, const QString& filter,
                        const QString& suggested) -> std::optional<QString> {
        // Qt takes the suggested path before the filter, the reverse of the hook's order. It
        // reports a cancel as an empty string, which becomes nullopt here.
        const QString f = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                       suggested, filter);
        if (f.isEmpty()) return std::nullopt;
        return f;
    };
    h.error = [](const QString& message) {
        QMessageBox::warning(QApplication::activeWindow(), QString(), message);
    };
    return h;
}

// Built on first use, so it is ready even when called during static initialisation. Every report
// without hooks of its own shares this one set.
UiHooks& hookStore() {
    static UiHooks h = plainHooks();
    return h;
}

} // namespace

// Gaps are filled from the plain Qt dialogs, not from the hooks installed before, so passing an
// empty UiHooks restores the defaults.
void setDefaultHooks(UiHooks hooks) {
    const UiHooks plain = plainHooks();
    if (!hooks.showModal) hooks.showModal = plain.showModal;
    if (!hooks.saveFileName) hooks.saveFileName = plain.saveFileName;
    if (!hooks.error) hooks.error = plain.error;
    hookStore() = std::move(hooks);
}

const UiHooks& defaultHooks() { return hookStore(); }

Report::Report() = default;
Report::~Report() = default;

// The choice is for the whole set: once setHooks() has run, a callback left empty there is not
// filled from the defaults.
const UiHooks& Report::hooks() const { return m_hasHooks ? m_hooks : defaultHooks(); }

void Report::clear() {
    m_layout = Layout();
    m_file.clear();
    m_variables.clear();
    m_doc = Document();
    changed();
}

// Only marks the result void. No layout runs here, so a series of setters costs nothing until an
// output asks for pages.
void Report::changed() {
    m_prepared = false;
    m_store.reset();
}

// The result points into m_layout and m_variables, so it must not outlive the report or be kept
// across a setter. The clock is read once per input, giving one layout run a single "now".
EngineInput Report::input() {
    EngineInput in;
    in.layout = &m_layout;
    bind(in);
    in.variables = &m_variables;
    in.now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return in;
}

bool Report::loadFromFile(const QString& path) {
    clear();
    m_file = path;
    if (!QFileInfo::exists(path)) return false;
    // The report is already cleared at this point, so a layout that throws leaves it empty, not
    // with the previous one.
    Layout l = loadLayout(path);
    m_layout = std::move(l);
    // Layout variables enter the same list as the caller's, so a later setVariable() with that
    // name replaces them.
    for (const VariableDef& v : m_layout.variables) setVariableExpression(v.name, v.expression);
    return true;
}

void Report::loadFromXml(const QByteArray& xml, const QString& folder) {
    clear();
    m_layout = parseLayout(xml, folder);
    for (const VariableDef& v : m_layout.variables) setVariableExpression(v.name, v.expression);
}

QString Report::pageName(int index) const {
    if (index < 0 || index >= pageCount()) return {};
    return m_layout.pages[static_cast<size_t>(index)].name;
}

void Report::setPageVisible(int index, bool visible) {
    if (index < 0 || index >= pageCount())
        throw ReportError(QStringLiteral("the report has no page %1").arg(index));
    m_layout.pages[static_cast<size_t>(index)].visible = visible;
    changed();
}

// Only the first page with a matching name changes; a later page of the same name keeps its
// visibility.
void Report::setPageVisible(const QString& name, bool visible) {
    for (PageDef& p : m_layout.pages) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.visible = visible;
            changed();
            return;
        }
    }
    throw ReportError(QStringLiteral("the report has no page \"%1\"").arg(name));
}

bool Report::pageVisible(int index) const {
    return index >= 0 && index < pageCount() && m_layout.pages[static_cast<size_t>(index)].visible;
}

// Rebinding moves a dataset to the end: with A and B bound, setting "a" again gives the order B,
// a, which datasetNames() and bind() follow.
void Report::setDataset(const QString& name, std::shared_ptr<DataSource> source) {
    removeDataset(name);
    m_datasets.emplace_back(name, std::move(source));
    changed();
}

void Report::setDataset(const QString& name, const db::Query& query) {
    setDataset(name, std::make_shared<QueryDataSource>(query));
}

std::shared_ptr<DataSource> Report::dataset(const QString& name) const {
    for (const auto& [n, s] : m_datasets)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return s;
    return nullptr;
}

QStringList Report::datasetNames() const {
    QStringList nomes;
    for (const auto& d : m_datasets) nomes << d.first;
    return nomes;
}

// Kept apart from the bindings under the lower-case name, so columns can be set before the dataset
// and remain when it is removed or replaced.
void Report::setColumns(const QString& dataset, const Columns& columns) {
    m_columns.insert(dataset.toLower(), columns);
    changed();
}

Columns Report::columns(const QString& dataset) const { return m_columns.value(dataset.toLower()); }

void Report::bind(EngineInput& in) const {
    for (const auto& [n, s] : m_datasets)
        in.datasets.push_back({n, s, m_columns.value(n.toLower())});
}

void Report::removeDataset(const QString& name) {
    m_datasets.erase(std::remove_if(m_datasets.begin(), m_datasets.end(),
                                    [&](const auto& d) {
                                        return d.first.compare(name, Qt::CaseInsensitive) == 0;
                                    }),
                     m_datasets.end());
    changed();
}

void Report::setVariable(const QString& name, const Value& value) {
    for (VariableSlot& v : m_variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.isExpression = false;
            v.value = value;
            // Drops the old expression, so a variable never carries both a plain value and a
            // formula.
            v.expr = Expression();
            changed();
            return;
        }
    }
    VariableSlot v;
    v.name = name;
    v.value = value;
    m_variables.push_back(std::move(v));
    changed();
}

void Report::setVariableExpression(const QString& name, const QString& expression) {
    // Parsed before the list is touched, so a parse that throws leaves the existing variable as it
    // was.
    Expression e = Expression::parse(expression);
    for (VariableSlot& v : m_variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.isExpression = true;
            v.value = Value();
            v.expr = std::move(e);
            changed();
            return;
        }
    }
    VariableSlot v;
    v.name = name;
    v.isExpression = true;
    v.expr = std::move(e);
    m_variables.push_back(std::move(v));
    changed();
}

bool Report::hasVariable(const QString& name) const {
    return std::any_of(m_variables.begin(), m_variables.end(), [&](const VariableSlot& v) {
        return v.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString Report::variableExpression(const QString& name) const {
    for (const VariableSlot& v : m_variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.isExpression ? v.expr.text() : QString();
    return {};
}

Value Report::variableValue(const QString& name) {
    EngineInput in = input();
    return evaluateVariable(in, name);
}

QStringList Report::variableNames() const {
    QStringList out;
    for (const VariableSlot& v : m_variables) out << v.name;
    return out;
}

const Document& Report::prepare() {
    // The page file goes first: m_store and a prepared m_doc are never kept side by side.
    m_store.reset();
    EngineInput in = input();
    m_doc = renderDocument(in);
    m_prepared = true;
    return m_doc;
}

const Document& Report::document() const {
    // With only the page file present m_doc holds no pages, so the report is laid out again in
    // memory and the file is dropped.
    if (m_store && !m_prepared) const_cast<Report*>(this)->prepare();
    return m_doc;
}

void Report::ensurePages() {
    if (m_prepared || m_store) return;
    // Nothing of an earlier layout is kept while this one is made.
    m_doc = Document();
    // Filled as a local and handed to m_store only once finished, so a layout that throws does not
    // leave a partial file that counts as prepared.
    auto store = std::make_unique<PageStore>();
    EngineInput in = input();
    store->finish(renderPages(in, *store));
    m_store = std::move(store);
}

int Report::shownPageCount() {
    ensurePages();
    return m_prepared ? m_doc.pageCount() : m_store->pageCount();
}

Page Report::shownPage(int index) {
    ensurePages();
    return m_prepared ? m_doc.pages.at(static_cast<size_t>(index)) : m_store->load(index);
}

QSizeF Report::shownPageSize(int index) {
    ensurePages();
    return m_prepared ? m_doc.pages.at(static_cast<size_t>(index)).size : m_store->pageSize(index);
}

// The page file is not used for rows: unless the document is in memory, the layout runs again and
// the sink discards each page, keeping its rows.
std::vector<ExportRow> Report::exportRows() {
    if (m_prepared) return m_doc.rows;
    struct Rows final : PageSink {
        std::vector<ExportRow> rows;
        void page(Page&&, std::vector<ExportRow>&& r) override {
            std::move(r.begin(), r.end(), std::back_inserter(rows));
        }
    } sink;
    EngineInput in = input();
    fillTotalPages(sink.rows, renderPages(in, sink));
    // The rows are a member of a local, which a plain return would copy.
    return std::move(sink.rows);
}

void Report::exportPdf(const QString& path) {
    ensurePages();
    // Pages are fetched by index through the callback as the writer asks for them, so they need
    // not all be in memory.
    writePdf(
            shownPageCount(), [this](int i) { return shownPage(i); }, path, m_layout.name);
}

void Report::exportCsv(const QString& path) { writeCsv(exportRows(), path); }
void Report::exportXlsx(const QString& path) { writeXlsx(exportRows(), path, m_layout.name); }

QStringList Report::exportJpeg(const QString& path) {
    ensurePages();
    return writeJpeg(
            shownPageCount(), [this](int i) { return shownPage(i); }, path);
}

bool Report::print(bool showDialog, QWidget* parent) {
    // Laid out before the dialog opens, because its page range needs the count; a layout error
    // therefore surfaces before the user is asked anything.
    const int pages = shownPageCount();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_layout.name.isEmpty() ? QFileInfo(m_file).completeBaseName()
                                               : m_layout.name);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        // A report without pages still gets the range 1 to 1, since a maximum of 0 would lie below
        // the minimum.
        dialog.setMinMax(1, std::max(1, pages));
        // Cancelling returns false silently, whereas a failed print below also shows a message.
        if (hooks().showModal(dialog) != QDialog::Accepted) return false;
    }
    if (!printPages(
                pages, [this](int i) { return shownPage(i); }, printer)) {
        hooks().error(QStringLiteral("Não foi possível imprimir o relatório."));
        return false;
    }
    return true;
}

int Report::showPreview(QWidget* parent) {
    // Voids earlier pages even if nothing was set, so the preview reads the data anew. Laying out
    // before the dialog is built lets an error escape before a window appears.
    changed();
    ensurePages();
    PreviewDialog dialog(*this, parent);
    return hooks().showModal(dialog);
}

} // namespace report
