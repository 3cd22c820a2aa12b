#include "database/Procedures.h"
#include "Balanco.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idBalanco = u"@idBalanco"_s;
const QString cdBalanco = u"@cdBalanco"_s;
const QString qtPessoasRateio = u"@qtPessoasRateio"_s;
const QString prcMulta = u"@prcMulta"_s;
const QString idResponsavel = u"@idResponsavel"_s;
const QString idLoja = u"@idLoja"_s;
const QString flPendente = u"@flPendente"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString dsObservacaoFinalizado = u"@dsObservacaoFinalizado"_s;
const QString idProdutoLoja = u"@idProdutoLoja"_s;
const QString qtIdentificado = u"@qtIdentificado"_s;
const QString qtContagem = u"@qtContagem"_s;
const QString vlCusto = u"@vlCusto"_s;
const QString vlVenda = u"@vlVenda"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString flResponsavel = u"@flResponsavel"_s;
const QString qtAtual = u"@qtAtual"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString qtVariacao = u"@qtVariacao"_s;
const QString qtEstoqueContagem = u"@qtEstoqueContagem"_s;

QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}

const QString sqlBalancoPendente = u"SELECT flPendente FROM estBalanco WHERE idBalanco = :id"_s;

// Whether the count exists and is still pending, its row locked for the rest of the procedure.
bool pendente(db::ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(sqlBalancoPendente + c.dialect().forUpdate(), {{u"id"_s, id}});
    return r.rowCount() == 1 && r.cell(0, 0).toInt() == 1;
}

const QString sqlOutroPendenteDaLoja =
        u"SELECT MIN(cdBalanco) FROM estBalanco WHERE idLoja = :l AND flPendente = 1"_s;

// A shop counts once at a time: the scans of two pending counts would each
// set its stock. The unique index holds the rule against two clients at the
// same moment; this names the open count for the user.
void recusaSegundoPendente(db::ProcContext& c, const QVariant& loja) {
    const QVariant aberto = c.scalar(sqlOutroPendenteDaLoja, {{u"l"_s, loja}});
    if (!aberto.isNull())
        throw db::DbError(db::ErrorKind::Constraint, MensagemBalancoPendente(aberto.toLongLong()));
}

const QString sqlEstoqueDaLinha = u"SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :pl"_s;

// The stock a line is compared with: sent by the workstation as it read it
// at the scan, else the stock now.
QVariant estoqueDaContagem(db::ProcContext& c, const QVariant& produtoLoja) {
    if (!c.isNull(qtEstoqueContagem)) return c.inInt(qtEstoqueContagem);
    return c.scalar(sqlEstoqueDaLinha, {{u"pl"_s, produtoLoja}});
}

} // namespace

QString MensagemBalancoPendente(qint64 cdBalanco) {
    return u"A loja já tem o balanço %1 pendente. Continue a contagem nele (Alterar) ou finalize-o antes de começar outro."_s
            .arg(cdBalanco);
}

// The operations that let a user finish a count and correct a line's system
// quantity during one; checked here, where the stock is written.
using estoque::OperacaoCorrigeEstoqueBalanco;
using estoque::OperacaoFinalizaBalanco;

