// The credit granted on a sale: given by a warranty request or taken back,
// with who did it in the sale's change history. The procedure checks the
// rights of the login it is called with and the limits itself, with the sale
// locked, so no caller gives more than the request's product line is worth
// over the credit's whole life.
#include "VendaCredito.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace database {

const QString sqlLimitesDaSolicitacao =
        u"SELECT S.idVenda, (SELECT VP.qtProduto * VP.vlVenda - COALESCE(VP.vlDesconto, 0) "
        "FROM tbgVendaProduto VP  JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
        " WHERE VP.idVenda = S.idVenda AND PL.idProduto = S.idProduto "
        "ORDER BY VP.idVendaProduto LIMIT 1), (SELECT SUM(VP.qtProduto * VP.vlVenda) - "
        "SUM(COALESCE(VP.vlDesconto, 0)) FROM tbgVendaProduto VP "
        "WHERE VP.idVenda = S.idVenda), (SELECT SUM(L.vlCredito) "
        "FROM tbgVendaFormaPagamento L WHERE L.idVendaCredito = S.idVenda) "
        "FROM comSolicitacaoGarantia S WHERE S.idSolicitacao = :s AND S.idVenda IS NOT NULL"_s;

LimitesCreditoVenda LimitesCreditoGarantia(db::Connection& conn, qint64 idSolicitacao) {
    const db::ResultSet r = conn.execute(sqlLimitesDaSolicitacao, {{u"s"_s, idSolicitacao}});
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0).toLongLong(), Currency::fromVariant(r.cell(0, 1)).roundedToCents(),
            Currency::fromVariant(r.cell(0, 2)).roundedToCents(),
            Currency::fromVariant(r.cell(0, 3)).roundedToCents()};
}

namespace {

using db::ProcContext;

const QString pIdSolicitacao = u"@idSolicitacao"_s;
const QString idVenda = u"@idVenda"_s;
const QString vlCredito = u"@vlCredito"_s;
const QString nmLogin = u"@nmLogin"_s;

[[noreturn]] void recusa(const QString& m) { throw db::Recusa(m); }

QString valor(Currency v) {
    return v.roundedToCents().toPlainString(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString sqlSolicitacoesDaVenda =
        u"SELECT idSolicitacao FROM comSolicitacaoGarantia WHERE idVenda = :v "
        "ORDER BY idSolicitacao"_s;

// The request a credit is given for: the one named, or the sale's only one.
qint64 solicitacaoDaVenda(db::ProcContext& c, qint64 venda) {
    const qint64 nomeada = c.isNull(pIdSolicitacao) ? 0 : c.in(pIdSolicitacao).toLongLong();
    const db::ResultSet r = c.exec(sqlSolicitacoesDaVenda, {{u"v"_s, venda}});
    for (int i = 0; i < r.rowCount(); ++i)
        if (nomeada == 0 ? r.rowCount() == 1 : r.cell(i, 0).toLongLong() == nomeada)
            return r.cell(i, 0).toLongLong();
    recusa(r.rowCount() == 0 ? u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s
                             : u"Informe a solicitação de garantia que dá o crédito à venda."_s);
}

const QString sqlCreditoDaVenda = u"SELECT vlCredito FROM tbgVenda WHERE idVenda = :id"_s;
const QString sqlUsuarioDoLogin = u"SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"_s;
const QString sqlAlteraCredito = u"UPDATE tbgVenda SET vlCredito = :v WHERE idVenda = :id"_s;
const QString sqlInsereVendaAlteracao =
        u"INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, nmLoginConectado, dtAlteracao) "
        "VALUES (:id, :d, :l, ivelo_now())"_s;

// @vlCredito Null takes the credit back (operation 100000270); a value
// gives it (100000269) to a sale without one, for the warranty request
// @idSolicitacao (the sale's only request when not sent). The credit
// given, plus what payment lines already spent of the sale's credit,
// stays within the request's product line and the sale's total.
// @Retorno 1; -1 when the sale does not exist; a refusal otherwise.
void SPUVenda_vlCredito(ProcContext& c) {
    const qint64 id = c.in(idVenda).toLongLong();
    const QVariant entrada = c.in(vlCredito);
    const db::ResultSet atual =
            c.exec(sqlCreditoDaVenda + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (atual.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    const QString login = c.inText(nmLogin).trimmed();
    const qint64 usuario = c.scalar(sqlUsuarioDoLogin, {{u"l"_s, login}}).toLongLong();
    const bool cancela = entrada.isNull();
    if (usuario <= 0 ||
        !UsuarioPossuiOperacao(c, usuario, cancela ? OpCancelarCreditoVenda : OpGerarCreditoVenda))
        recusa(u"Sem permissão para esta operação!"_s);
    QVariant novo;
    if (cancela) {
        if (atual.cell(0, 0).isNull())
            recusa(u"A venda Selecionada NÃO possui um Crédito Cadastrado!"_s);
    } else {
        // A credit is given once and then spent by payment lines; a
        // new value only after it was taken back.
        if (!atual.cell(0, 0).isNull())
            recusa(u"A venda Selecionada Já possui um Crédito Cadastrado!"_s);
        const Currency v = Currency::fromVariant(entrada).roundedToCents();
        if (v <= Currency()) recusa(u"O Valor é Obrigatório"_s);
        const LimitesCreditoVenda l = LimitesCreditoGarantia(c.conn, solicitacaoDaVenda(c, id));
        if (v > l.restanteProduto())
            recusa(l.vlGasto == Currency()
                           ? u" o Crédito Não pode ser Maior que o Valor Vendido do Produto"_s
                           : u" o Crédito Não pode ser Maior que o Valor Vendido do Produto: "
                             "%1 menos %2 já usados do crédito desta venda deixam %3."_s.arg(
                                     valor(l.vlProduto), valor(l.vlGasto),
                                     valor(l.restanteProduto())));
        if (v > l.restanteVenda())
            recusa(l.vlGasto == Currency()
                           ? u" o Crédito Não pode ser Maior que o Valor Total da Venda"_s
                           : u" o Crédito Não pode ser Maior que o Valor Total da Venda: %1 "
                             "menos %2 já usados do crédito desta venda deixam %3."_s.arg(
                                     valor(l.vlVenda), valor(l.vlGasto), valor(l.restanteVenda())));
        novo = v.toVariant();
    }
    c.exec(sqlAlteraCredito, {{u"v"_s, novo}, {u"id"_s, id}});
    auto texto = [](const QVariant& v) {
        return v.isNull() ? u"-"_s : Currency::fromVariant(v).roundedToCents().toPlainString(2);
    };
    c.exec(sqlInsereVendaAlteracao,
           {{u"id"_s, id},
            {u"d"_s, u"vlCredito: %1 -> %2"_s.arg(texto(atual.cell(0, 0)), texto(novo))},
            {u"l"_s, login.left(20)}});
    c.setRetorno(1);
}

} // namespace

void registerTbgVendaCredito() {
    db::ProcRegistry::add(u"SPUVenda_vlCredito"_s, {idVenda, nmLogin, vlCredito, pIdSolicitacao},
                          SPUVenda_vlCredito);
}

} // namespace database
