#pragma once
// Expressions of report layouts: literals, fields, variables, built-in
// values, arithmetic, comparisons, a few functions and aggregates. Names are
// case-insensitive. See README.md for the language.
#include "Value.h"

#include <QString>
#include <memory>
#include <vector>

namespace report {

enum class Builtin { Page, TotalPages, Line, Date, Time, Now };
enum class AggregateFunc { Sum, Count, Avg, Min, Max };

struct Node;

// Expressions nest at most this many levels (parentheses, operators and
// function calls together), so a hostile layout cannot exhaust the stack.
constexpr int kMaxExpressionDepth = 256;

// Resolves names when a report is prepared.
class Binder {
public:
    virtual ~Binder() = default;
    struct FieldRef {
        int dataset = -1;
        int column = -1;
    };
    // `dataset` is empty for a bare name; returns dataset -1 when not found.
    virtual FieldRef resolveField(const QString& dataset, const QString& field) = 0;
    virtual int resolveVariable(const QString& name) = 0; // -1 when unknown
    virtual int
    resolveBand(const QString& name) = 0; // data bands named in aggregates; -1 when unknown
    // The argument of an aggregate over a named band sees that band's fields.
    virtual void enterBand(int band) { (void)band; }
    virtual void leaveBand() {}
};

// Supplies values while a report is being rendered.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value field(int dataset, int column) = 0;
    virtual Value variable(int index) = 0;
    virtual Value builtin(Builtin b) = 0;
    virtual Value aggregate(const Node& node) = 0;
    // Evaluates an aggregate's argument for the row the context is positioned on.
    Value evaluate(const Node& node);
};

struct Node {
    enum class Kind { Literal, Name, Field, Variable, Builtin, Unary, Binary, Call, Aggregate };
    Kind kind = Kind::Literal;
    Value literal;
    QString name;      // identifier, function name, or field name
    QString qualifier; // dataset of a qualified field
    int op = 0;        // operator token of unary and binary nodes
    int dataset = -1, column = -1, index = -1;
    Builtin builtin = Builtin::Page;
    AggregateFunc func = AggregateFunc::Sum;
    QString bandName; // aggregates: the data band named in the call (may be empty)
    int band = -1;    // resolved data band of an aggregate (-1: the context decides)
    int id = -1;      // aggregates: a number unique within the report, for caches
    int depth = 1;    // levels from this node down to its deepest leaf
    std::vector<std::unique_ptr<Node>> args;
};

class Expression {
public:
    Expression() = default;
    // Throws ReportError with the offending position on a syntax error.
    static Expression parse(const QString& text);
    bool isEmpty() const { return !m_root; }
    const QString& text() const { return m_text; }
    // Resolves names; throws ReportError for a name nothing knows. `nextAggregateId`
    // numbers the aggregates found.
    void bind(Binder& binder, int& nextAggregateId);
    Value evaluate(EvalContext& ctx) const;
    const Node* root() const { return m_root.get(); }
    bool isOnly(Builtin b) const;
    bool uses(Builtin b) const;
    // Every aggregate node of the expression, outermost first.
    std::vector<const Node*> aggregates() const;

private:
    QString m_text;
    std::shared_ptr<Node> m_root;
};

// A text with embedded expressions: "Página [Page] de [TotalPages]". "[[" is a
// literal bracket.
class TextTemplate {
public:
    struct Segment {
        QString literal;
        Expression expr; // empty for a literal segment
    };
    static TextTemplate parse(const QString& text);
    const std::vector<Segment>& segments() const { return m_segments; }
    std::vector<Segment>& segments() { return m_segments; }
    bool isConstant() const;
    // A text made of a single expression (its value can travel to spreadsheets typed).
    const Expression* single() const;
    bool uses(Builtin b) const;

private:
    std::vector<Segment> m_segments;
};

// Quoting a text as an expression literal: the text between single quotes
// with every single quote doubled.
QString quoted(const QString& text);

} // namespace report
