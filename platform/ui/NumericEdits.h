#pragma once
// Single-line edits for numbers that keep a typed value next to their text.
// They never refuse a keystroke: at every change of the text they read it,
// keep the last good value when it cannot be read, and rewrite the text in
// its canonical form. Code reads and writes the number through Valor, never
// through the text. Numbers are written the Brazilian way (decimal comma).
#include "Alignment.h"
#include "platform/db/ValorUnitario.h"

#include <QLineEdit>

class TNumericEdtBase : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumericEdtBase(QWidget* parent = nullptr);

    TAlignment Alignment() const;
    void setAlignment(TAlignment a) { QLineEdit::setAlignment(toQtAlignment(a)); }
    using QLineEdit::setAlignment;

    // Empties the text (which reads as 0) and sets the value to 0.
    virtual void Clear() = 0;

    // At most `n` characters can be typed (0: no limit). Unlike setMaxLength,
    // the text the edit writes itself is never cut: a negative value's blank
    // and sign, or a value set by code, show whole.
    void setMaxDigitado(int n);
    int MaxDigitado() const { return m_maxDigitado; }

    // Shows the value in its canonical form ("0,00" after a Clear showed
    // "0"), as leaving the edit does; no OnChange.
    Q_INVOKABLE void MostraValor() { showCanonical(); }

signals:
    // Raised after the value has been brought up to date with the text.
    void OnChange();

protected:
    // Reads the text, rewrites it and raises OnChange.
    virtual void Change() = 0;
    // The text the value shows when the focus leaves the edit.
    virtual QString canonicalText() const = 0;

    // Replaces the text without re-entering Change; the caret goes after the
    // first character of "0", else back where it was.
    void rewrite(const QString& text, int caret);
    void runChange();

    void focusOutEvent(QFocusEvent* e) override;
    // Setting the value it already holds: the text only comes back to the
    // value's canonical form (after a Clear showed "0"), without OnChange.
    void showCanonical();

private:
    bool m_inChange = false;
    int m_maxDigitado = 0;
};

// An integer.
class TIntegerEdt : public TNumericEdtBase {
    Q_OBJECT
public:
    explicit TIntegerEdt(QWidget* parent = nullptr);
    int Valor() const { return m_valor; }
    void setValor(int v);
    void Clear() override;

protected:
    void Change() override;
    QString canonicalText() const override;

private:
    int m_valor = 0;
};

// A money-like amount: at most two decimals, shown with two when the field is left.
class TFloatEdt : public TNumericEdtBase {
    Q_OBJECT
public:
    explicit TFloatEdt(QWidget* parent = nullptr);
    double Valor() const { return m_valor; }
    void setValor(double v);
    void Clear() override;

protected:
    void Change() override;
    QString canonicalText() const override;

private:
    double m_valor = 0;
};

// A decimal number with CasasDecimais decimals; the "-" key flips its sign.
class TDecimalEdt : public TNumericEdtBase {
    Q_OBJECT
public:
    explicit TDecimalEdt(QWidget* parent = nullptr);
    double Valor() const { return m_valor; }
    void setValor(double v);
    int CasasDecimais() const { return m_casas; }
    // Only the number of decimals; the text is rewritten at the next change.
    void setCasasDecimais(int n) { m_casas = n; }
    void Clear() override;

protected:
    void Change() override;
    QString canonicalText() const override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double m_valor = 0;
    int m_casas = 2;
};

// A unit value as documents give it: up to ten decimals, read from the text
// as typed ("1.234,5678901234"), never through a double, and shown with the
// decimals it carries (at least two) when the field is left. A keystroke that
// cannot make a value is not taken; negative values are none.
class TValorUnitarioEdt : public TNumericEdtBase {
    Q_OBJECT
public:
    explicit TValorUnitarioEdt(QWidget* parent = nullptr);
    ValorUnitario Valor() const { return m_valor; }
    void setValor(const ValorUnitario& v);
    void Clear() override;
    // The value of a text as the shops write it; false when it is none.
    static bool Le(const QString& texto, ValorUnitario& valor);

protected:
    void Change() override;
    QString canonicalText() const override;

private:
    ValorUnitario m_valor;
};
