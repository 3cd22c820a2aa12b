#include "database/Procedures.h"
#include "Balanco.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

const QString idBalanco = QStringLiteral("@idBalanco");
const QString cdBalanco = QStringLiteral("@cdBalanco");
const QString qtPessoasRateio = QStringLiteral("@qtPessoasRateio");
const QString prcMulta = QStringLiteral("@prcMulta");
const QString idResponsavel = QStringLiteral("@idResponsavel");
const QString idLoja = QStringLiteral("@idLoja");
const QString flPendente = QStringLiteral("@flPendente");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString dsObservacaoFinalizado = QStringLiteral("@dsObservacaoFinalizado");
const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString qtIdentificado = QStringLiteral("@qtIdentificado");
const QString qtContagem = QStringLiteral("@qtContagem");
const QString vlCusto = QStringLiteral("@vlCusto");
const QString vlVenda = QStringLiteral("@vlVenda");
const QString idPessoa = QStringLiteral("@idPessoa");
const QString flResponsavel = QStringLiteral("@flResponsavel");
const QString qtAtual = QStringLiteral("@qtAtual");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString qtVariacao = QStringLiteral("@qtVariacao");
const QString qtEstoqueContagem = QStringLiteral("@qtEstoqueContagem");

QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}

// Whether the count exists and is still pending, its row locked for the rest of the procedure.
bool pendente(db::ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT flPendente FROM estBalanco WHERE idBalanco = :id") + c.dialect().forUpdate(),
                                   {{QStringLiteral("id"), id}});
    return r.rowCount() == 1 && r.cell(0, 0).toInt() == 1;
}

// A shop counts once at a time: the scans of two pending counts would each
// set its stock. The unique index holds the rule against two clients at the
// same moment; this names the open count for the user.
void recusaSegundoPendente(db::ProcContext& c, const QVariant& loja) {
    const QVariant aberto = c.scalar(QStringLiteral("SELECT MIN(cdBalanco) FROM estBalanco WHERE idLoja = :l AND flPendente = 1"),
                                     {{QStringLiteral("l"), loja}});
    if (!aberto.isNull())
        throw db::DbError(db::ErrorKind::Constraint, MensagemBalancoPendente(aberto.toLongLong()));
}

// The stock a line is compared with: sent by the workstation as it read it
// at the scan, else the stock now.
QVariant estoqueDaContagem(db::ProcContext& c, const QVariant& produtoLoja) {
    if (!c.isNull(qtEstoqueContagem)) return c.inInt(qtEstoqueContagem);
    return c.scalar(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :pl"), {{QStringLiteral("pl"), produtoLoja}});
}

} // namespace

QString MensagemBalancoPendente(qint64 cdBalanco) {
    return QStringLiteral("A loja já tem o balanço %1 pendente. Continue a contagem nele (Alterar) ou finalize-o antes de começar outro.")
        .arg(cdBalanco);
}

// The operations that let a user finish a count and correct a line's system
// quantity during one; checked here, where the stock is written.
using estoque::OperacaoCorrigeEstoqueBalanco;
using estoque::OperacaoFinalizaBalanco;

