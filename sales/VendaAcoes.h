#pragma once
#include "VendaAtual.h"

#include <QtGlobal>

class QWidget;

// The sale form's menu actions on the sale shown: its histories, its
// correction request, its sheet and its warranty link. Each shows its own refusals.
namespace VendaAcoes {

// "H&istórico" -> "Venda": the sale's events.
void HistoricoVenda(const VendaAtual& venda, QWidget* pai = nullptr);
// "H&istórico" -> "Fatura": the audit of the invoice selected on the
// "Faturamento" tab (idFatura 0: none selected).
void HistoricoFatura(const VendaAtual& venda, int idFatura, QWidget* pai = nullptr);
// "Solicitação" -> "Correção de Venda": the sale's latest request, or a new one.
void CorrecaoVenda(const VendaAtual& venda, QWidget* pai = nullptr);
// "Opções" -> "Imprimir Ficha Venda": the sale sheet in preview.
void ImprimeFichaVenda(const VendaAtual& venda, QWidget* pai = nullptr);
// "Opções" -> "Link Garantia - Cliente": a delivery protocol of the sale and
// its notification, both or neither; the link to it copied and shown.
void GeraLinkGarantia(const VendaAtual& venda, QWidget* pai = nullptr);
// The warranty link of a delivery protocol: the chain's web application,
// "/Garantia/" and the protocol key in Base64.
QString LinkGarantia(const QString& enderecoBase, qint64 idProtocoloEntrega);

} // namespace VendaAcoes
