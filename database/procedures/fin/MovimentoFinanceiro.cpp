// Financial movement types and financial entries, and the one instalment an
// entry paid by boleto may get. An entry's instalment (and the boleto issued
// for it) was made from the entry's store, amount, method and employee: once
// it exists those fields no longer change and the entry is not deleted, so
// no registered boleto is left pointing at an entry that says otherwise.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

constexpr qint64 FormaBoleto = 117;

const QString pIdTipoMovimento = QStringLiteral("@idTipoMovimento");
const QString pDsTipoMovimento = QStringLiteral("@dsTipoMovimento");
const QString pFlEntrada = QStringLiteral("@flEntrada");

const QString pIdMovimento = QStringLiteral("@idMovimentoFinanceiro");
const QString pDsMovimento = QStringLiteral("@dsMovimentoFinanceiro");
const QString pIdLoja = QStringLiteral("@idLoja");
const QString pIdFuncionario = QStringLiteral("@idFuncionario");
const QString pQtItens = QStringLiteral("@qtItens");
const QString pVlMovimento = QStringLiteral("@vlMovimento");
const QString pCdDocumento = QStringLiteral("@cdDocumento");
const QString pDtMovimento = QStringLiteral("@dtMovimento");
const QString pIdFormaPagamento = QStringLiteral("@idFormaPagamento");
const QString pIdUsuarioGrava = QStringLiteral("@idUsuarioGrava");
const QString pIdUnidade = QStringLiteral("@idUnidade");

bool existe(ProcContext& c, const QString& sql, const QVariant& chave) {
    return !c.scalar(sql, {{QStringLiteral("k"), chave}}).isNull();
}

// The values an entry is written with, or false when one is missing or
// unknown (the caller answers -1): a description, a store, an employee, a
// type, a positive amount, a method, a date, and a unit of the store.
bool leMovimento(ProcContext& c, Valores& v) {
    const QString ds = texto(c, pDsMovimento);
    const qint64 loja = chave(c, pIdLoja);
    const qint64 funcionario = chave(c, pIdFuncionario);
    const qint64 tipo = chave(c, pIdTipoMovimento);
    const qint64 forma = chave(c, pIdFormaPagamento);
    const QVariant unidade = chaveOuNula(c, pIdUnidade);
    if (ds.isEmpty() || loja <= 0 || funcionario <= 0 || tipo <= 0 || forma <= 0 || c.isNull(pDtMovimento)) return false;
    if (c.isNull(pVlMovimento) || Currency::fromVariant(c.in(pVlMovimento)) <= Currency()) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :k"), loja)) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM segUsuario WHERE idPessoa = :k"), funcionario)) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM finTipoMovimento WHERE idTipoMovimento = :k"), tipo)) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = :k"), forma)) return false;
    if (!unidade.isNull() &&
        c.scalar(QStringLiteral("SELECT idLoja FROM tbgUnidade WHERE idUnidade = :u"), {{QStringLiteral("u"), unidade}}).toLongLong() != loja)
        return false;
    const QVariant qt = c.in(pQtItens);
    v(QStringLiteral("ds"), ds.left(300))
     (QStringLiteral("loja"), loja)
     (QStringLiteral("unidade"), unidade)
     (QStringLiteral("func"), funcionario)
     (QStringLiteral("tipo"), tipo)
     (QStringLiteral("qt"), qt.isNull() ? QVariant() : QVariant(qt.toLongLong()))
     (QStringLiteral("vl"), Currency::fromVariant(c.in(pVlMovimento)).toVariant())
     (QStringLiteral("doc"), textoOuNulo(c, pCdDocumento).isNull() ? QVariant() : QVariant(texto(c, pCdDocumento).left(50)))
     (QStringLiteral("dt"), c.in(pDtMovimento))
     (QStringLiteral("forma"), forma);
    return true;
}

const QStringList camposMovimento{pDsMovimento, pIdLoja, pIdFuncionario, pIdTipoMovimento, pQtItens, pVlMovimento,
                                  pCdDocumento, pDtMovimento, pIdFormaPagamento, pIdUnidade};

} // namespace