namespace {

const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlInsereBalanco =
        u"INSERT INTO estBalanco (cdBalanco, qtPessoasRateio, prcMulta, dtInicio, "
        "idResponsavel, idLoja, flPendente, dsObservacao, dsObservacaoFinalizado) "
        "VALUES (:cd, :qp, :multa, "_s;

// A new count, pending, numbered from a sequence and started now.
void SPIestBalanco(ProcContext& c) {
    const QVariant loja = chave(c.in(idLoja));
    if (loja.isNull()) {
        c.setRetorno(-1);
        return;
    }
    recusaSegundoPendente(c, loja);
    const qint64 codigo =
            c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdBalanco"_s)).toLongLong();
    const qint64 id = c.exec(sqlInsereBalanco + c.dialect().now() +
                                     u", :resp, :loja, 1, :obs, :obsf) RETURNING idBalanco"_s,
                             {{u"cd"_s, codigo},
                              {u"qp"_s, chave(c.in(qtPessoasRateio))},
                              {u"multa"_s, c.in(prcMulta)},
                              {u"resp"_s, chave(c.in(idResponsavel))},
                              {u"loja"_s, loja},
                              {u"obs"_s, texto(c.in(dsObservacao), 500)},
                              {u"obsf"_s, texto(c.in(dsObservacaoFinalizado), 500)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idBalanco, id);
    c.out(cdBalanco, codigo);
    c.setRetorno(id);
}

const QString sqlAlteraBalanco =
        u"UPDATE estBalanco SET qtPessoasRateio = :qp, prcMulta = :multa, dsObservacao = :obs, "
        "dsObservacaoFinalizado = :obsf WHERE idBalanco = :id"_s;

// The fine and the observations. A count is finished only by
// prFinalzaBalanco and never reopened: @flPendente is not taken.
void SPUestBalanco(ProcContext& c) {
    const qint64 n =
            c.exec(sqlAlteraBalanco, {{u"qp"_s, chave(c.in(qtPessoasRateio))},
                                      {u"multa"_s, c.in(prcMulta)},
                                      {u"obs"_s, texto(c.in(dsObservacao), 500)},
                                      {u"obsf"_s, texto(c.in(dsObservacaoFinalizado), 500)},
                                      {u"id"_s, c.in(idBalanco)}})
                    .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idBalanco) : QVariant(-1));
}

const QString sqlExcluiDoBalanco = u"DELETE FROM %1 WHERE idBalanco = :id"_s;

// Only a pending count is deleted, with its lines and staff.
void SPDestBalanco(ProcContext& c) {
    if (!pendente(c, c.in(idBalanco))) {
        c.setRetorno(-1);
        return;
    }
    for (const char* t : {"estBalancoProduto", "estBalancoPessoa", "estBalanco"})
        c.exec(sqlExcluiDoBalanco.arg(QLatin1String(t)), {{u"id"_s, c.in(idBalanco)}});
    c.setRetorno(c.in(idBalanco));
}

const QString sqlInsereBalancoProduto =
        u"INSERT INTO estBalancoProduto (idBalanco, idProdutoLoja, qtIdentificado, qtContagem, "
        "vlCusto, vlVenda, qtEstoqueContagem) VALUES (:b, :pl, :qi, :qc, :c, :v, :qe)"_s;

// A line of a count; a line already counted (@qtContagem > 0) keeps the
// stock it was compared with (@qtEstoqueContagem, else the stock now).
void SPIestBalancoProduto(ProcContext& c) {
    if (!pendente(c, c.in(idBalanco))) {
        c.setRetorno(-1);
        return;
    }
    const qint64 contados = c.inInt(qtContagem);
    if (contados < 0) throw db::DbError(db::ErrorKind::Constraint, u"Contagem negativa."_s);
    c.exec(sqlInsereBalancoProduto,
           {{u"b"_s, c.in(idBalanco)},
            {u"pl"_s, c.in(idProdutoLoja)},
            {u"qi"_s, c.inInt(qtIdentificado)},
            {u"qc"_s, contados},
            {u"qe"_s, contados > 0 ? estoqueDaContagem(c, c.in(idProdutoLoja)) : QVariant()},
            {u"c"_s, c.in(vlCusto)},
            {u"v"_s, c.in(vlVenda)}});
    c.setRetorno(1);
}

const QString sqlAlteraBalancoProduto = u"UPDATE estBalancoProduto SET qtContagem = "_s;

// What one workstation counted on a line since it read it: @qtVariacao
// is added to what the line holds (never below 0), so two people counting
// the same shop add up instead of one save writing over the other. The
// line then keeps the stock of this scan (@qtEstoqueContagem, else the
// stock now) to be compared with. Without @qtVariacao, @qtContagem sets
// the line.
void SPUestBalancoProduto(ProcContext& c) {
    if (!pendente(c, c.in(idBalanco))) {
        c.setRetorno(-1);
        return;
    }
    const bool variacao = !c.isNull(qtVariacao);
    const qint64 valor = variacao ? c.inInt(qtVariacao) : c.inInt(qtContagem);
    if (!variacao && valor < 0)
        throw db::DbError(db::ErrorKind::Constraint, u"Contagem negativa."_s);
    const QString novo =
            variacao ? u"CASE WHEN qtContagem + :qc < 0 THEN 0 ELSE qtContagem + :qc END"_s
                     : u":qc"_s;
    const QVariant estoque = c.isNull(qtEstoqueContagem) && variacao && valor <= 0
                                     ? QVariant()
                                     : estoqueDaContagem(c, c.in(idProdutoLoja));
    const qint64 n = c.exec(sqlAlteraBalancoProduto + novo +
                                    u", qtEstoqueContagem = COALESCE(:qe, qtEstoqueContagem) "
                                    "WHERE idBalanco = :b AND idProdutoLoja = :pl"_s,
                            {{u"qc"_s, valor},
                             {u"qe"_s, estoque},
                             {u"b"_s, c.in(idBalanco)},
                             {u"pl"_s, c.in(idProdutoLoja)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlInsereBalancoPessoa =
        u"INSERT INTO estBalancoPessoa (idBalanco, idPessoa, flResponsavel) "
        "VALUES (:b, :p, :r)"_s;

void SPIestBalancoPessoa(ProcContext& c) {
    c.exec(sqlInsereBalancoPessoa, {{u"b"_s, c.in(idBalanco)},
                                    {u"p"_s, c.in(idPessoa)},
                                    {u"r"_s, c.in(flResponsavel).toBool() ? 1 : 0}});
    c.setRetorno(1);
}

const QString sqlExcluiBalancoPessoa = u"DELETE FROM estBalancoPessoa WHERE idBalanco = :b"_s;

void SPDestBalancoPessoa(ProcContext& c) {
    c.setRetorno(c.exec(sqlExcluiBalancoPessoa, {{u"b"_s, c.in(idBalanco)}}).rowsAffected);
}

const QString sqlProdutoELojaDaLinha =
        u"SELECT idProduto, idLoja FROM estProdutoLoja WHERE idProdutoLoja = :id"_s;
const QString sqlCodigoDoBalanco = u"SELECT cdBalanco FROM estBalanco WHERE idBalanco = :b"_s;

// Corrects the system quantity of a stock row during a count: an
// adjustment movement sets the stock (so it can be undone exactly), for a
// user who holds the operation, checked here where the stock is written.
void SPUestProdutoLoja_qtAtual(ProcContext& c) {
    const QVariant usuario = chave(c.in(idUsuario));
    if (usuario.isNull() ||
        !UsuarioPossuiOperacao(c, usuario.toLongLong(), OperacaoCorrigeEstoqueBalanco))
        throw db::DbError(db::ErrorKind::Other,
                          u"Usuário sem permissão para alterar o estoque do balanço."_s);
    if (c.inInt(qtAtual) < 0) throw db::DbError(db::ErrorKind::Other, u"Quantidade negativa."_s);
    const db::ResultSet r = c.exec(sqlProdutoELojaDaLinha, {{u"id"_s, c.in(idProdutoLoja)}});
    if (r.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    const QVariant balanco = chave(c.in(idBalanco));
    const QString descricao =
            balanco.isNull()
                    ? u"CORREÇÃO DE ESTOQUE"_s
                    : u"CORREÇÃO DE ESTOQUE - BALANÇO %1"_s.arg(
                              c.scalar(sqlCodigoDoBalanco, {{u"b"_s, balanco}}).toString());
    estoque::ajustaEstoque(c, r.cell(0, 1), usuario, descricao, {{r.cell(0, 0), c.inInt(qtAtual)}});
    c.setRetorno(c.in(idProdutoLoja));
}

const QString sqlAlteraIdentificado =
        u"UPDATE estBalancoProduto SET qtIdentificado = :qi, qtEstoqueContagem = CASE WHEN "
        "qtEstoqueContagem IS NULL THEN NULL ELSE :qi END WHERE idBalanco = :b AND "
        "idProdutoLoja = :pl"_s;

void SPUestBalancoProduto_qtIndentificado(ProcContext& c) {
    if (!pendente(c, c.in(idBalanco))) {
        c.setRetorno(-1);
        return;
    }
    // A line already scanned is compared with the corrected stock from now on.
    const qint64 n = c.exec(sqlAlteraIdentificado, {{u"qi"_s, c.inInt(qtIdentificado)},
                                                    {u"b"_s, c.in(idBalanco)},
                                                    {u"pl"_s, c.in(idProdutoLoja)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlLeBalanco = u"SELECT idLoja, cdBalanco, idResponsavel "
                             "FROM estBalanco WHERE idBalanco = :b"_s;
const QString sqlContagens =
        u"SELECT PL.idProduto, BP.qtContagem, BP.qtEstoqueContagem "
        "FROM estBalancoProduto BP JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja "
        "WHERE BP.idBalanco = :b ORDER BY PL.idProduto"_s;
const QString sqlFinalizaBalanco = u"UPDATE estBalanco SET flPendente = 0, dtFim = "_s;

// Finishes a pending count: each line's stock becomes what it holds now
// plus the difference between what was counted and the stock when it was
// scanned, so what was sold or received meanwhile (before or after the
// scan) stays; a line never scanned was not found and goes to what was
// counted. One adjustment movement kept with the count carries it all. A
// count finished already is an error, never a second adjustment; so is a
// user without the right. A line that would end below zero (more sold
// since its scan than was counted) cannot be right: the count is refused,
// naming every such product, to be scanned again.
void prFinalzaBalanco(ProcContext& c) {
    const QVariant id = c.in(idBalanco);
    const QVariant quem = chave(c.in(idUsuario));
    if (quem.isNull() || !UsuarioPossuiOperacao(c, quem.toLongLong(), OperacaoFinalizaBalanco))
        throw db::DbError(db::ErrorKind::Other,
                          u"Usuário sem permissão para finalizar o balanço."_s);
    if (!pendente(c, id))
        throw db::DbError(db::ErrorKind::Constraint, u"O balanço não está pendente."_s);
    const db::ResultSet cab = c.exec(sqlLeBalanco, {{u"b"_s, id}});
    const db::ResultSet linhas = c.exec(sqlContagens, {{u"b"_s, id}});
    QList<std::pair<QVariant, QVariant>> travar;
    for (int i = 0; i < linhas.rowCount(); ++i) travar.append({linhas.cell(i, 0), cab.cell(0, 0)});
    estoque::travaEmOrdem(c, travar);
    QList<std::pair<QVariant, qint64>> novos;
    QStringList negativos;
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const qint64 atual = estoque::quantidadeTravada(c, linhas.cell(i, 0), cab.cell(0, 0));
        const qint64 contado = linhas.cell(i, 1).toLongLong();
        const qint64 base = linhas.cell(i, 2).isNull() ? atual : linhas.cell(i, 2).toLongLong();
        novos.append({linhas.cell(i, 0), atual + contado - base});
        if (novos.last().second < 0)
            negativos << u"%1 (contado %2, estoque %3 na contagem e %4 agora: ficaria %5)"_s.arg(
                    estoque::descreveEstoque(c, linhas.cell(i, 0), cab.cell(0, 0)),
                    QString::number(contado), QString::number(base), QString::number(atual),
                    QString::number(novos.last().second));
    }
    if (!negativos.isEmpty())
        throw db::DbError(
                db::ErrorKind::Constraint,
                u"O balanço %1 não pode ser finalizado: o estoque ficaria negativo em %2. "
                "Conte esses produtos novamente (Zerar Contagem e escanear) antes de "
                "finalizar."_s.arg(cab.cell(0, 1).toString(), negativos.join(u"; "_s)));
    const QVariant movimento = estoque::ajustaEstoque(
            c, cab.cell(0, 0), quem, u"BALANÇO %1"_s.arg(cab.cell(0, 1).toString()), novos);
    c.exec(sqlFinalizaBalanco + c.dialect().now() + u", idMovimento = :m WHERE idBalanco = :b"_s,
           {{u"m"_s, movimento}, {u"b"_s, id}});
    c.setRetorno(id);
}

} // namespace

void registerEstBalanco() {
    db::ProcRegistry::add(u"SPIestBalanco"_s,
                          {idBalanco, cdBalanco, qtPessoasRateio, prcMulta, idResponsavel, idLoja,
                           flPendente, dsObservacao, dsObservacaoFinalizado},
                          SPIestBalanco);
    db::ProcRegistry::add(u"SPUestBalanco"_s,
                          {idBalanco, qtPessoasRateio, prcMulta, flPendente, dsObservacao,
                           dsObservacaoFinalizado},
                          SPUestBalanco);
    db::ProcRegistry::add(u"SPDestBalanco"_s, {idBalanco}, SPDestBalanco);
    db::ProcRegistry::add(u"SPIestBalancoProduto"_s,
                          {idBalanco, idProdutoLoja, qtIdentificado, qtContagem, vlCusto, vlVenda,
                           qtEstoqueContagem},
                          SPIestBalancoProduto);
    db::ProcRegistry::add(u"SPUestBalancoProduto"_s,
                          {idBalanco, idProdutoLoja, qtContagem, qtVariacao, qtEstoqueContagem},
                          SPUestBalancoProduto);
    db::ProcRegistry::add(u"SPIestBalancoPessoa"_s, {idBalanco, idPessoa, flResponsavel},
                          SPIestBalancoPessoa);
    db::ProcRegistry::add(u"SPDestBalancoPessoa"_s, {idBalanco}, SPDestBalancoPessoa);
    db::ProcRegistry::add(u"SPUestProdutoLoja_qtAtual"_s,
                          {idProdutoLoja, qtAtual, idUsuario, idBalanco},
                          SPUestProdutoLoja_qtAtual);
    db::ProcRegistry::add(u"SPUestBalancoProduto_qtIndentificado"_s,
                          {idBalanco, idProdutoLoja, qtIdentificado},
                          SPUestBalancoProduto_qtIndentificado);
    db::ProcRegistry::add(u"prFinalzaBalanco"_s, {idBalanco, idUsuario}, prFinalzaBalanco);
}

} // namespace database
