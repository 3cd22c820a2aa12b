#include "NumericEdits.h"
#include "Regional.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Refuses typing past the edit's limit; texts set by code pass untouched. The
// sign (and a negative value's blank) and decimals the edit rounds away at
// once (a digit typed over "12,00") are not counted, so "-" always flips.
class LimiteDigitacaoNumerica : public QValidator {
public:
    LimiteDigitacaoNumerica(int limite, int casas, QObject* parent)
        : QValidator(parent), m_limite(limite), m_casas(casas) {}
    State validate(QString& input, int&) const override {
        QString t = input;
        t.remove(u' ');
        t.remove(u'-');
        if (const qsizetype virgula = t.indexOf(regional::DecimalSeparator); virgula >= 0)
            t.truncate(virgula + 1 + m_casas);
        return t.size() > m_limite ? Invalid : Acceptable;
    }

private:
    int m_limite;
    int m_casas;
};

// Takes what reads as a unit value and what is on the way to one (nothing
// yet, a trailing comma, a group of thousands being typed); anything else is
// refused as it is typed.
class ValidaValorUnitario : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        static const QRegularExpression grupoIncompleto(
                QStringLiteral("^\\d{1,3}(\\.\\d{3})*\\.\\d{0,2}$"));
        ValorUnitario v;
        if (TValorUnitarioEdt::Le(input, v)) return Acceptable;
        const QString t = input.trimmed();
        if (t.isEmpty() ||
            (t.endsWith(regional::DecimalSeparator) && TValorUnitarioEdt::Le(t.chopped(1), v)) ||
            grupoIncompleto.match(t).hasMatch())
            return Intermediate;
        return Invalid;
    }
};

} // namespace

TNumericEdtBase::TNumericEdtBase(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { runChange(); });
}

TAlignment TNumericEdtBase::Alignment() const {
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignHCenter) return taCenter;
    if (a & Qt::AlignRight) return taRightJustify;
    return taLeftJustify;
}

void TNumericEdtBase::runChange() {
    // The rewrite of the text is itself a change of the text: one pass is enough.
    if (m_inChange) return;
    m_inChange = true;
    try {
        Change();
    } catch (...) {
        m_inChange = false;
        throw;
    }
    m_inChange = false;
}

void TNumericEdtBase::rewrite(const QString& t, int caret) {
    if (text() != t) setText(t);
    setCursorPosition(t == QLatin1String("0") ? 1 : qMin(caret, static_cast<int>(t.size())));
}

void TNumericEdtBase::setMaxDigitado(int n) {
    m_maxDigitado = n;
    delete validator();
    const auto* decimal = qobject_cast<const TDecimalEdt*>(this);
    setValidator(
            n > 0 ? new LimiteDigitacaoNumerica(n, decimal ? decimal->CasasDecimais() : 2, this)
                  : nullptr);
}

void TNumericEdtBase::showCanonical() {
    const QString t = canonicalText();
    if (text() == t) return;
    const QSignalBlocker bloqueio(this);
    setText(t);
}

void TNumericEdtBase::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    const QString t = canonicalText();
    if (text() != t) setText(t);
}

// ------------------------------------------------------------------ integer

TIntegerEdt::TIntegerEdt(QWidget* parent) : TNumericEdtBase(parent) {
    const QSignalBlocker block(this);
    setText(QStringLiteral("0"));
}

void TIntegerEdt::setValor(int v) {
    if (v == m_valor) return showCanonical();
    m_valor = v;
    const QString t = QString::number(v);
    if (text() != t)
        setText(t);
    else
        runChange();
}

void TIntegerEdt::Clear() {
    // The empty text reads as 0 and shows "0"; the canonical text waits for
    // the focus to leave.
    clear();
    if (m_valor != 0) setValor(0);
}

QString TIntegerEdt::canonicalText() const { return QString::number(m_valor); }

void TIntegerEdt::Change() {
    const QString t = text();
    if (t == QLatin1String("-")) return;
    const int caret = cursorPosition();
    if (t.isEmpty() || t == QLatin1String("NAN")) {
        m_valor = 0;
    } else {
        int v;
        if (regional::parseInt(t, v)) m_valor = v;
    }
    rewrite(QString::number(m_valor), caret);
    Q_EMIT OnChange();
}

// -------------------------------------------------------------------- float

TFloatEdt::TFloatEdt(QWidget* parent) : TNumericEdtBase(parent) {
    const QSignalBlocker block(this);
    setText(regional::formatFixed(0, 2));
}

void TFloatEdt::setValor(double v) {
    if (v == m_valor) return showCanonical();
    m_valor = v;
    const QString t = regional::formatFixed(v, 2);
    if (text() != t)
        setText(t);
    else
        runChange(); // the same text still cuts the value to two decimals
}

void TFloatEdt::Clear() {
    // The empty text reads as 0 and shows "0"; the canonical text waits for
    // the focus to leave.
    clear();
    if (m_valor != 0) setValor(0);
}

