#include "database/Procedures.h"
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

// Stock adjustment: a line sets the shop's stock to its quantity and keeps the difference.
constexpr int TipoAcertoEstoque = 4;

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

// An adjustment movement of the shop with one line per (product, new stock):
// each line sets the stock and records the difference, so removing the
// movement gives the shop back exactly what it had.
qint64 ajusta(db::ProcContext& c, const QVariant& loja, const QVariant& usuario, const QString& descricao,
              const QList<std::pair<QVariant, qint64>>& linhas) {
    db::StoredProc mov(&c.conn, QStringLiteral("SPIestMovimento6"));
    mov.ParamByName(QStringLiteral("@dsMovimento")).Value = descricao.left(250);
    mov.ParamByName(QStringLiteral("@idTipoMovimento")).Value = TipoAcertoEstoque;
    mov.ParamByName(QStringLiteral("@idLoja")).Value = loja;
    mov.ParamByName(QStringLiteral("@idUsuario")).Value = usuario;
    mov.ExecProc();
    const qint64 idMovimento = mov.ParamByName(QStringLiteral("@idMovimento")).Value.toLongLong();
    for (const auto& [produto, quantidade] : linhas) {
        db::StoredProc linha(&c.conn, QStringLiteral("SPIestMovimentoProduto"));
        linha.ParamByName(QStringLiteral("@idMovimento")).Value = idMovimento;
        linha.ParamByName(QStringLiteral("@idProduto")).Value = produto;
        linha.ParamByName(QStringLiteral("@qtProduto")).Value = quantidade;
        linha.ExecProc();
    }
    return idMovimento;
}

} // namespace

// The operations that let a user finish a count and correct a line's system
// quantity during one; checked here, where the stock is written.
constexpr int OperacaoFinalizaBalanco = 100000079;
constexpr int OperacaoCorrigeEstoqueBalanco = 100000770;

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

    db::ProcRegistry::add(QStringLiteral("SPIestBalancoProduto"),
                          {idBalanco, idProdutoLoja, qtIdentificado, qtContagem, vlCusto, vlVenda}, [](ProcContext& c) {
                              if (!pendente(c, c.in(idBalanco))) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              c.exec(QStringLiteral("INSERT INTO estBalancoProduto (idBalanco, idProdutoLoja, qtIdentificado, "
                                                    "qtContagem, vlCusto, vlVenda) VALUES (:b, :pl, :qi, :qc, :c, :v)"),
                                     {{QStringLiteral("b"), c.in(idBalanco)},
                                      {QStringLiteral("pl"), c.in(idProdutoLoja)},
                                      {QStringLiteral("qi"), c.inInt(qtIdentificado)},
                                      {QStringLiteral("qc"), c.inInt(qtContagem)},
                                      {QStringLiteral("c"), c.in(vlCusto)},
                                      {QStringLiteral("v"), c.in(vlVenda)}});
                              c.setRetorno(1);
                          });

    db::ProcRegistry::add(QStringLiteral("SPUestBalancoProduto"), {idBalanco, idProdutoLoja, qtContagem}, [](ProcContext& c) {
        if (!pendente(c, c.in(idBalanco))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("UPDATE estBalancoProduto SET qtContagem = :qc "
                                               "WHERE idBalanco = :b AND idProdutoLoja = :pl"),
                                {{QStringLiteral("qc"), c.inInt(qtContagem)},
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
                              ajusta(c, r.cell(0, 1), usuario, descricao, {{r.cell(0, 0), c.inInt(qtAtual)}});
                              c.setRetorno(c.in(idProdutoLoja));
                          });

    db::ProcRegistry::add(QStringLiteral("SPUestBalancoProduto_qtIndentificado"), {idBalanco, idProdutoLoja, qtIdentificado},
                          [](ProcContext& c) {
                              if (!pendente(c, c.in(idBalanco))) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              const qint64 n = c.exec(QStringLiteral("UPDATE estBalancoProduto SET qtIdentificado = :qi "
                                                                     "WHERE idBalanco = :b AND idProdutoLoja = :pl"),
                                                      {{QStringLiteral("qi"), c.inInt(qtIdentificado)},
                                                       {QStringLiteral("b"), c.in(idBalanco)},
                                                       {QStringLiteral("pl"), c.in(idProdutoLoja)}})
                                                   .rowsAffected;
                              c.setRetorno(n == 1 ? 1 : -1);
                          });

    // Finishes a pending count: each line whose count differs from the
    // quantity identified at the start moves the shop's stock by that
    // difference (what was sold or received meanwhile stays), through one
    // adjustment movement kept with the count. A count finished already is
    // an error, never a second adjustment; so is a user without the right.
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
            QStringLiteral("SELECT PL.idProdutoLoja, PL.idProduto, BP.qtContagem - BP.qtIdentificado AS diferenca FROM estBalancoProduto BP "
                           "JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja "
                           "WHERE BP.idBalanco = :b AND BP.qtContagem <> BP.qtIdentificado ORDER BY PL.idProdutoLoja"),
            {{QStringLiteral("b"), id}});
        QVariant movimento;
        if (linhas.rowCount() > 0) {
            QList<std::pair<QVariant, qint64>> novos;
            for (int i = 0; i < linhas.rowCount(); ++i) {
                // Locked, then set to what it holds now plus the difference found.
                const qint64 atual = c.exec(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :pl") +
                                                c.dialect().forUpdate(),
                                            {{QStringLiteral("pl"), linhas.cell(i, 0)}})
                                         .cell(0, 0)
                                         .toLongLong();
                novos.append({linhas.cell(i, 1), atual + linhas.cell(i, 2).toLongLong()});
            }
            movimento = ajusta(c, cab.cell(0, 0), quem, QStringLiteral("BALANÇO %1").arg(cab.cell(0, 1).toString()), novos);
        }
        c.exec(QStringLiteral("UPDATE estBalanco SET flPendente = 0, dtFim = ") + c.dialect().now() +
                   QStringLiteral(", idMovimento = :m WHERE idBalanco = :b"),
               {{QStringLiteral("m"), movimento}, {QStringLiteral("b"), id}});
        c.setRetorno(id);
    });
}

} // namespace database
