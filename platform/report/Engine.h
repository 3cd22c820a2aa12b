#pragma once
// The band engine: walks the layout's pages and bands over the datasets and
// lays the result out on pages. Used through Report.
#include "Columns.h"
#include "DataSource.h"
#include "Document.h"
#include "Layout.h"

#include <QDateTime>
#include <functional>

namespace report {

struct BoundDataset {
    QString name;
    std::shared_ptr<DataSource> source;
    // The columns the report declares for it; empty: none declared.
    Columns columns = {};
};

struct VariableSlot {
    QString name;
    bool isExpression = false;
    Value value;
    Expression expr;
};

struct EngineInput {
    Layout* layout = nullptr;
    std::vector<BoundDataset> datasets;
    std::vector<VariableSlot>* variables = nullptr;
    QDateTime now;
};

// What a page prints, where its rows would be, when none of its datasets
// has a row (item "semRegistros").
inline const QString SemRegistros = QStringLiteral("nenhum registro encontrado");

// One printed text holds at most this many characters: far more than a
// sheet can show, and breaking it into lines stays quick.
constexpr int kMaxTextLength = 100000;

// Throws ReportError for a layout that names something the report does not
// have (a dataset, a field, a variable), and for values beyond range (whole
// numbers past 64 bits, money past its limit, infinite numbers, texts past
// kMaxTextLength).
Document renderDocument(EngineInput& input);

// Receives the pages of a report one at a time, as the engine finishes them,
// so that an output holds one page and not the whole document. A page's
// texts may still hold the mark of the page count, which is known only after
// the last page: fillTotalPages puts it in.
class PageSink {
public:
    virtual ~PageSink() = default;
    // A finished page and the export rows printed on it.
    virtual void page(Page&& page, std::vector<ExportRow>&& rows) = 0;
};

// Lays the report out page by page into `sink`; returns the page count.
// Throws as renderDocument does.
int renderPages(EngineInput& input, PageSink& sink);
void fillTotalPages(Page& page, int total);
void fillTotalPages(std::vector<ExportRow>& rows, int total);

// Evaluates one variable as the report would (for callers that read them back).
Value evaluateVariable(EngineInput& input, const QString& name);

} // namespace report