QString TFloatEdt::canonicalText() const { return regional::formatFixed(m_valor, 2); }

void TFloatEdt::Change() {
    const QString t = text();
    if (t == QLatin1String("-")) return;
    const int caret = cursorPosition();
    if (t.isEmpty() || t == QLatin1String("NAN")) {
        m_valor = 0;
    } else {
        double v;
        if (regional::parseFloat(t, v)) m_valor = v;
    }
    QString out;
    const qsizetype comma = t.indexOf(regional::DecimalSeparator);
    if (comma >= 0) {
        // Typing the comma shows two zero decimals at once; typing over them fills them in.
        out = regional::formatFixed(m_valor, t.size() - comma - 1 == 1 ? 1 : 2);
    } else {
        out = regional::formatGeneral(m_valor);
    }
    double stored;
    if (regional::parseFloat(regional::formatFixed(m_valor, 2), stored)) m_valor = stored;
    rewrite(out, caret);
    Q_EMIT OnChange();
}

// ------------------------------------------------------------------ decimal

TDecimalEdt::TDecimalEdt(QWidget* parent) : TNumericEdtBase(parent) {
    const QSignalBlocker block(this);
    setText(regional::formatFixed(0, 2));
}

void TDecimalEdt::setValor(double v) {
    if (v == m_valor) return showCanonical();
    m_valor = v;
    const QString t = regional::formatFixed(v, m_casas);
    if (text() != t)
        setText(t);
    else
        runChange();
}

void TDecimalEdt::Clear() {
    // The empty text reads as 0 and shows "0"; the canonical text waits for
    // the focus to leave.
    clear();
    if (m_valor != 0) setValor(0);
}

QString TDecimalEdt::canonicalText() const { return regional::formatFixed(m_valor, m_casas); }

void TDecimalEdt::keyPressEvent(QKeyEvent* e) {
    // The sign flips first; the "-" then typed makes the text unreadable (or
    // readable with the new sign), so the change that follows keeps the flip.
    if (e->text() == QLatin1String("-") && m_valor != 0) m_valor = -m_valor;
    TNumericEdtBase::keyPressEvent(e);
}

void TDecimalEdt::Change() {
    const QString t = text();
    if (t == QLatin1String("-")) return;
    const int caret = cursorPosition();
    if (t.isEmpty() || t == QLatin1String("NAN")) {
        m_valor = 0;
    } else {
        double v;
        if (regional::parseFloat(t, v)) m_valor = v;
    }
    QString out;
    if (t.contains(regional::DecimalSeparator)) {
        // A negative value shows as a blank, the minus sign and the digits.
        const QString digits = regional::formatFixed(std::abs(m_valor), m_casas);
        const bool neg = m_valor < 0 && regional::formatFixed(m_valor, m_casas).startsWith(u'-');
        out = neg ? QStringLiteral(" -") + digits : digits;
        double v;
        if (regional::parseFloat(out, v)) m_valor = v;
    } else {
        out = regional::formatGeneral(m_valor);
    }
    rewrite(out, caret);
    Q_EMIT OnChange();
}

// -------------------------------------------------------------- unit value

TValorUnitarioEdt::TValorUnitarioEdt(QWidget* parent) : TNumericEdtBase(parent) {
    setValidator(new ValidaValorUnitario(this));
    const QSignalBlocker block(this);
    setText(canonicalText());
}

bool TValorUnitarioEdt::Le(const QString& texto, ValorUnitario& valor) {
    QString t = texto.trimmed();
    if (t.isEmpty()) {
        valor = {};
        return true;
    }
    if (t.startsWith(u'-') || t.startsWith(u'+')) return false;
    // Thousands grouped by points, as the value is shown.
    const qsizetype virgula = t.indexOf(regional::DecimalSeparator);
    QString inteiro = virgula < 0 ? t : t.left(virgula);
    if (inteiro.contains(u'.')) {
        const QStringList grupos = inteiro.split(u'.');
        for (qsizetype i = 1; i < grupos.size(); ++i)
            if (grupos[i].size() != 3) return false;
        if (grupos.first().isEmpty()) return false;
        inteiro = grupos.join(QString());
    }
    const QString normal = virgula < 0 ? inteiro : inteiro + u'.' + t.mid(virgula + 1);
    return ValorUnitario::parse(normal, valor);
}

void TValorUnitarioEdt::setValor(const ValorUnitario& v) {
    if (v == m_valor) return showCanonical();
    m_valor = v;
    const QString t = canonicalText();
    if (text() != t)
        setText(t);
    else
        runChange();
}

void TValorUnitarioEdt::Clear() {
    clear();
    if (!m_valor.isZero()) setValor({});
}

QString TValorUnitarioEdt::canonicalText() const { return m_valor.formatado(); }

void TValorUnitarioEdt::Change() {
    ValorUnitario v;
    if (Le(text(), v)) m_valor = v;
    Q_EMIT OnChange();
}
