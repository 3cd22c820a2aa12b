#pragma once
// A report: a layout file, the datasets and variables the caller binds, and
// the outputs (preview, printer, PDF, CSV, XLSX).
//
//   report::Report rep;
//   Local->CarregaRelatorio("ListaPerdas.fr3", rep);   // core: folder "Relatorios" + CNPJ, LOJA, USUARIO
//   rep.setDataset("Relatorio", qryPerdas);            // a db::Query, read when the report is prepared
//   rep.setVariable("PERIODO", periodo);
//   rep.showPreview();                                 // or print(), exportPdf(path), exportCsv(path), exportXlsx(path), exportJpeg(path)
#include "DataSource.h"
#include "Document.h"
#include "Engine.h"
#include "Layout.h"
#include "PageStore.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace db {
class Query;
}

namespace report {

// How the report talks to the user. The program installs hooks that go
// through its dialog seam; without them the plain Qt dialogs are used.
struct UiHooks {
    // Shows a modal dialog (print dialog, preview) and returns its result code.
    std::function<int(QDialog&)> showModal;
    // Asks where to save an export; nothing when the user cancels.
    std::function<std::optional<QString>(const QString& title, const QString& filter,
                                         const QString& suggested)>
            saveFileName;
    // Tells the user that an output failed.
    std::function<void(const QString& message)> error;
};
void setDefaultHooks(UiHooks hooks);
const UiHooks& defaultHooks();

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // ------------------------------------------------------------- layout
    // Drops the layout, the variables and the prepared pages (datasets stay bound).
    void clear();
    // Loads a layout file; the previous layout is dropped first. A missing file
    // leaves the report empty and returns false; a malformed one throws ReportError.
    bool loadFromFile(const QString& path);
    void loadFromXml(const QByteArray& xml, const QString& folder = {});
    bool isEmpty() const { return m_layout.pages.empty(); }
    QString fileName() const { return m_file; }
    QString name() const { return m_layout.name; }

    // Layout pages, 0-based in file order; a hidden page prints nothing.
    int pageCount() const { return static_cast<int>(m_layout.pages.size()); }
    QString pageName(int index) const;
    void setPageVisible(int index, bool visible);
    void setPageVisible(const QString& name, bool visible);
    bool pageVisible(int index) const;

    // ------------------------------------------------------------- data
    void setDataset(const QString& name, std::shared_ptr<DataSource> source);
    // The query is read when the report is prepared, so it may be reopened in between.
    void setDataset(const QString& name, const db::Query& query);
    void removeDataset(const QString& name);
    // The source bound under `name` (any case); null when none is.
    std::shared_ptr<DataSource> dataset(const QString& name) const;
    QStringList datasetNames() const;
    // The columns the report shows of a dataset. Once any dataset has its
    // columns, the CSV and workbook exports write exactly those: one heading
    // row and one row per printed record of each declared dataset, group
    // fields included, whatever the bands place where.
    void setColumns(const QString& dataset, const Columns& columns);
    Columns columns(const QString& dataset) const;

    // Variables: names are case-insensitive; setting one replaces the layout's value.
    void setVariable(const QString& name, const Value& value);
    // An expression, as layouts write them: a text goes between single quotes
    // with its own quotes doubled (see quoted()).
    void setVariableExpression(const QString& name, const QString& expression);
    bool hasVariable(const QString& name) const;
    // The expression text of a variable ("" for a plain value or an unknown name).
    QString variableExpression(const QString& name) const;
    // The value the report prints for a variable.
    Value variableValue(const QString& name);
    QStringList variableNames() const;

    // The clock of "Date", "Time" and "Now" (the machine's by default).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // ------------------------------------------------------------- outputs
    // Lays the report out whole in memory; throws ReportError when the layout
    // names a dataset, field or variable the report does not have.
    const Document& prepare();
    // The prepared document. The preview, the printer and the exports do not
    // prepare it (they hold one page at a time): after one of them ran, the
    // document is laid out again when it is asked for here.
    const Document& document() const;
    bool isPrepared() const { return m_prepared || m_store; }

    // The pages as the preview, the printer and the exports see them: from the
    // prepared document when there is one, otherwise laid out into a
    // temporary file and read back one at a time.
    int shownPageCount();
    Page shownPage(int index);
    QSizeF shownPageSize(int index);
    // Bytes of the temporary file those pages are kept in (0 when the
    // document is prepared in memory or nothing was laid out yet).
    qint64 pageFileSize() const { return m_store ? m_store->fileSize() : 0; }

    // Every output holds a bounded number of pages, whatever the length of the report.
    void exportPdf(const QString& path);
    void exportCsv(const QString& path);
    void exportXlsx(const QString& path);
    // One JPEG per page (see writeJpeg); returns the files written.
    QStringList exportJpeg(const QString& path);
    // Prints every page; with the dialog the user picks the printer first.
    // Returns false when the user cancelled or the printer failed.
    bool print(bool showDialog = true, QWidget* parent = nullptr);
    // The read-only preview window, modal; prepares the report afresh.
    int showPreview(QWidget* parent = nullptr);

    void setHooks(UiHooks hooks) {
        m_hooks = std::move(hooks);
        m_hasHooks = true;
    }
    const UiHooks& hooks() const;

private:
    EngineInput input();
    void changed();
    // Lays the report out into the page file unless it is already laid out.
    void ensurePages();
    // The export rows of the whole report (its pages are not kept).
    std::vector<ExportRow> exportRows();

    Layout m_layout;
    QString m_file;
    std::vector<std::pair<QString, std::shared_ptr<DataSource>>> m_datasets;
    QHash<QString, Columns> m_columns; // by lower-case dataset name
    void bind(EngineInput& in) const;
    std::vector<VariableSlot> m_variables;
    std::function<QDateTime()> m_clock;
    Document m_doc;
    bool m_prepared = false;
    std::unique_ptr<PageStore> m_store;
    UiHooks m_hooks;
    bool m_hasHooks = false;
};

} // namespace report