void registerEstBalanco() {
    using db::ProcContext;

    // A new count, pending, numbered from a sequence and started now.
    db::ProcRegistry::add(QStringLiteral("SPIestBalanco"),
                          {idBalanco, cdBalanco, qtPessoasRateio, prcMulta, idResponsavel, idLoja, flPendente, dsObservacao,
                           dsObservacaoFinalizado},
                          [](ProcContext& c) {
                              const QVariant loja = chave(c.in(idLoja));
                              if (loja.isNull()) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              recusaSegundoPendente(c, loja);
                              const qint64 codigo =
                                  c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdBalanco"))).toLongLong();
                              const qint64 id =
                                  c.exec(QStringLiteral("INSERT INTO estBalanco (cdBalanco, qtPessoasRateio, prcMulta, dtInicio, "
                                                        "idResponsavel, idLoja, flPendente, dsObservacao, dsObservacaoFinalizado) "
                                                        "VALUES (:cd, :qp, :multa, ") +
                                             c.dialect().now() + QStringLiteral(", :resp, :loja, 1, :obs, :obsf) RETURNING idBalanco"),
                                         {{QStringLiteral("cd"), codigo},
                                          {QStringLiteral("qp"), chave(c.in(qtPessoasRateio))},
                                          {QStringLiteral("multa"), c.in(prcMulta)},
                                          {QStringLiteral("resp"), chave(c.in(idResponsavel))},
                                          {QStringLiteral("loja"), loja},
                                          {QStringLiteral("obs"), texto(c.in(dsObservacao), 500)},
                                          {QStringLiteral("obsf"), texto(c.in(dsObservacaoFinalizado), 500)}})
                                      .cell(0, 0)
                                      .toLongLong();
                              c.out(idBalanco, id);
                              c.out(cdBalanco, codigo);
                              c.setRetorno(id);
                          });

    // The fine and the observations. A count is finished only by
    // prFinalzaBalanco and never reopened: @flPendente is not taken.
    db::ProcRegistry::add(QStringLiteral("SPUestBalanco"),
                          {idBalanco, qtPessoasRateio, prcMulta, flPendente, dsObservacao, dsObservacaoFinalizado},
                          [](ProcContext& c) {
                              const qint64 n = c.exec(QStringLiteral("UPDATE estBalanco SET qtPessoasRateio = :qp, prcMulta = :multa, "
                                                                     "dsObservacao = :obs, dsObservacaoFinalizado = :obsf "
                                                                     "WHERE idBalanco = :id"),
                                                      {{QStringLiteral("qp"), chave(c.in(qtPessoasRateio))},
                                                       {QStringLiteral("multa"), c.in(prcMulta)},
                                                       {QStringLiteral("obs"), texto(c.in(dsObservacao), 500)},
                                                       {QStringLiteral("obsf"), texto(c.in(dsObservacaoFinalizado), 500)},
                                                       {QStringLiteral("id"), c.in(idBalanco)}})
                                                   .rowsAffected;
                              c.setRetorno(n == 1 ? c.in(idBalanco) : QVariant(-1));
                          });

    // Only a pending count is deleted, with its lines and staff.
    db::ProcRegistry::add(QStringLiteral("SPDestBalanco"), {idBalanco}, [](ProcContext& c) {
        if (!pendente(c, c.in(idBalanco))) {
            c.setRetorno(-1);
            return;
        }
        for (const char* t : {"estBalancoProduto", "estBalancoPessoa", "estBalanco"})
            c.exec(QStringLiteral("DELETE FROM %1 WHERE idBalanco = :id").arg(QLatin1String(t)), {{QStringLiteral("id"), c.in(idBalanco)}});
        c.setRetorno(c.in(idBalanco));
    });

    // A line of a count; a line already counted (@qtContagem > 0) keeps the
    // stock it was compared with (@qtEstoqueContagem, else the stock now).
    db::ProcRegistry::add(QStringLiteral("SPIestBalancoProduto"),
                          {idBalanco, idProdutoLoja, qtIdentificado, qtContagem, vlCusto, vlVenda, qtEstoqueContagem},
                          [](ProcContext& c) {
                              if (!pendente(c, c.in(idBalanco))) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              const qint64 contados = c.inInt(qtContagem);
                              if (contados < 0) throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("Contagem negativa."));
                              c.exec(QStringLiteral("INSERT INTO estBalancoProduto (idBalanco, idProdutoLoja, qtIdentificado, "
                                                    "qtContagem, vlCusto, vlVenda, qtEstoqueContagem) VALUES (:b, :pl, :qi, :qc, :c, :v, :qe)"),
                                     {{QStringLiteral("b"), c.in(idBalanco)},
                                      {QStringLiteral("pl"), c.in(idProdutoLoja)},
                                      {QStringLiteral("qi"), c.inInt(qtIdentificado)},
                                      {QStringLiteral("qc"), contados},
                                      {QStringLiteral("qe"), contados > 0 ? estoqueDaContagem(c, c.in(idProdutoLoja)) : QVariant()},
                                      {QStringLiteral("c"), c.in(vlCusto)},
                                      {QStringLiteral("v"), c.in(vlVenda)}});
                              c.setRetorno(1);
                          });

    // What one workstation counted on a line since it read it: @qtVariacao
    // is added to what the line holds (never below 0), so two people counting
    // the same shop add up instead of one save writing over the other. The
    // line then keeps the stock of this scan (@qtEstoqueContagem, else the
    // stock now) to be compared with. Without @qtVariacao, @qtContagem sets
    // the line.
    db::ProcRegistry::add(QStringLiteral("SPUestBalancoProduto"), {idBalanco, idProdutoLoja, qtContagem, qtVariacao, qtEstoqueContagem},
                          [](ProcContext& c) {
        if (!pendente(c, c.in(idBalanco))) {
            c.setRetorno(-1);
            return;
        }
        const bool variacao = !c.isNull(qtVariacao);
        const qint64 valor = variacao ? c.inInt(qtVariacao) : c.inInt(qtContagem);
        if (!variacao && valor < 0) throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("Contagem negativa."));
        const QString novo = variacao ? QStringLiteral("CASE WHEN qtContagem + :qc < 0 THEN 0 ELSE qtContagem + :qc END")
                                      : QStringLiteral(":qc");
        const QVariant estoque = c.isNull(qtEstoqueContagem) && variacao && valor <= 0 ? QVariant() : estoqueDaContagem(c, c.in(idProdutoLoja));
        const qint64 n = c.exec(QStringLiteral("UPDATE estBalancoProduto SET qtContagem = ") + novo +
                                    QStringLiteral(", qtEstoqueContagem = COALESCE(:qe, qtEstoqueContagem) "
                                                   "WHERE idBalanco = :b AND idProdutoLoja = :pl"),
                                {{QStringLiteral("qc"), valor},
                                 {QStringLiteral("qe"), estoque},
                                 {QStringLiteral("b"), c.in(idBalanco)},
                                 {QStringLiteral("pl"), c.in(idProdutoLoja)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : -1);
    });

    db::ProcRegistry::add(QStringLiteral("SPIestBalancoPessoa"), {idBalanco, idPessoa, flResponsavel}, [](ProcContext& c) {
        c.exec(QStringLiteral("INSERT INTO estBalancoPessoa (idBalanco, idPessoa, flResponsavel) VALUES (:b, :p, :r)"),
               {{QStringLiteral("b"), c.in(idBalanco)},
                {QStringLiteral("p"), c.in(idPessoa)},
                {QStringLiteral("r"), c.in(flResponsavel).toBool() ? 1 : 0}});
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPDestBalancoPessoa"), {idBalanco}, [](ProcContext& c) {
        c.setRetorno(c.exec(QStringLiteral("DELETE FROM estBalancoPessoa WHERE idBalanco = :b"), {{QStringLiteral("b"), c.in(idBalanco)}})
                         .rowsAffected);
    });

    // Corrects the system quantity of a stock row during a count: an
    // adjustment movement sets the stock (so it can be undone exactly), for a
    // user who holds the operation, checked here where the stock is written.
    db::ProcRegistry::add(QStringLiteral("SPUestProdutoLoja_qtAtual"), {idProdutoLoja, qtAtual, idUsuario, idBalanco},
                          [](ProcContext& c) {
                              const QVariant usuario = chave(c.in(idUsuario));
                              if (usuario.isNull() || !UsuarioPossuiOperacao(c, usuario.toLongLong(), OperacaoCorrigeEstoqueBalanco))
                                  throw db::DbError(db::ErrorKind::Other,
                                                    QStringLiteral("Usuário sem permissão para alterar o estoque do balanço."));
                              if (c.inInt(qtAtual) < 0) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Quantidade negativa."));
                              const db::ResultSet r = c.exec(QStringLiteral("SELECT idProduto, idLoja FROM estProdutoLoja "
                                                                            "WHERE idProdutoLoja = :id"),
                                                             {{QStringLiteral("id"), c.in(idProdutoLoja)}});
                              if (r.rowCount() == 0) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              const QVariant balanco = chave(c.in(idBalanco));
                              const QString descricao =
                                  balanco.isNull()
                                      ? QStringLiteral("CORREÇÃO DE ESTOQUE")
                                      : QStringLiteral("CORREÇÃO DE ESTOQUE - BALANÇO %1")
                                            .arg(c.scalar(QStringLiteral("SELECT cdBalanco FROM estBalanco WHERE idBalanco = :b"),
                                                          {{QStringLiteral("b"), balanco}})
                                                     .toString());
                              estoque::ajustaEstoque(c, r.cell(0, 1), usuario, descricao, {{r.cell(0, 0), c.inInt(qtAtual)}});
                              c.setRetorno(c.in(idProdutoLoja));
                          });

    db::ProcRegistry::add(QStringLiteral("SPUestBalancoProduto_qtIndentificado"), {idBalanco, idProdutoLoja, qtIdentificado},
                          [](ProcContext& c) {
                              if (!pendente(c, c.in(idBalanco))) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              // A line already scanned is compared with the corrected stock from now on.
                              const qint64 n = c.exec(QStringLiteral("UPDATE estBalancoProduto SET qtIdentificado = :qi, "
                                                                     "qtEstoqueContagem = CASE WHEN qtEstoqueContagem IS NULL "
                                                                     "THEN NULL ELSE :qi END "
                                                                     "WHERE idBalanco = :b AND idProdutoLoja = :pl"),
                                                      {{QStringLiteral("qi"), c.inInt(qtIdentificado)},
                                                       {QStringLiteral("b"), c.in(idBalanco)},
                                                       {QStringLiteral("pl"), c.in(idProdutoLoja)}})
                                                   .rowsAffected;
                              c.setRetorno(n == 1 ? 1 : -1);
                          });

    // Finishes a pending count: each line's stock becomes what it holds now
    // plus the difference between what was counted and the stock when it was
    // scanned, so what was sold or received meanwhile (before or after the
    // scan) stays; a line never scanned was not found and goes to what was
    // counted. One adjustment movement kept with the count carries it all. A
    // count finished already is an error, never a second adjustment; so is a
    // user without the right. A line that would end below zero (more sold
    // since its scan than was counted) cannot be right: the count is refused,
    // naming every such product, to be scanned again.
    db::ProcRegistry::add(QStringLiteral("prFinalzaBalanco"), {idBalanco, idUsuario}, [](ProcContext& c) {
        const QVariant id = c.in(idBalanco);
        const QVariant quem = chave(c.in(idUsuario));
        if (quem.isNull() || !UsuarioPossuiOperacao(c, quem.toLongLong(), OperacaoFinalizaBalanco))
            throw db::DbError(db::ErrorKind::Other, QStringLiteral("Usuário sem permissão para finalizar o balanço."));
        if (!pendente(c, id))
            throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("O balanço não está pendente."));
        const db::ResultSet cab = c.exec(QStringLiteral("SELECT idLoja, cdBalanco, idResponsavel FROM estBalanco WHERE idBalanco = :b"),
                                         {{QStringLiteral("b"), id}});
        const db::ResultSet linhas = c.exec(
            QStringLiteral("SELECT PL.idProduto, BP.qtContagem, BP.qtEstoqueContagem FROM estBalancoProduto BP "
                           "JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja "
                           "WHERE BP.idBalanco = :b ORDER BY PL.idProduto"),
            {{QStringLiteral("b"), id}});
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
                negativos << QStringLiteral("%1 (contado %2, estoque %3 na contagem e %4 agora: ficaria %5)")
                                 .arg(estoque::descreveEstoque(c, linhas.cell(i, 0), cab.cell(0, 0)), QString::number(contado),
                                      QString::number(base), QString::number(atual), QString::number(novos.last().second));
        }
        if (!negativos.isEmpty())
            throw db::DbError(db::ErrorKind::Constraint,
                              QStringLiteral("O balanço %1 não pode ser finalizado: o estoque ficaria negativo em %2. Conte esses "
                                             "produtos novamente (Zerar Contagem e escanear) antes de finalizar.")
                                  .arg(cab.cell(0, 1).toString(), negativos.join(QStringLiteral("; "))));
        const QVariant movimento =
            estoque::ajustaEstoque(c, cab.cell(0, 0), quem, QStringLiteral("BALANÇO %1").arg(cab.cell(0, 1).toString()), novos);
        c.exec(QStringLiteral("UPDATE estBalanco SET flPendente = 0, dtFim = ") + c.dialect().now() +
                   QStringLiteral(", idMovimento = :m WHERE idBalanco = :b"),
               {{QStringLiteral("m"), movimento}, {QStringLiteral("b"), id}});
        c.setRetorno(id);
    });
}

} // namespace database
