/*
 * Turns expression text into a tree of nodes, ties the names in it to datasets, variables and
 * built-ins, and computes values from it. The lexer hands the recursive-descent parser one token
 * at a time, and the parser builds the tree while holding its depth under a limit. Binding then
 * rewrites the nodes in place, and evaluation walks them, asking the EvalContext for field,
 * variable, built-in and aggregate values. Binding has to come before evaluation, since a name
 * that is still unresolved makes evaluation throw. Text templates cut a string into plain runs and
 * bracketed expressions, each of which goes through the same parser.
 */
#include "Expression.h"
#include "Error.h"
#include "Format.h"

#include <cmath>
#include <functional>
#include <limits>

namespace report {

namespace {

// Kept as a plain int in Node::op. Numbering starts at 1 so that parseCmp can use 0 for "no
// comparison found".
enum Op {
    OpAdd = 1,
    OpSub,
    OpMul,
    OpDiv,
    OpIntDiv,
    OpMod,
    OpEq,
    OpNe,
    OpLt,
    OpLe,
    OpGt,
    OpGe,
    OpAnd,
    OpOr,
    OpNot,
    OpNeg
};

struct Token {
    enum Type { End, Number, String, Ident, Symbol } type = End;
    QString text;
    int pos = 0;
};

// Cuts the text into tokens on demand. It keeps a reference to the string, so the string must
// outlive the lexer.
class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    // Once the text is used up, every further call returns an End token, because the type defaults
    // to End and the position no longer moves.
    Token next() {
        while (m_i < m_s.size() && m_s[m_i].isSpace()) ++m_i;
        Token t;
        t.pos = static_cast<int>(m_i);
        if (m_i >= m_s.size()) return t;
        const QChar c = m_s[m_i];
        // A dot starts a number only when a digit follows: ".5" is a number, while the dot in
        // "Orders.Total" falls through to the symbols below.
        if (c.isDigit() ||
            (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
            // The dot belongs to the number only with a digit behind it, so "1." yields the number
            // 1 and then a "." symbol. Signs and exponents are not read here: "1e5" becomes the
            // number 1 and the name "e5", which the parser refuses.
            if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('.') && m_i + 1 < m_s.size() &&
                m_s[m_i + 1].isDigit()) {
                ++m_i;
                while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
            }
            t.type = Token::Number;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quotes are doubled inside a literal.
            const QChar q = c;
            ++m_i;
            QString out;
            for (;;) {
                if (m_i >= m_s.size())
                    throw ReportError(QStringLiteral("unterminated text literal at %1 in \"%2\"")
                                              .arg(t.pos)
                                              .arg(m_s));
                if (m_s[m_i] == q) {
                    // A doubled quote stands for one quote and the literal goes on: 'it''s' gives
                    // it's. The other kind of quote needs no doubling.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == q) {
                        out += q;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s[m_i++];
            }
            t.type = Token::String;
            t.text = out;
            if (q == QLatin1Char('"')) t.pos = -t.pos - 1; // marks a double-quoted name
            return t;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() &&
                   (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
                ++m_i;
            t.type = Token::Ident;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        // Two-character operators are tried before the single characters; otherwise "<=" would
        // come out as "<" followed by "=".
        static const char* const two[] = {"<>", "<=", ">=", "!="};
        for (const char* s : two) {
            if (m_s.mid(m_i, 2) == QLatin1String(s)) {
                t.type = Token::Symbol;
                t.text = QLatin1String(s);
                m_i += 2;
                return t;
            }
        }
        // "!" is not in this list, so it is accepted only as part of "!=" and throws below when it
        // stands alone.
        if (QStringLiteral("+-*/(),.=<>").contains(c)) {
            t.type = Token::Symbol;
            t.text = c;
            ++m_i;
            return t;
        }
        throw ReportError(QStringLiteral("unexpected character '%1' at %2 in \"%3\"")
                                  .arg(c)
                                  .arg(m_i)
                                  .arg(m_s));
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

// Recursive descent with one token of lookahead in m_t. Each parse method handles one precedence
// level and leaves m_t on the first token it did not use. From loosest to tightest the levels are:
// or, and, not, comparison, + and -, then * / div mod, signs, and finally literals, names, calls
// and parentheses. The first token is read in the constructor, so a bad character can throw from
// there.
class Parser {
public:
    explicit Parser(const QString& s) : m_s(s), m_lex(s) { advance(); }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        // Tokens left over after a complete expression are an error: "1 2" stops here at the 2
        // instead of being read as 1.
        if (m_t.type != Token::End) fail(QStringLiteral("unexpected \"%1\"").arg(m_t.text));
        return n;
    }

private:
    // Reports the position of the current token, so callers must fail before they advance past the
    // token at fault.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("%1 at %2 in expression \"%3\"")
                                  .arg(what)
                                  .arg(std::abs(m_t.pos))
                                  .arg(m_s));
    }
    void advance() { m_t = m_lex.next(); }
    bool isSymbol(const char* s) const {
        return m_t.type == Token::Symbol && m_t.text == QLatin1String(s);
    }
    // Operator words are ordinary identifiers that the grammar recognises by their place, in any
    // letter case. That is why a field called "mod" can still be written after a dot.
    bool isWord(const char* s) const {
        return m_t.type == Token::Ident &&
               m_t.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    void expect(const char* s) {
        if (!isSymbol(s)) fail(QStringLiteral("expected \"%1\"").arg(QLatin1String(s)));
        advance();
    }

    // Long chains such as "1 + 1 + ... + 1" nest without nesting the parser.
    void measure(Node& n) const {
        // The arguments are finished by now, so looking one level down is enough. The limit also
        // bounds the later walks over the tree (bindNode, evalNode, collectAggregates,
        // usesBuiltin), which recurse once per level.
        for (const auto& a : n.args) n.depth = std::max(n.depth, a->depth + 1);
        if (n.depth > kMaxExpressionDepth) tooDeep();
    }
    [[noreturn]] void tooDeep() const {
        fail(QStringLiteral("expression nested more than %1 levels deep").arg(kMaxExpressionDepth));
    }
    // Counts the parser's own nesting (parentheses, arguments, signs and "not").
    struct Nesting {
        Parser& p;
        explicit Nesting(Parser& parser) : p(parser) {
            // If this throws, the destructor does not run and the count stays raised, which no
            // longer matters because the exception ends the parse.
            if (++p.m_nesting > kMaxExpressionDepth) p.tooDeep();
        }
        ~Nesting() { --p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    std::unique_ptr<Node> binary(int op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) const {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        measure(*n);
        return n;
    }
    std::unique_ptr<Node> unary(int op, std::unique_ptr<Node> a) const {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Unary;
        n->op = op;
        n->args.push_back(std::move(a));
        measure(*n);
        return n;
    }

    // The entry point for the whole text, for each parenthesised part and for each call argument.
    // Guarding the nesting here therefore covers all three, and the outermost expression already
    // counts as one level.
    std::unique_ptr<Node> parseOr() {
        const Nesting nesting(*this);
        auto n = parseAnd();
        while (isWord("or")) {
            advance();
            // parseAnd touches only the parser's state and not n, so it does not matter which
            // argument is evaluated first. Wrapping the tree built so far as the left operand
            // makes the operator left-associative.
            n = binary(OpOr, std::move(n), parseAnd());
        }
        return n;
    }
    std::unique_ptr<Node> parseAnd() {
        auto n = parseNot();
        while (isWord("and")) {
            advance();
            n = binary(OpAnd, std::move(n), parseNot());
        }
        return n;
    }
    // "not" binds looser than a comparison, so "not a = b" means not (a = b). On the right side of
    // a comparison it is not seen as an operator and has to be written as "(not b)".
    std::unique_ptr<Node> parseNot() {
        if (isWord("not")) {
            const Nesting nesting(*this);
            advance();
            return unary(OpNot, parseNot());
        }
        return parseCmp();
    }
    // Takes at most one comparison. In "a < b < c" the second "<" is left unread, and the caller
    // refuses it as unexpected.
    std::unique_ptr<Node> parseCmp() {
        auto n = parseAdd();
        int op = 0;
        if (isSymbol("="))
            op = OpEq;
        else if (isSymbol("<>") || isSymbol("!="))
            op = OpNe;
        else if (isSymbol("<"))
            op = OpLt;
        else if (isSymbol("<="))
            op = OpLe;
        else if (isSymbol(">"))
            op = OpGt;
        else if (isSymbol(">="))
            op = OpGe;
        if (!op) return n;
        advance();
        return binary(op, std::move(n), parseAdd());
    }
    // Looping instead of recursing groups from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    std::unique_ptr<Node> parseAdd() {
        auto n = parseMul();
        for (;;) {
            if (isSymbol("+")) {
                advance();
                n = binary(OpAdd, std::move(n), parseMul());
            } else if (isSymbol("-")) {
                advance();
                n = binary(OpSub, std::move(n), parseMul());
            } else
                return n;
        }
    }
    std::unique_ptr<Node> parseMul() {
        auto n = parseUnary();
        for (;;) {
            if (isSymbol("*")) {
                advance();
                n = binary(OpMul, std::move(n), parseUnary());
            } else if (isSymbol("/")) {
                advance();
                n = binary(OpDiv, std::move(n), parseUnary());
            } else if (isWord("div")) {
                advance();
                n = binary(OpIntDiv, std::move(n), parseUnary());
            } else if (isWord("mod")) {
                advance();
                n = binary(OpMod, std::move(n), parseUnary());
            } else
                return n;
        }
    }
    // A sign binds tighter than "*", and signs may be stacked, as in "--a". A plus leaves no node
    // behind. The sign is not part of the literal, so the digits must fit by themselves:
    // -9223372036854775808 is refused because 9223372036854775808 exceeds 64 bits.
    std::unique_ptr<Node> parseUnary() {
        if (isSymbol("-") || isSymbol("+")) {
            const Nesting nesting(*this);
            const bool minus = isSymbol("-");
            advance();
            return minus ? unary(OpNeg, parseUnary()) : parseUnary();
        }
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary() {
        auto n = std::make_unique<Node>();
        if (m_t.type == Token::Number) {
            const QString t = m_t.text;
            const qsizetype dot = t.indexOf(QLatin1Char('.'));
            // A number that cannot be held exactly is refused, never read as another.
            bool ok = true;
            // The way a number is written decides its type: without a dot it is a whole number
            // (12), with up to four decimals it is money (1.25), and with more it is a double
            // (1.23456). This matters later, because arithmetic picks its rules by operand type.
            if (dot < 0) {
                n->literal = Value(static_cast<qint64>(t.toLongLong(&ok)));
            } else if (t.size() - dot - 1 <= 4) {
                Currency c;
                try {
                    Currency::parse(t, c);
                } catch (const CurrencyError&) {
                    ok = false;
                }
                n->literal = Value(c);
            } else {
                const double d = t.toDouble(&ok);
                ok = ok && std::isfinite(d);
                n->literal = Value(d);
            }
            // Checked before advancing, so that the message gives the position of the number
            // itself.
            if (!ok) fail(QStringLiteral("number out of range \"%1\"").arg(t));
            advance();
            return n;
        }
        // Both kinds of quotes give a text literal here. A quoted word names a field only after a
        // dot, see below.
        if (m_t.type == Token::String) {
            n->literal = Value(m_t.text);
            advance();
            return n;
        }
        if (isSymbol("(")) {
            advance();
            auto inner = parseOr();
            expect(")");
            return inner;
        }
        if (m_t.type != Token::Ident)
            fail(m_t.type == Token::End ? QStringLiteral("unexpected end")
                                        : QStringLiteral("unexpected \"%1\"").arg(m_t.text));
        const QString name = m_t.text;
        advance();
        // Parentheses after a name make it a call even when they are empty. So "Date" is a
        // built-in, while "Date()" is looked up as a function and refused when bound.
        if (isSymbol("(")) {
            advance();
            n->kind = Node::Kind::Call;
            n->name = name;
            if (!isSymbol(")")) {
                for (;;) {
                    n->args.push_back(parseOr());
                    if (isSymbol(",")) {
                        advance();
                        continue;
                    }
                    break;
                }
            }
            expect(")");
            measure(*n);
            return n;
        }
        if (isSymbol(".")) {
            advance();
            // A quoted name allows fields that are not plain identifiers, such as Orders."Unit
            // price". Operator words are accepted here as well.
            if (m_t.type != Token::Ident && m_t.type != Token::String)
                fail(QStringLiteral("expected a field name"));
            n->kind = Node::Kind::Field;
            n->qualifier = name;
            n->name = m_t.text;
            advance();
            return n;
        }
        // Whether this is a built-in, a constant, a variable or a field is left open until
        // bindNode.
        n->kind = Node::Kind::Name;
        n->name = name;
        return n;
    }

    // A reference, like the one in the lexer: the text must live as long as the parser.
    const QString& m_s;
    Lexer m_lex;
    Token m_t;
    int m_nesting = 0;
};

bool sameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Sets *which only on a match and otherwise leaves the caller's value alone.
bool isAggregateName(const QString& name, AggregateFunc* which) {
    static const std::pair<const char*, AggregateFunc> aggs[] = {{"SUM", AggregateFunc::Sum},
                                                                 {"COUNT", AggregateFunc::Count},
                                                                 {"AVG", AggregateFunc::Avg},
                                                                 {"MIN", AggregateFunc::Min},
                                                                 {"MAX", AggregateFunc::Max}};
    for (const auto& [word, f] : aggs) {
        if (sameName(name, word)) {
            *which = f;
            return true;
        }
    }
    return false;
}

// Resolves names in place, from the leaves up, and can be run again on the same tree. nextId
// belongs to the caller and keeps counting across expressions, which gives distinct ids to all
// aggregates numbered from the same counter.
void bindNode(Node& n, Binder& b, int& nextId, const QString& text) {
    // Aggregates: a trailing text literal names the data band, whose fields the argument reads.
    AggregateFunc func = AggregateFunc::Sum;
    if (n.kind == Node::Kind::Call && isAggregateName(n.name, &func)) {
        n.kind = Node::Kind::Aggregate;
        n.func = func;
        // Count may consist of a band name alone: COUNT('Lines') leaves no argument. The other
        // functions need an expression first, so SUM(Price, 'Lines') names a band, but the text in
        // SUM('Lines') stays the argument.
        if (!n.args.empty() && n.args.back()->kind == Node::Kind::Literal &&
            n.args.back()->literal.isText() &&
            (func == AggregateFunc::Count || n.args.size() == 2)) {
            n.bandName = n.args.back()->literal.toText();
            n.args.pop_back();
        }
        const bool arityOk = func == AggregateFunc::Count ? n.args.size() <= 1 : n.args.size() == 1;
        if (!arityOk)
            throw ReportError(
                    QStringLiteral("%1 takes an expression and optionally a band name, in \"%2\"")
                            .arg(n.name, text));
    }
    // Not an "else" of the test above: nodes just converted come through here, and so do
    // aggregates from an earlier binding, whose band name has already been taken off the
    // arguments.
    if (n.kind == Node::Kind::Aggregate) {
        // -1 means that no band was named; the arguments are then resolved without entering one.
        n.band = n.bandName.isEmpty() ? -1 : b.resolveBand(n.bandName);
        if (!n.bandName.isEmpty() && n.band < 0)
            throw ReportError(QStringLiteral("unknown data band \"%1\" in expression \"%2\"")
                                      .arg(n.bandName, text));
        if (n.band >= 0) b.enterBand(n.band);
        // enterBand and leaveBand must stay paired even when an argument fails to bind, or the
        // binder would go on resolving later names inside this band.
        try {
            for (auto& a : n.args) bindNode(*a, b, nextId, text);
        } catch (...) {
            if (n.band >= 0) b.leaveBand();
            throw;
        }
        if (n.band >= 0) b.leaveBand();
        // Numbered after its arguments, so an aggregate nested inside another gets the lower id.
        n.id = nextId++;
        return;
    }
    for (auto& a : n.args) bindNode(*a, b, nextId, text);
    // A report prepared again (other datasets, other variables) resolves its names afresh.
    if (n.kind == Node::Kind::Variable || n.kind == Node::Kind::Builtin ||
        (n.kind == Node::Kind::Field && n.qualifier.isEmpty()))
        n.kind = Node::Kind::Name;
    switch (n.kind) {
    // The order of lookup decides which meaning wins: built-ins, then True, False and Null, then
    // variables, then fields. A field called Page is therefore hidden by the built-in and has to
    // be written with its dataset, as in Orders.Page.
    case Node::Kind::Name: {
        static const std::pair<const char*, Builtin> builtins[] = {
                {"Page", Builtin::Page}, {"TotalPages", Builtin::TotalPages},
                {"Line", Builtin::Line}, {"Date", Builtin::Date},
                {"Time", Builtin::Time}, {"Now", Builtin::Now}};
        for (const auto& [word, which] : builtins) {
            if (sameName(n.name, word)) {
                n.kind = Node::Kind::Builtin;
                n.builtin = which;
                return;
            }
        }
        if (sameName(n.name, "True")) {
            n.kind = Node::Kind::Literal;
            n.literal = Value(true);
            return;
        }
        if (sameName(n.name, "False")) {
            n.kind = Node::Kind::Literal;
            n.literal = Value(false);
            return;
        }
        if (sameName(n.name, "Null")) {
            n.kind = Node::Kind::Literal;
            n.literal = Value();
            return;
        }
        const int v = b.resolveVariable(n.name);
        if (v >= 0) {
            n.kind = Node::Kind::Variable;
            n.index = v;
            return;
        }
        const Binder::FieldRef f = b.resolveField(QString(), n.name);
        if (f.dataset >= 0) {
            n.kind = Node::Kind::Field;
            n.dataset = f.dataset;
            n.column = f.column;
            return;
        }
        throw ReportError(
                QStringLiteral("unknown name \"%1\" in expression \"%2\"").arg(n.name, text));
    }
    // A qualified field stays a Field node and is looked up again at each binding, which
    // overwrites the old dataset and column.
    case Node::Kind::Field: {
        const Binder::FieldRef f = b.resolveField(n.qualifier, n.name);
        if (f.dataset < 0)
            throw ReportError(QStringLiteral("unknown field \"%1.%2\" in expression \"%3\"")
                                      .arg(n.qualifier, n.name, text));
        n.dataset = f.dataset;
        n.column = f.column;
        return;
    }
    // Checking the count here lets callFunction index its arguments without looking. A new
    // function needs an entry in this table and a branch there. -1 marks one or two arguments,
    // which Round uses for its optional decimals.
    case Node::Kind::Call: {
        static const std::pair<const char*, int> arity[] = {
                {"IIF", 3},         {"Uppercase", 1},      {"Lowercase", 1}, {"Trim", 1},
                {"FormatFloat", 2}, {"FormatDateTime", 2}, {"Format", 2},    {"Round", -1},
                {"Abs", 1},         {"Copy", 3},           {"Length", 1},    {"IsNull", 1}};
        for (const auto& [word, count] : arity) {
            if (!sameName(n.name, word)) continue;
            const int got = static_cast<int>(n.args.size());
            if ((count >= 0 && got != count) || (count < 0 && (got < 1 || got > 2)))
                throw ReportError(QStringLiteral("wrong number of arguments to %1 in \"%2\"")
                                          .arg(n.name, text));
            return;
        }
        throw ReportError(
                QStringLiteral("unknown function \"%1\" in expression \"%2\"").arg(n.name, text));
    }
    default: return;
    }
}

// Serves the overflow messages only. "/" has no entry because it is computed in doubles and never
// reaches integerArithmetic.
const char* operatorText(int op) {
    switch (op) {
    case OpAdd: return "+";
    case OpSub: return "-";
    case OpMul: return "*";
    case OpIntDiv: return "div";
    case OpMod: return "mod";
    default: return "?";
    }
}

[[noreturn]] void integerOverflow(int op, qint64 x, qint64 y) {
    throw ReportError(QStringLiteral("integer overflow: %1 %2 %3")
                              .arg(x)
                              .arg(QLatin1String(operatorText(op)))
                              .arg(y));
}

// Whole numbers are 64 bits; a result beyond them is an error, not a wrapped value.
Value integerArithmetic(int op, qint64 x, qint64 y) {
    qint64 r = 0;
    switch (op) {
    case OpAdd:
        if (__builtin_add_overflow(x, y, &r)) integerOverflow(op, x, y);
        return Value(r);
    case OpSub:
        if (__builtin_sub_overflow(x, y, &r)) integerOverflow(op, x, y);
        return Value(r);
    case OpMul:
        if (__builtin_mul_overflow(x, y, &r)) integerOverflow(op, x, y);
        return Value(r);
    case OpIntDiv:
        // Dividing by zero gives null rather than an error, for "div", "mod" and "/" alike.
        if (y == 0) return {};
        // The smallest number divided by -1 has no 64-bit result (the processor traps).
        if (y == -1 && x == std::numeric_limits<qint64>::min()) integerOverflow(op, x, y);
        // Rounds toward zero: -7 div 2 is -3, and -7 mod 2 is -1.
        return Value(x / y);
    case OpMod:
        if (y == 0) return {};
        // Any whole number mod -1 is 0. Answering directly avoids the smallest number % -1, which
        // is undefined in C++ just like the division above.
        return Value(y == -1 ? qint64(0) : x % y);
    default: return {};
    }
}

// Picks the rule by operand types, and the order of the tests matters: null first, then joining
// texts, then dates, and last plain numbers, where a double outranks money and money outranks
// whole numbers.
Value arithmetic(int op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) {
        // Text concatenation treats null as an empty text; arithmetic with null is null.
        if (op == OpAdd && (a.isText() || b.isText())) return Value(a.toText() + b.toText());
        return {};
    }
    using T = Value::Type;
    // One text operand is enough to join. As sums group from the left, 1 + 2 + ' pcs' adds first
    // and gives "3 pcs".
    if (op == OpAdd && (a.isText() || b.isText())) return Value(a.toText() + b.toText());
    // The number counts days and may be fractional: 1.5 becomes 129600000 ms.
    if ((op == OpAdd || op == OpSub) && a.isDateLike() && b.isNumeric()) {
        const qint64 ms = wholeNumber(std::round(b.toDouble() * 86400000.0));
        const QDateTime dt = a.toDateTime().addMSecs(op == OpAdd ? ms : -ms);
        // A plain date stays a date while the result falls on midnight: date + 1 is a date, date +
        // 0.5 is a date with the time 12:00.
        return a.type() == T::Date && dt.time() == QTime(0, 0) ? Value(dt.date()) : Value(dt);
    }
    // The difference in days, positive when the left side is later: 36 hours give 1.5.
    if (op == OpSub && a.isDateLike() && b.isDateLike())
        return Value(static_cast<double>(b.toDateTime().msecsTo(a.toDateTime())) / 86400000.0);
    // Texts and dates that get this far are computed as doubles too, so '2' * 3 is a
    // floating-point product.
    const bool anyFloat = a.type() == T::Float || b.type() == T::Float || a.isText() ||
                          b.isText() || a.isDateLike() || b.isDateLike();
    const bool anyMoney = a.type() == T::Money || b.type() == T::Money;
    switch (op) {
    case OpAdd:
    case OpSub: {
        if (anyFloat)
            return Value(finiteNumber(op == OpAdd ? a.toDouble() + b.toDouble()
                                                  : a.toDouble() - b.toDouble()));
        if (anyMoney)
            return Value(op == OpAdd ? a.toMoney() + b.toMoney() : a.toMoney() - b.toMoney());
        return integerArithmetic(op, a.toInt(), b.toInt());
    }
    case OpMul: {
        if (anyFloat) return Value(finiteNumber(a.toDouble() * b.toDouble()));
        // Money times money takes the second factor as a double. Money times a whole number,
        // below, uses the integer multiplication instead and does not pass through a double.
        if (a.type() == T::Money && b.type() == T::Money)
            return Value(a.toMoney() * b.toMoney().toDouble());
        if (a.type() == T::Money) return Value(a.toMoney() * static_cast<int64_t>(b.toInt()));
        if (b.type() == T::Money) return Value(b.toMoney() * static_cast<int64_t>(a.toInt()));
        return integerArithmetic(op, a.toInt(), b.toInt());
    }
    // Divides in doubles for every operand type, so 7 / 2 is 3.5; "div" is the whole-number form.
    case OpDiv: {
        const double d = b.toDouble();
        if (d == 0.0) return {};
        return Value(finiteNumber(a.toDouble() / d));
    }
    case OpIntDiv:
    case OpMod: return integerArithmetic(op, a.toInt(), b.toInt());
    default: return {};
    }
}

// Beyond this a double has no digits left to round.
constexpr int kMaxRoundDecimals = 20;

// Rounds halves away from zero. Whole numbers come back unchanged whatever the decimals, even
// negative ones. Zero decimals turn money and doubles into a whole number.
Value roundValue(const Value& v, qint64 decimals) {
    if (v.isNull()) return {};
    if (v.type() == Value::Type::Int) return v;
    // Money with 0 to 4 decimals is rounded on its raw integer, without binary fractions. For
    // 2.345 to 2 decimals: raw 23450, div 100, q 234, rem 50; 50 * 2 reaches 100, so q becomes 235
    // and 235 * 100 is raw 23500, or 2.35. With -2.345 the remainder is -50 and q goes to -235. At
    // 4 decimals div is 1, rem is 0 and nothing changes.
    if (v.type() == Value::Type::Money && decimals >= 0 && decimals <= 4) {
        int64_t div = 1;
        for (qint64 i = decimals; i < 4; ++i) div *= 10;
        const int64_t r = v.toMoney().raw();
        int64_t q = r / div;
        const int64_t rem = r % div;
        if (rem * 2 >= div)
            ++q;
        else if (rem * 2 <= -div)
            --q;
        const Currency c = Currency::fromRaw(q) * div;
        return decimals == 0 ? Value(static_cast<qint64>(c.raw() / Currency::Scale)) : Value(c);
    }
    if (decimals < -kMaxRoundDecimals || decimals > kMaxRoundDecimals)
        throw ReportError(QStringLiteral("Round takes from %1 to %2 decimals, not %3")
                                  .arg(-kMaxRoundDecimals)
                                  .arg(kMaxRoundDecimals)
                                  .arg(decimals));
    const double scale = std::pow(10.0, decimals);
    const double d = v.toDouble();
    const double scaled = finiteNumber(d * scale);
    // Negative values are rounded by magnitude: -2.5 becomes -floor(2.5 + 0.5) = -3, where
    // floor(-2.5 + 0.5) would give -2.
    const double r = (d >= 0 ? std::floor(scaled + 0.5) : -std::floor(-scaled + 0.5)) / scale;
    if (decimals == 0) return Value(wholeNumber(r));
    return Value(finiteNumber(r));
}

// Declared ahead because callFunction and evalNode call each other.
Value evalNode(const Node& n, EvalContext& ctx);

Value callFunction(const Node& n, EvalContext& ctx) {
    const QString& f = n.name;
    // Arguments are evaluated on request, not beforehand. The index is not checked; bindNode has
    // already verified the count.
    auto arg = [&](size_t i) { return evalNode(*n.args[i], ctx); };
    // Only the chosen branch is evaluated, so an error in the other one, such as an overflow, does
    // not surface.
    if (sameName(f, "IIF")) return arg(0).toBool() ? arg(1) : arg(2);
    if (sameName(f, "Uppercase")) {
        const Value v = arg(0);
        return v.isNull() ? v : Value(v.toText().toUpper());
    }
    if (sameName(f, "Lowercase")) {
        const Value v = arg(0);
        return v.isNull() ? v : Value(v.toText().toLower());
    }
    if (sameName(f, "Trim")) {
        const Value v = arg(0);
        return v.isNull() ? v : Value(v.toText().trimmed());
    }
    if (sameName(f, "FormatFloat")) return Value(format::picture(arg(0).toText(), arg(1)));
    if (sameName(f, "FormatDateTime"))
        return Value(format::dateTime(arg(0).toText(), arg(1).toDateTime()));
    if (sameName(f, "Format")) return Value(format::printfStyle(arg(0).toText(), arg(1)));
    if (sameName(f, "Round")) return roundValue(arg(0), n.args.size() > 1 ? arg(1).toInt() : 0);
    if (sameName(f, "Abs")) {
        const Value v = arg(0);
        switch (v.type()) {
        case Value::Type::Int:
            // The smallest 64-bit number has no positive counterpart, so std::abs on it would be
            // undefined.
            if (v.toInt() == std::numeric_limits<qint64>::min())
                throw ReportError(QStringLiteral("integer overflow: Abs(%1)").arg(v.toInt()));
            return Value(std::abs(v.toInt()));
        case Value::Type::Money: return Value(v.toMoney().raw() < 0 ? -v.toMoney() : v.toMoney());
        case Value::Type::Null: return v;
        default: return Value(std::fabs(v.toDouble()));
        }
    }
    if (sameName(f, "Copy")) {
        const QString s = arg(0).toText();
        // Positions count from 1: Copy('abcdef', 2, 3) gives "bcd". A start below 1 is treated as
        // 1. A negative count becomes 0, because mid would take -1 as "the rest of the text".
        const qint64 start = std::max<qint64>(arg(1).toInt(), 1);
        const qint64 count = std::max<qint64>(arg(2).toInt(), 0);
        return Value(s.mid(start - 1, count));
    }
    // Counts UTF-16 units, as QString does, so a character outside the basic plane counts as two.
    if (sameName(f, "Length")) return Value(static_cast<qint64>(arg(0).toText().size()));
    if (sameName(f, "IsNull")) return Value(arg(0).isNull());
    throw ReportError(QStringLiteral("unknown function \"%1\"").arg(f));
}

Value evalNode(const Node& n, EvalContext& ctx) {
    switch (n.kind) {
    case Node::Kind::Literal: return n.literal;
    case Node::Kind::Field: return ctx.field(n.dataset, n.column);
    case Node::Kind::Variable: return ctx.variable(n.index);
    case Node::Kind::Builtin: return ctx.builtin(n.builtin);
    case Node::Kind::Aggregate: return ctx.aggregate(n);
    case Node::Kind::Call: return callFunction(n, ctx);
    case Node::Kind::Unary: {
        const Value v = evalNode(*n.args[0], ctx);
        if (n.op == OpNot) return Value(!v.toBool());
        switch (v.type()) {
        case Value::Type::Null: return v;
        // Negating as 0 - x sends it through the overflow check, which catches the smallest 64-bit
        // number.
        case Value::Type::Int: return integerArithmetic(OpSub, 0, v.toInt());
        case Value::Type::Money: return Value(-v.toMoney());
        default: return Value(-v.toDouble());
        }
    }
    case Node::Kind::Binary: {
        // "and" and "or" stop as soon as the left side decides the result, so the right side may
        // go unevaluated. The other operators evaluate both sides.
        if (n.op == OpAnd)
            return Value(evalNode(*n.args[0], ctx).toBool() && evalNode(*n.args[1], ctx).toBool());
        if (n.op == OpOr)
            return Value(evalNode(*n.args[0], ctx).toBool() || evalNode(*n.args[1], ctx).toBool());
        const Value a = evalNode(*n.args[0], ctx);
        const Value b = evalNode(*n.args[1], ctx);
        switch (n.op) {
        case OpEq: return Value(a.compare(b) == 0);
        case OpNe: return Value(a.compare(b) != 0);
        case OpLt: return Value(a.compare(b) < 0);
        case OpLe: return Value(a.compare(b) <= 0);
        case OpGt: return Value(a.compare(b) > 0);
        case OpGe: return Value(a.compare(b) >= 0);
        default: return arithmetic(n.op, a, b);
        }
    }
    case Node::Kind::Name:
        throw ReportError(
                QStringLiteral("expression used before its names were bound: \"%1\"").arg(n.name));
    }
    return {};
}

// Lists an outer aggregate before those nested in its arguments, which is the reverse of how
// bindNode numbers them. Use Node::id and not the position in the list to identify one.
void collectAggregates(const Node& n, std::vector<const Node*>& out) {
    if (n.kind == Node::Kind::Aggregate) out.push_back(&n);
    for (const auto& a : n.args) collectAggregates(*a, out);
}

bool usesBuiltin(const Node& n, Builtin b) {
    if (n.kind == Node::Kind::Builtin && n.builtin == b) return true;
    // TotalPages is recognised by name even before binding, so this question can be asked right
    // after parsing. The other built-ins are found only once bound.
    if (n.kind == Node::Kind::Name && b == Builtin::TotalPages && sameName(n.name, "TotalPages"))
        return true;
    for (const auto& a : n.args)
        if (usesBuiltin(*a, b)) return true;
    return false;
}

} // namespace

// Gives contexts a way to evaluate a single node, such as the argument of an aggregate node passed
// to them, as evalNode is local to this file.
Value EvalContext::evaluate(const Node& node) { return evalNode(node, *this); }

// Blank text is not an error: the expression then has no root, evaluates to a null value and has
// no aggregates. The text is kept for the error messages of bind.
Expression Expression::parse(const QString& text) {
    Expression e;
    e.m_text = text;
    if (text.trimmed().isEmpty()) return e;
    Parser p(text);
    e.m_root = p.parseAll();
    return e;
}

void Expression::bind(Binder& binder, int& nextAggregateId) {
    if (m_root) bindNode(*m_root, binder, nextAggregateId, m_text);
}

Value Expression::evaluate(EvalContext& ctx) const {
    if (!m_root) return {};
    return evalNode(*m_root, ctx);
}

bool Expression::isOnly(Builtin b) const {
    if (!m_root) return false;
    if (m_root->kind == Node::Kind::Builtin) return m_root->builtin == b;
    return m_root->kind == Node::Kind::Name && b == Builtin::TotalPages &&
           sameName(m_root->name, "TotalPages");
}

bool Expression::uses(Builtin b) const { return m_root && usesBuiltin(*m_root, b); }

// The pointers lead into this expression's own tree and hold only as long as that tree exists.
std::vector<const Node*> Expression::aggregates() const {
    std::vector<const Node*> out;
    if (m_root) collectAggregates(*m_root, out);
    return out;
}

// "Total: [SUM(Price)] EUR" becomes three segments: text, expression, text. "[[" stands for one
// "[", while a "]" outside an expression is ordinary text and needs no doubling.
TextTemplate TextTemplate::parse(const QString& text) {
    TextTemplate t;
    QString literal;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < n && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket, skipping quoted literals and nested brackets.
        qsizetype j = i + 1;
        int depth = 0;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                // A doubled quote inside a literal closes it and the next character opens it
                // again, so 'it''s]' is skipped correctly without a special case.
                if (d == quote) quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
                continue;
            }
            if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']')) {
                if (depth == 0) break;
                --depth;
            }
        }
        if (j >= n) throw ReportError(QStringLiteral("missing \"]\" in text \"%1\"").arg(text));
        // The text collected so far goes in first, which keeps the segments in source order.
        if (!literal.isEmpty()) {
            t.m_segments.push_back({literal, {}});
            literal.clear();
        }
        t.m_segments.push_back({QString(), Expression::parse(text.mid(i + 1, j - i - 1))});
        // Continues at the closing bracket; the loop's ++i then steps past it.
        i = j;
    }
    if (!literal.isEmpty()) t.m_segments.push_back({literal, {}});
    return t;
}

bool TextTemplate::isConstant() const {
    for (const auto& s : m_segments)
        if (!s.expr.isEmpty()) return false;
    return true;
}

// Returns the expression when the template is nothing else, as in "[Price]"; a single extra space
// outside the brackets makes a second segment and the result null. The pointer leads into
// m_segments, so it is valid only while the template is alive and unchanged.
const Expression* TextTemplate::single() const {
    if (m_segments.size() == 1 && !m_segments[0].expr.isEmpty()) return &m_segments[0].expr;
    return nullptr;
}

bool TextTemplate::uses(Builtin b) const {
    for (const auto& s : m_segments)
        if (s.expr.uses(b)) return true;
    return false;
}

// Writes text as a literal that the lexer reads back unchanged: it's becomes 'it''s'.
QString quoted(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace report
