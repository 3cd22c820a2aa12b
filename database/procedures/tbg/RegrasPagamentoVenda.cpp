#include "RegrasPagamentoVenda.h"

#include <QString>

namespace database::venda {

Currency TotalLinhaPagamento(qint64 qtParcela, Currency vlParcela) {
    return (vlParcela * static_cast<int64_t>(qtParcela)).roundedToCents();
}

RecusaPagamento VerificaPagamento(const PagamentoVenda& p) {
    if (p.credito && p.creditoDisponivel < p.valor) return RecusaPagamento::Credito;
    const bool parcelado = p.tipoVenda != AVista;
    if (parcelado && p.qtParcela <= 0) return RecusaPagamento::SemParcelas;
    if (p.qtParcela > MaximoParcelas) return RecusaPagamento::LimiteParcelas;
    if (p.qtParcela <= 0) return RecusaPagamento::SemParcelas;
    if (p.valor <= Currency()) return RecusaPagamento::Valor;
    // Every instalment is worth at least a cent, or the line cannot be split into them.
    if (p.valor.roundedToCents() < Currency::fromRaw(100) * static_cast<int64_t>(p.qtParcela))
        return RecusaPagamento::CentavoPorParcela;
    // The whole line, whatever its kind: a card line is no exception.
    if (p.valor > p.restante) return RecusaPagamento::AcimaDoRestante;
    if (p.exigeNSU && p.autorizacao.trimmed().isEmpty()) return RecusaPagamento::Autorizacao;
    if (p.exigeNSU && p.nsu.trimmed().isEmpty()) return RecusaPagamento::NSU;
    if (p.tipoVenda == Cartao && !p.maquineta) return RecusaPagamento::Maquineta;
    return RecusaPagamento::Nenhuma;
}

} // namespace database::venda
