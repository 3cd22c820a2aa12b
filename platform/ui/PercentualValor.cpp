#include "PercentualValor.h"
#include "NumericEdits.h"

TPercentualValor::TPercentualValor(TFloatEdt* valor, TFloatEdt* percentual,
                                   std::function<Currency()> base, QObject* parent)
    : QObject(parent), m_valor(valor), m_percentual(percentual), m_base(std::move(base)) {
    connect(m_percentual, &QLineEdit::textEdited, this, [this] { m_pendente = true; });
    // Made before the form's own handlers of these signals, so they run
    // first: an Enter that confirms the line sees the converted amount.
    connect(m_percentual, &QLineEdit::returnPressed, this, &TPercentualValor::Confirma);
    connect(m_percentual, &QLineEdit::editingFinished, this, &TPercentualValor::Confirma);
    connect(m_valor, &TFloatEdt::OnChange, this, [this] {
        if (!m_convertendo) percentualDoValor();
    });
}

void TPercentualValor::Confirma() {
    if (!m_pendente) return;
    m_pendente = false;
    if (m_percentual->Valor() > 100) m_percentual->setValor(100);
    if (m_percentual->Valor() < 0) m_percentual->setValor(0);
    const Currency valor = (m_base() * (m_percentual->Valor() / 100.0)).roundedToCents();
    m_convertendo = true;
    m_valor->setValor(valor.toDouble());
    m_convertendo = false;
}

void TPercentualValor::percentualDoValor() {
    m_pendente = false;
    const Currency base = m_base();
    const Currency valor = Currency::fromDouble(m_valor->Valor()).roundedToCents();
    m_percentual->setValor(base > Currency() ? valor.toDouble() / base.toDouble() * 100.0 : 0);
}
