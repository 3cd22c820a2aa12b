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

#include <optional>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString cdReferencia = u"@cdReferencia"_s;
const QString dtVencimento = u"@dtVencimento"_s;
const QString vlFatura = u"@vlFatura"_s;
const QString idLojaLanca = u"@idLojaLanca"_s;

constexpr qint64 FormaBoleto = 117;

const QString pIdTipoMovimento = u"@idTipoMovimento"_s;
const QString pDsTipoMovimento = u"@dsTipoMovimento"_s;
const QString pFlEntrada = u"@flEntrada"_s;

const QString pIdMovimento = u"@idMovimentoFinanceiro"_s;
const QString pDsMovimento = u"@dsMovimentoFinanceiro"_s;
const QString pIdLoja = u"@idLoja"_s;
const QString pIdFuncionario = u"@idFuncionario"_s;
const QString pQtItens = u"@qtItens"_s;
const QString pVlMovimento = u"@vlMovimento"_s;
const QString pCdDocumento = u"@cdDocumento"_s;
const QString pDtMovimento = u"@dtMovimento"_s;
const QString pIdFormaPagamento = u"@idFormaPagamento"_s;
const QString pIdUsuarioGrava = u"@idUsuarioGrava"_s;
const QString pIdUnidade = u"@idUnidade"_s;

bool existe(ProcContext& c, const QString& sql, const QVariant& chave) {
    return !c.scalar(sql, {{u"k"_s, chave}}).isNull();
}

const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :k"_s;
const QString sqlExisteUsuario = u"SELECT 1 FROM segUsuario WHERE idPessoa = :k"_s;
const QString sqlExisteTipoMovimento =
        u"SELECT 1 FROM finTipoMovimento WHERE idTipoMovimento = :k"_s;
const QString sqlExisteFormaPagamento =
        u"SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = :k"_s;
const QString sqlLojaDaUnidade = u"SELECT idLoja FROM tbgUnidade WHERE idUnidade = :u"_s;

// The values an entry is written with, or false when one is missing or
// unknown (the caller answers -1): a description, a store, an employee, a
// type, a positive amount, a method, a date, and a unit of the store.
std::optional<db::Params> leMovimento(ProcContext& c) {
    const QString ds = texto(c, pDsMovimento);
    const qint64 loja = chave(c, pIdLoja);
    const qint64 funcionario = chave(c, pIdFuncionario);
    const qint64 tipo = chave(c, pIdTipoMovimento);
    const qint64 forma = chave(c, pIdFormaPagamento);
    const QVariant unidade = chaveOuNula(c, pIdUnidade);
    if (ds.isEmpty() || loja <= 0 || funcionario <= 0 || tipo <= 0 || forma <= 0 ||
        c.isNull(pDtMovimento))
        return std::nullopt;
    if (c.isNull(pVlMovimento) || Currency::fromVariant(c.in(pVlMovimento)) <= Currency())
        return std::nullopt;
    if (!existe(c, sqlExisteLoja, loja)) return std::nullopt;
    if (!existe(c, sqlExisteUsuario, funcionario)) return std::nullopt;
    if (!existe(c, sqlExisteTipoMovimento, tipo)) return std::nullopt;
    if (!existe(c, sqlExisteFormaPagamento, forma)) return std::nullopt;
    if (!unidade.isNull() && c.scalar(sqlLojaDaUnidade, {{u"u"_s, unidade}}).toLongLong() != loja)
        return std::nullopt;
    const QVariant qt = c.in(pQtItens);
    return db::Params{{u"ds"_s, ds.left(300)},
                      {u"loja"_s, loja},
                      {u"unidade"_s, unidade},
                      {u"func"_s, funcionario},
                      {u"tipo"_s, tipo},
                      {u"qt"_s, qt.isNull() ? QVariant() : QVariant(qt.toLongLong())},
                      {u"vl"_s, Currency::fromVariant(c.in(pVlMovimento)).toVariant()},
                      {u"doc"_s, textoOuNulo(c, pCdDocumento).isNull()
                                         ? QVariant()
                                         : QVariant(texto(c, pCdDocumento).left(50))},
                      {u"dt"_s, c.in(pDtMovimento)},
                      {u"forma"_s, forma}};
}

const QStringList camposMovimento{pDsMovimento,      pIdLoja,      pIdFuncionario, pIdTipoMovimento,
                                  pQtItens,          pVlMovimento, pCdDocumento,   pDtMovimento,
                                  pIdFormaPagamento, pIdUnidade};

const QString sqlInsereTipoMovimento = u"INSERT INTO finTipoMovimento (dsTipoMovimento, "
                                       "flEntrada) VALUES (:d, :f) RETURNING idTipoMovimento"_s;

