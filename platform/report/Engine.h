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

// Evaluates one variable as the report would (for callers that read them back).
Value evaluateVariable(EngineInput& input, const QString& name);

} // namespace report
