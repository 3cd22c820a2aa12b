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
    h.saveFileName = [](const QString& title, const QString& filter, const QString& suggested) -> std::optional<QString> {
        const QString f = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
        if (f.isEmpty()) return std::nullopt;
        return f;
    };
    h.error = [](const QString& message) { QMessageBox::warning(QApplication::activeWindow(), QString(), message); };
    return h;
}

UiHooks& hookStore() {
    static UiHooks h = plainHooks();
    return h;
}

} // namespace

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

const UiHooks& Report::hooks() const { return m_hasHooks ? m_hooks : defaultHooks(); }

void Report::clear() {
    m_layout = Layout();
    m_file.clear();
    m_variables.clear();
    m_doc = Document();
    m_prepared = false;
}

bool Report::loadFromFile(const QString& path) {
    clear();
    m_file = path;
    if (!QFileInfo::exists(path)) return false;
    Layout l = loadLayout(path);
    m_layout = std::move(l);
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
    m_prepared = false;
}

void Report::setPageVisible(const QString& name, bool visible) {
    for (PageDef& p : m_layout.pages) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.visible = visible;
            m_prepared = false;
            return;
        }
    }
    throw ReportError(QStringLiteral("the report has no page \"%1\"").arg(name));
}

bool Report::pageVisible(int index) const {
    return index >= 0 && index < pageCount() && m_layout.pages[static_cast<size_t>(index)].visible;
}

void Report::setDataset(const QString& name, std::shared_ptr<DataSource> source) {
    removeDataset(name);
    m_datasets.emplace_back(name, std::move(source));
    m_prepared = false;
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

void Report::setColumns(const QString& dataset, const Columns& columns) {
    m_columns.insert(dataset.toLower(), columns);
    m_prepared = false;
}

Columns Report::columns(const QString& dataset) const { return m_columns.value(dataset.toLower()); }

void Report::bind(EngineInput& in) const {
    for (const auto& [n, s] : m_datasets) in.datasets.push_back({n, s, m_columns.value(n.toLower())});
}

void Report::removeDataset(const QString& name) {
    m_datasets.erase(std::remove_if(m_datasets.begin(), m_datasets.end(),
                                    [&](const auto& d) { return d.first.compare(name, Qt::CaseInsensitive) == 0; }),
                     m_datasets.end());
    m_prepared = false;
}

void Report::setVariable(const QString& name, const Value& value) {
    for (VariableSlot& v : m_variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.isExpression = false;
            v.value = value;
            v.expr = Expression();
            m_prepared = false;
            return;
        }
    }
    VariableSlot v;
    v.name = name;
    v.value = value;
    m_variables.push_back(std::move(v));
    m_prepared = false;
}

void Report::setVariableExpression(const QString& name, const QString& expression) {
    Expression e = Expression::parse(expression);
    for (VariableSlot& v : m_variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.isExpression = true;
            v.value = Value();
            v.expr = std::move(e);
            m_prepared = false;
            return;
        }
    }
    VariableSlot v;
    v.name = name;
    v.isExpression = true;
    v.expr = std::move(e);
    m_variables.push_back(std::move(v));
    m_prepared = false;
}

bool Report::hasVariable(const QString& name) const {
    return std::any_of(m_variables.begin(), m_variables.end(),
                       [&](const VariableSlot& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString Report::variableExpression(const QString& name) const {
    for (const VariableSlot& v : m_variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return v.isExpression ? v.expr.text() : QString();
    return {};
}

Value Report::variableValue(const QString& name) {
    EngineInput in;
    in.layout = &m_layout;
    bind(in);
    in.variables = &m_variables;
    in.now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return evaluateVariable(in, name);
}

QStringList Report::variableNames() const {
    QStringList out;
    for (const VariableSlot& v : m_variables) out << v.name;
    return out;
}

const Document& Report::prepare() {
    EngineInput in;
    in.layout = &m_layout;
    bind(in);
    in.variables = &m_variables;
    in.now = m_clock ? m_clock() : QDateTime::currentDateTime();
    m_doc = renderDocument(in);
    m_prepared = true;
    return m_doc;
}

const Document& Report::ensurePrepared() { return m_prepared ? m_doc : prepare(); }

void Report::exportPdf(const QString& path) { writePdf(ensurePrepared(), path, m_layout.name); }
void Report::exportCsv(const QString& path) { writeCsv(ensurePrepared(), path); }
void Report::exportXlsx(const QString& path) { writeXlsx(ensurePrepared(), path, m_layout.name); }
QStringList Report::exportJpeg(const QString& path) { return writeJpeg(ensurePrepared(), path); }

bool Report::print(bool showDialog, QWidget* parent) {
    const Document& doc = ensurePrepared();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_layout.name.isEmpty() ? QFileInfo(m_file).completeBaseName() : m_layout.name);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        dialog.setMinMax(1, std::max(1, doc.pageCount()));
        if (hooks().showModal(dialog) != QDialog::Accepted) return false;
    }
    if (!printDocument(doc, printer)) {
        hooks().error(QStringLiteral("Não foi possível imprimir o relatório."));
        return false;
    }
    return true;
}

int Report::showPreview(QWidget* parent) {
    prepare();
    PreviewDialog dialog(*this, parent);
    return hooks().showModal(dialog);
}

} // namespace report
