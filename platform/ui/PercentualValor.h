#pragma once
// An amount and its percentage of a base, typed in either edit. The amount
// typed is the truth: the percentage follows it at every change. A
// percentage typed is turned into the amount once it is confirmed, whichever
// way that happens: Enter, Tab, the focus leaving the edit, or a button of
// the form that calls Confirma before it reads the amount (a tool button
// takes no focus, so the edit never hears of that click).
#include "platform/db/Currency.h"

#include <QObject>

#include <functional>

class TFloatEdt;

class TPercentualValor : public QObject {
    Q_OBJECT
public:
    // `base` gives the amount the percentage is taken of, read at each conversion.
    TPercentualValor(TFloatEdt* valor, TFloatEdt* percentual, std::function<Currency()> base,
                     QObject* parent);

    // Turns a percentage typed since the last conversion into the amount.
    void Confirma();

    // The percentage was typed and not yet turned into the amount.
    bool Pendente() const { return m_pendente; }

private:
    void percentualDoValor();

    TFloatEdt* m_valor;
    TFloatEdt* m_percentual;
    std::function<Currency()> m_base;
    bool m_pendente = false;
    bool m_convertendo = false;
};