// ---------------------------------------------------------------- types
void SPIfinTipoMovimento(ProcContext& c) {
    const QString ds = texto(c, pDsTipoMovimento);
    if (ds.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id =
            c.exec(sqlInsereTipoMovimento, {{u"d"_s, ds.left(150)}, {u"f"_s, flag(c, pFlEntrada)}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdTipoMovimento, id);
    c.setRetorno(id);
}

const QString sqlAlteraTipoMovimento =
        u"UPDATE finTipoMovimento SET dsTipoMovimento = :d, flEntrada = :f "
        "WHERE idTipoMovimento = :id"_s;

void SPUfinTipoMovimento(ProcContext& c) {
    const QString ds = texto(c, pDsTipoMovimento);
    if (ds.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraTipoMovimento, {{u"d"_s, ds.left(150)},
                                                     {u"f"_s, flag(c, pFlEntrada)},
                                                     {u"id"_s, chave(c, pIdTipoMovimento)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, pIdTipoMovimento)) : QVariant(-1));
}

const QString sqlTipoEmUso = u"SELECT 1 FROM finMovimentoFinanceiro WHERE idTipoMovimento = :k"_s;
const QString sqlExcluiTipoMovimento =
        u"DELETE FROM finTipoMovimento WHERE idTipoMovimento = :id"_s;

// A type that entries still use stays: the cash report reads their side from it.
void SPDfinTipoMovimento(ProcContext& c) {
    const qint64 id = chave(c, pIdTipoMovimento);
    if (existe(c, sqlTipoEmUso + db::Dialect::limit(1), id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiTipoMovimento, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlInsereMovimento =
        u"INSERT INTO finMovimentoFinanceiro (cdMovimentoFinanceiro, dsMovimentoFinanceiro, "
        "idLoja, idUnidade, idFuncionario, idTipoMovimento, qtItens, vlMovimento, "
        "cdDocumento, dtMovimento, dtRegistro, idFormaPagamento, idUsuarioGrava) "
        "VALUES (%1, :ds, :loja, :unidade, :func, :tipo, :qt, :vl, :doc, :dt, ivelo_now(), "
        ":forma, :grava) RETURNING idMovimentoFinanceiro"_s;

void SPIfinMovimentoFinanceiro(ProcContext& c) {
    const std::optional<db::Params> v = leMovimento(c);
    if (!v || chave(c, pIdUsuarioGrava) <= 0) {
        c.setRetorno(-1);
        return;
    }
    const QString sql =
            sqlInsereMovimento.arg(c.dialect().nextValue(u"SQ_cdMovimentoFinanceiro"_s));
    const qint64 id =
            c.exec(sql, *v, {{u"grava"_s, chave(c, pIdUsuarioGrava)}}).cell(0, 0).toLongLong();
    c.out(pIdMovimento, id);
    c.setRetorno(id);
}

const QString sqlLeMovimento =
        u"SELECT idLoja, idUnidade, idFuncionario, vlMovimento, idFormaPagamento "
        "FROM finMovimentoFinanceiro WHERE idMovimentoFinanceiro = :id"_s;
const QString sqlAlteraMovimento =
        u"UPDATE finMovimentoFinanceiro SET dsMovimentoFinanceiro = :ds, idLoja = :loja, "
        "idUnidade = :unidade, idFuncionario = :func, idTipoMovimento = :tipo, qtItens = :qt, "
        "vlMovimento = :vl, cdDocumento = :doc, dtMovimento = :dt, idFormaPagamento = :forma "
        "WHERE idMovimentoFinanceiro = :id"_s;

// With an instalment, only what the instalment and its boleto do not
// carry may change: the description, the type, the count, the document
// and the date. The row is locked, so an instalment launched meanwhile
// from another workstation is seen.
void SPUfinMovimentoFinanceiro(ProcContext& c) {
    const qint64 id = chave(c, pIdMovimento);
    if (id <= 0) {
        c.setRetorno(-1);
        return;
    }
    const std::optional<db::Params> v = leMovimento(c);
    if (!v) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet atual = c.exec(sqlLeMovimento + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (atual.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    if (MovimentoTemFatura(c.conn, id)) {
        const bool mesmos = atual.cell(0, 0).toLongLong() == chave(c, pIdLoja) &&
                            atual.cell(0, 1).toLongLong() == chave(c, pIdUnidade) &&
                            atual.cell(0, 2).toLongLong() == chave(c, pIdFuncionario) &&
                            Currency::fromVariant(atual.cell(0, 3)) ==
                                    Currency::fromVariant(c.in(pVlMovimento)) &&
                            atual.cell(0, 4).toLongLong() == chave(c, pIdFormaPagamento);
        if (!mesmos) {
            c.setRetorno(-1);
            return;
        }
    }
    const qint64 n = c.exec(sqlAlteraMovimento, *v, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExisteMovimento = u"SELECT idMovimentoFinanceiro FROM finMovimentoFinanceiro "
                                   "WHERE idMovimentoFinanceiro = :id"_s;
const QString sqlExcluiMovimento =
        u"DELETE FROM finMovimentoFinanceiro WHERE idMovimentoFinanceiro = :id"_s;

// An entry with an instalment stays (its boleto may be registered at the bank).
void SPDfinMovimentoFinanceiro(ProcContext& c) {
    const qint64 id = chave(c, pIdMovimento);
    c.exec(sqlExisteMovimento + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (MovimentoTemFatura(c.conn, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiMovimento, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString pIdFatura = u"@idFatura"_s;
const QString pLogin = u"@nmLoginConectado"_s;

const QString sqlMovimentoDaParcela =
        u"SELECT idFormaPagamento, vlMovimento, idLoja FROM finMovimentoFinanceiro "
        "WHERE idMovimentoFinanceiro = :id"_s;
const QString sqlUsuarioDoLogin = u"SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"_s;
const QString sqlInsereFatura =
        u"INSERT INTO tbgFatura (idMovimentoFinanceiro, idFormaPagamento, cdReferencia, "
        "dtVencimento, vlFatura, idLojaLanca, idUsuario, flExcluida, dtRegistro) "
        "VALUES (:mov, :forma, :ref, :venc, :vl, :loja, :usuario, 0, ivelo_now()) "
        "RETURNING idFatura"_s;

// The one instalment of an entry paid by boleto. The entry is locked and
// checked again here: it must be a boleto entry without an instalment, and
// the instalment takes its store and amount.
void SPItbgFaturamovimento(ProcContext& c) {
    const qint64 id = chave(c, pIdMovimento);
    const db::ResultSet mov =
            c.exec(sqlMovimentoDaParcela + c.dialect().forUpdate(), {{u"id"_s, id}});
    const QString referencia = texto(c, cdReferencia);
    if (mov.rowCount() == 0 || mov.cell(0, 0).toLongLong() != FormaBoleto ||
        chave(c, pIdFormaPagamento) != FormaBoleto || MovimentoTemFatura(c.conn, id) ||
        c.isNull(dtVencimento) || referencia.isEmpty() || referencia.size() > 7 ||
        Currency::fromVariant(c.in(vlFatura)) != Currency::fromVariant(mov.cell(0, 1)) ||
        chave(c, idLojaLanca) != mov.cell(0, 2).toLongLong()) {
        c.setRetorno(-1);
        return;
    }
    AtuaComo(c, c.inText(pLogin));
    const QVariant usuario = c.scalar(sqlUsuarioDoLogin, {{u"l"_s, c.inText(pLogin)}});
    const qint64 fatura =
            c.exec(sqlInsereFatura, {{u"mov"_s, id},
                                     {u"forma"_s, FormaBoleto},
                                     {u"ref"_s, referencia},
                                     {u"venc"_s, c.in(dtVencimento)},
                                     {u"vl"_s, Currency::fromVariant(mov.cell(0, 1)).toVariant()},
                                     {u"loja"_s, mov.cell(0, 2)},
                                     {u"usuario"_s, usuario}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdFatura, fatura);
    c.setRetorno(1);
}

const QStringList parametrosInsere =
        QStringList{pIdMovimento} + camposMovimento + QStringList{pIdUsuarioGrava};
const QStringList parametrosAltera = QStringList{pIdMovimento} + camposMovimento;

} // namespace

void registerFinMovimentoFinanceiro() {
    db::ProcRegistry::add(u"SPIfinTipoMovimento"_s,
                          {pIdTipoMovimento, pDsTipoMovimento, pFlEntrada}, SPIfinTipoMovimento);
    db::ProcRegistry::add(u"SPUfinTipoMovimento"_s,
                          {pIdTipoMovimento, pDsTipoMovimento, pFlEntrada}, SPUfinTipoMovimento);
    db::ProcRegistry::add(u"SPDfinTipoMovimento"_s, {pIdTipoMovimento}, SPDfinTipoMovimento);
    db::ProcRegistry::add(u"SPIfinMovimentoFinanceiro"_s, parametrosInsere,
                          SPIfinMovimentoFinanceiro);
    db::ProcRegistry::add(u"SPUfinMovimentoFinanceiro"_s, parametrosAltera,
                          SPUfinMovimentoFinanceiro);
    db::ProcRegistry::add(u"SPDfinMovimentoFinanceiro"_s, {pIdMovimento},
                          SPDfinMovimentoFinanceiro);
    db::ProcRegistry::add(u"SPItbgFaturamovimento"_s,
                          {pIdFatura, pIdMovimento, pIdFormaPagamento, cdReferencia, dtVencimento,
                           vlFatura, idLojaLanca, pLogin},
                          SPItbgFaturamovimento);
}

const QString sqlParcelaDoMovimento =
        u"SELECT idFatura FROM tbgFatura WHERE idMovimentoFinanceiro = :id"_s;

bool MovimentoTemFatura(db::Connection& conn, qint64 idMovimentoFinanceiro) {
    return !conn.scalar(sqlParcelaDoMovimento + db::Dialect::limit(1),
                        {{u"id"_s, idMovimentoFinanceiro}})
                    .isNull();
}

} // namespace database
