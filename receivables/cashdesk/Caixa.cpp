#include "Caixa.h"
#include "platform/db/StoredProc.h"

namespace recebiveis {

Currency DescontoDaForma(const RegraDesconto& r) {
    if (r.dinheiro) return r.descontoCarne;
    if (r.vencida) return r.descontoAtual;
    return r.vlFatura.percent(r.prcForma);
}

bool DescontoDigitadoAceito(bool vencida, Currency desconto, Currency juros) {
    return vencida && desconto >= Currency() && desconto.roundedToCents() <= juros.roundedToCents();
}

Currency TotalLinhas(const QList<LinhaPagamento>& linhas) {
    Currency t;
    for (const LinhaPagamento& l : linhas) t += l.valor;
    return t;
}

QString ValidaLinhaPagamento(const QList<LinhaPagamento>& linhas, const LinhaPagamento& nova,
                             bool cartao, Currency totalReceber) {
    if (nova.idFormaPagamento <= 0) return QStringLiteral("Não Identificado a Forma de Pagamento!");
    if (cartao && nova.autorizacao.trimmed().isEmpty())
        return QStringLiteral("Informe o código de autorização impresso pela maquineta!");
    if (cartao && nova.nsu.trimmed().isEmpty())
        return QStringLiteral("Informe o código NSU impresso pela maquineta!");
    if (nova.valor.roundedToCents() <= Currency())
        return QStringLiteral("Informe Quanto foi Recebido pela forma de Pagamento!");
    if ((TotalLinhas(linhas) + nova.valor).roundedToCents() > totalReceber.roundedToCents())
        return QStringLiteral("O valor irá ultrapassar o total a receber!");
    for (const LinhaPagamento& l : linhas)
        if (l.idFormaPagamento == nova.idFormaPagamento)
            return QStringLiteral("Já existe está forma de Pagamento Informada!");
    return {};
}

void GravaBaixaCaixa(db::Connection& conn, const BaixaCaixa& b) {
    if (b.linhas.isEmpty()) throw RecusaBaixa(QStringLiteral("Informe a forma de pagamento."));
    if (TotalLinhas(b.linhas).roundedToCents() != b.parcela.vlPago.roundedToCents())
        throw RecusaBaixa(QStringLiteral("verifique o valor da baixa!"));
    db::TransactionGuard tx(conn);
    if (b.linhas.size() == 1) {
        const LinhaPagamento& l = b.linhas.first();
        BaixaParcelas(conn, b.baixa, {b.parcela}, l.idFormaPagamento, l.autorizacao, l.nsu);
    } else {
        QList<FormaRecebida> formas;
        for (const LinhaPagamento& l : b.linhas)
            formas << FormaRecebida{l.idFormaPagamento, l.valor, l.autorizacao, l.nsu};
        BaixaParcelasVariasFormas(conn, b.baixa, {b.parcela}, formas);
    }
    if (b.idDuplicata > 0 && b.alteraVendedor) {
        db::StoredProc sp(&conn, QStringLiteral("SPUfinDuplicata_Vendedor"));
        sp.ParamByName(QStringLiteral("@idDuplicata")).Value = b.idDuplicata;
        sp.ParamByName(QStringLiteral("@idVendedor")).Value = b.idVendedor;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = b.baixa.idUsuario;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = b.baixa.nmLogin.left(20);
        sp.ExecProc();
        if (!sp.Sucesso())
            throw RecusaBaixa(QStringLiteral("O vendedor da duplicata não foi alterado."));
    }
    tx.Commit();
}

QString ValidaBaixaRetroativa(Currency aReceber, Currency pago) {
    if (aReceber.roundedToCents() > pago.roundedToCents())
        return QStringLiteral("verifique o valor da baixa!");
    if (pago.roundedToCents() > aReceber.roundedToCents())
        return QStringLiteral("O valor pago não pode ser maior que o valor a receber!");
    return {};
}

} // namespace recebiveis