void registerFinMovimentoFinanceiro() {
    // ---------------------------------------------------------------- types
    db::ProcRegistry::add(QStringLiteral("SPIfinTipoMovimento"), {pIdTipoMovimento, pDsTipoMovimento, pFlEntrada},
        [](ProcContext& c) {
            const QString ds = texto(c, pDsTipoMovimento);
            if (ds.isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finTipoMovimento (dsTipoMovimento, flEntrada) VALUES (:d, :f) "
                                                    "RETURNING idTipoMovimento"),
                                     {{QStringLiteral("d"), ds.left(150)}, {QStringLiteral("f"), flag(c, pFlEntrada)}})
                                  .cell(0, 0).toLongLong();
            c.out(pIdTipoMovimento, id);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPUfinTipoMovimento"), {pIdTipoMovimento, pDsTipoMovimento, pFlEntrada},
        [](ProcContext& c) {
            const QString ds = texto(c, pDsTipoMovimento);
            if (ds.isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 n = c.exec(QStringLiteral("UPDATE finTipoMovimento SET dsTipoMovimento = :d, flEntrada = :f WHERE idTipoMovimento = :id"),
                                    {{QStringLiteral("d"), ds.left(150)}, {QStringLiteral("f"), flag(c, pFlEntrada)},
                                     {QStringLiteral("id"), chave(c, pIdTipoMovimento)}}).rowsAffected;
            c.setRetorno(n == 1 ? QVariant(chave(c, pIdTipoMovimento)) : QVariant(-1));
        });

    // A type that entries still use stays: the cash report reads their side from it.
    db::ProcRegistry::add(QStringLiteral("SPDfinTipoMovimento"), {pIdTipoMovimento},
        [](ProcContext& c) {
            const qint64 id = chave(c, pIdTipoMovimento);
            if (existe(c, QStringLiteral("SELECT 1 FROM finMovimentoFinanceiro WHERE idTipoMovimento = :k") + db::Dialect::limit(1), id)) {
                c.setRetorno(-1);
                return;
            }
            const qint64 n = c.exec(QStringLiteral("DELETE FROM finTipoMovimento WHERE idTipoMovimento = :id"),
                                    {{QStringLiteral("id"), id}}).rowsAffected;
            c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
        });

    // -------------------------------------------------------------- entries
    QStringList parametrosInsere{pIdMovimento};
    parametrosInsere << camposMovimento << pIdUsuarioGrava;
    db::ProcRegistry::add(QStringLiteral("SPIfinMovimentoFinanceiro"), parametrosInsere, [](ProcContext& c) {
        Valores v;
        if (!leMovimento(c, v) || chave(c, pIdUsuarioGrava) <= 0) {
            c.setRetorno(-1);
            return;
        }
        v(QStringLiteral("grava"), chave(c, pIdUsuarioGrava));
        const qint64 id = c.conn.execute(QStringLiteral(
            "INSERT INTO finMovimentoFinanceiro (cdMovimentoFinanceiro, dsMovimentoFinanceiro, idLoja, idUnidade, idFuncionario, "
            "idTipoMovimento, qtItens, vlMovimento, cdDocumento, dtMovimento, dtRegistro, idFormaPagamento, idUsuarioGrava) "
            "VALUES (%1, :ds, :loja, :unidade, :func, :tipo, :qt, :vl, :doc, :dt, ivelo_now(), :forma, :grava) "
            "RETURNING idMovimentoFinanceiro").arg(c.dialect().nextValue(QStringLiteral("SQ_cdMovimentoFinanceiro"))),
            v.params()).cell(0, 0).toLongLong();
        c.out(pIdMovimento, id);
        c.setRetorno(id);
    });

    // With an instalment, only what the instalment and its boleto do not
    // carry may change: the description, the type, the count, the document
    // and the date. The row is locked, so an instalment launched meanwhile
    // from another workstation is seen.
    QStringList parametrosAltera{pIdMovimento};
    parametrosAltera << camposMovimento;
    db::ProcRegistry::add(QStringLiteral("SPUfinMovimentoFinanceiro"), parametrosAltera, [](ProcContext& c) {
        const qint64 id = chave(c, pIdMovimento);
        Valores v;
        if (id <= 0 || !leMovimento(c, v)) {
            c.setRetorno(-1);
            return;
        }
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT idLoja, idUnidade, idFuncionario, vlMovimento, idFormaPagamento "
                                                          "FROM finMovimentoFinanceiro WHERE idMovimentoFinanceiro = :id") +
                                               c.dialect().forUpdate(),
                                           {{QStringLiteral("id"), id}});
        if (atual.rowCount() == 0) {
            c.setRetorno(-1);
            return;
        }
        if (MovimentoTemFatura(c.conn, id)) {
            const bool mesmos = atual.cell(0, 0).toLongLong() == chave(c, pIdLoja) &&
                                atual.cell(0, 1).toLongLong() == chave(c, pIdUnidade) &&
                                atual.cell(0, 2).toLongLong() == chave(c, pIdFuncionario) &&
                                Currency::fromVariant(atual.cell(0, 3)) == Currency::fromVariant(c.in(pVlMovimento)) &&
                                atual.cell(0, 4).toLongLong() == chave(c, pIdFormaPagamento);
            if (!mesmos) {
                c.setRetorno(-1);
                return;
            }
        }
        v(QStringLiteral("id"), id);
        const qint64 n = c.conn.ExecSQL(QStringLiteral(
            "UPDATE finMovimentoFinanceiro SET dsMovimentoFinanceiro = :ds, idLoja = :loja, idUnidade = :unidade, "
            "idFuncionario = :func, idTipoMovimento = :tipo, qtItens = :qt, vlMovimento = :vl, cdDocumento = :doc, "
            "dtMovimento = :dt, idFormaPagamento = :forma WHERE idMovimentoFinanceiro = :id"),
            v.params());
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // An entry with an instalment stays (its boleto may be registered at the bank).
    db::ProcRegistry::add(QStringLiteral("SPDfinMovimentoFinanceiro"), {pIdMovimento}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdMovimento);
        c.exec(QStringLiteral("SELECT idMovimentoFinanceiro FROM finMovimentoFinanceiro WHERE idMovimentoFinanceiro = :id") +
                   c.dialect().forUpdate(),
               {{QStringLiteral("id"), id}});
        if (MovimentoTemFatura(c.conn, id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finMovimentoFinanceiro WHERE idMovimentoFinanceiro = :id"),
                                {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // The one instalment of an entry paid by boleto. The entry is locked and
    // checked again here: it must be a boleto entry without an instalment, and
    // the instalment takes its store and amount.
    const QString pIdFatura = QStringLiteral("@idFatura");
    const QString pLogin = QStringLiteral("@nmLoginConectado");
    db::ProcRegistry::add(QStringLiteral("SPItbgFaturamovimento"),
        {pIdFatura, pIdMovimento, pIdFormaPagamento, QStringLiteral("@cdReferencia"), QStringLiteral("@dtVencimento"),
         QStringLiteral("@vlFatura"), QStringLiteral("@idLojaLanca"), pLogin},
        [pIdFatura, pLogin](ProcContext& c) {
            const qint64 id = chave(c, pIdMovimento);
            const db::ResultSet mov = c.exec(QStringLiteral("SELECT idFormaPagamento, vlMovimento, idLoja FROM finMovimentoFinanceiro "
                                                            "WHERE idMovimentoFinanceiro = :id") + c.dialect().forUpdate(),
                                             {{QStringLiteral("id"), id}});
            const QString referencia = texto(c, QStringLiteral("@cdReferencia"));
            if (mov.rowCount() == 0 || mov.cell(0, 0).toLongLong() != FormaBoleto || chave(c, pIdFormaPagamento) != FormaBoleto ||
                MovimentoTemFatura(c.conn, id) || c.isNull(QStringLiteral("@dtVencimento")) || referencia.isEmpty() ||
                referencia.size() > 7 || Currency::fromVariant(c.in(QStringLiteral("@vlFatura"))) != Currency::fromVariant(mov.cell(0, 1)) ||
                chave(c, QStringLiteral("@idLojaLanca")) != mov.cell(0, 2).toLongLong()) {
                c.setRetorno(-1);
                return;
            }
            AtuaComo(c, c.inText(pLogin));
            const QVariant usuario = c.scalar(QStringLiteral("SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"),
                                              {{QStringLiteral("l"), c.inText(pLogin)}});
            Valores v;
            v(QStringLiteral("mov"), id)
             (QStringLiteral("forma"), FormaBoleto)
             (QStringLiteral("ref"), referencia)
             (QStringLiteral("venc"), c.in(QStringLiteral("@dtVencimento")))
             (QStringLiteral("vl"), Currency::fromVariant(mov.cell(0, 1)).toVariant())
             (QStringLiteral("loja"), mov.cell(0, 2))
             (QStringLiteral("usuario"), usuario);
            const qint64 fatura = c.conn.execute(QStringLiteral(
                "INSERT INTO tbgFatura (idMovimentoFinanceiro, idFormaPagamento, cdReferencia, dtVencimento, vlFatura, idLojaLanca, "
                "idUsuario, flExcluida, dtRegistro) VALUES (:mov, :forma, :ref, :venc, :vl, :loja, :usuario, 0, ivelo_now()) "
                "RETURNING idFatura"),
                v.params()).cell(0, 0).toLongLong();
            c.out(pIdFatura, fatura);
            c.setRetorno(1);
        });
}

bool MovimentoTemFatura(db::Connection& conn, qint64 idMovimentoFinanceiro) {
    db::Params p;
    p.ParamByName(QStringLiteral("id")).Value = idMovimentoFinanceiro;
    return !conn.scalar(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idMovimentoFinanceiro = :id") + db::Dialect::limit(1), p)
                .isNull();
}

} // namespace database
