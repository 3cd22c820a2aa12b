#include "PainelPagamento.h"
#include "Caixa.h"
#include "QuadroCarne.h"
#include "ValoresTela.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>

namespace recebiveis {

void PainelPagamento::MontaFormaPagamento(QWidget* pai) {
    cmbFormaPagamento = new QComboBox(pai);
    cmbFormaPagamento->setObjectName(QStringLiteral("cmbFormaPagamento"));
}

void PainelPagamento::MontaEncargos(QWidget* pai) {
    fedtJuros = new TFloatEdt(pai);
    fedtJuros->setObjectName(QStringLiteral("fedtJuros"));
    fedtJuros->setReadOnly(true);
    fedtDesconto = new TFloatEdt(pai);
    fedtDesconto->setObjectName(QStringLiteral("fedtDesconto"));
}

int PainelPagamento::ListaFormasPagamento(db::Query& q, int idDinheiro) {
    Local->AbreConexao(q);
    cmbFormaPagamento->clear();
    FormasPagamento.clear();
    m_tipoVenda.clear();
    const bool procuraDinheiro = idDinheiro == 0;
    const bool comMaquina = q.FindField(QStringLiteral("cdMaquineta")).has_value();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("idFormaPagamento")).AsInteger();
        const QString ds = q.FieldByName(QStringLiteral("dsFormaPagamento")).AsString().trimmed();
        const QString maquina =
                comMaquina ? q.FieldByName(QStringLiteral("cdMaquineta")).AsString().trimmed()
                           : QString();
        cmbFormaPagamento->addItem(maquina.isEmpty() ? ds : ds + QStringLiteral(" - ") + maquina,
                                   id);
        // A method listed once per card machine keeps its first percentage.
        if (!FormasPagamento.contains(id))
            FormasPagamento.insert(
                    id, q.FieldByName(QStringLiteral("prcDesconto")).IsNull()
                                ? 0
                                : q.FieldByName(QStringLiteral("prcDesconto")).AsFloat());
        m_tipoVenda.insert(id, q.FieldByName(QStringLiteral("idTipoVenda")).AsInteger());
        if (procuraDinheiro && idDinheiro == 0 && ds == QLatin1String("DINHEIRO")) idDinheiro = id;
    }
    const int i = cmbFormaPagamento->findData(idDinheiro);
    cmbFormaPagamento->setCurrentIndex(i >= 0 ? i : 0);
    return idDinheiro;
}

int PainelPagamento::FormaEscolhida() const { return cmbFormaPagamento->currentData().toInt(); }

bool PainelPagamento::formaCartao() const { return m_tipoVenda.value(FormaEscolhida()) == 2; }

void PainelPagamento::MostraParcela(bool ha, Currency valor, Currency juros, Currency desconto) {
    qt = ha ? 1 : 0;
    vlTotal = valor;
    {
        const QSignalBlocker b1(fedtJuros), b2(fedtDesconto);
        fedtJuros->setValor(juros.toDouble());
        fedtDesconto->setValor(desconto.toDouble());
    }
    vlDesconto = desconto;
    fedtJuros->setStyleSheet(juros > Currency() ? QStringLiteral("color: red;") : QString());
    fedtDesconto->setEnabled(flFaturaVencida);
}

void PainelPagamento::AplicaDescontoDaForma(bool dinheiro, Currency vlFatura,
                                            Currency descontoCarne) {
    RegraDesconto r;
    r.dinheiro = dinheiro;
    r.prcForma = FormasPagamento.value(FormaEscolhida());
    r.vencida = flFaturaVencida;
    r.vlFatura = vlFatura;
    r.descontoCarne = descontoCarne;
    r.descontoAtual = ValorDe(fedtDesconto);
    vlDesconto = DescontoDaForma(r);
    const QSignalBlocker b(fedtDesconto);
    fedtDesconto->setValor(vlDesconto.toDouble());
}

void PainelPagamento::ConfereDesconto() {
    if (!flFaturaVencida) return;
    ConfereDescontoDigitado(fedtDesconto, fedtJuros);
    vlDesconto = ValorDe(fedtDesconto);
}

Currency PainelPagamento::ValorAReceber() const {
    return vlTotal + ValorDe(fedtJuros) - ValorDe(fedtDesconto);
}

} // namespace recebiveis
