// The NF-e: what the fiscal clients record of a note (its gateway id, the
// situation the service reports), its correction letters and the number
// ranges voided at SEFAZ.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdNFe = u"@idNFe"_s;
const QString pIdNota = u"@dsIDNota"_s;
const QString pCdNFe = u"@cdNFE"_s;
const QString pChNFe = u"@chNFE"_s;
const QString pCdSerie = u"@cdSerie"_s;
const QString pDtEmissao = u"@dtEmissao"_s;
const QString pDtAutorizacao = u"@dtAutorizacao"_s;
const QString pDtCancelamento = u"@dtCancelamento"_s;
const QString pSituacao = u"@nmSituacaoNFE"_s;
const QString pDsSituacao = u"@dsSituacao"_s;
const QString pLote = u"@nnLote"_s;
const QString pIdCarta = u"@idCartaCorrecao"_s;
const QString pSequencia = u"@nnSequencia"_s;
const QString pCorrecao = u"@dsCorrecao"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString pIdInutilizacao = u"@idInutilizacao"_s;
const QString pFaixaDe = u"@nrFaixaDe"_s;
const QString pFaixaAte = u"@nrFaixaAte"_s;
const QString pMotivo = u"@dsMotivo"_s;
const QString pDtRegistro = u"@dtRegistro"_s;
const QString pJson = u"@dsJsonEnvio"_s;

QVariant dataNFe(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull()) return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? QVariant(d) : QVariant();
}

// Text cut to its column; Null when blank.
QVariant textoAte(const ProcContext& c, const QString& p, int tamanho) {
    const QString t = texto(c, p);
    return t.isEmpty() ? QVariant() : QVariant(t.left(tamanho));
}

const QString sqlAlteraIdNota =
        u"UPDATE fisNotaFiscalEletronica SET dsIDNota = :n WHERE idNFe = :id"_s;

void SPUfisNotaFiscalEletronica_dsIDNota(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraIdNota,
                            {{u"n"_s, textoAte(c, pIdNota, 100)}, {u"id"_s, chave(c, pIdNFe)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlAlteraSituacao =
        u"UPDATE fisNotaFiscalEletronica SET cdNFE = COALESCE(:cd, cdNFE), chNFE = COALESCE(:ch, "
        "chNFE), cdSerie = COALESCE(:se, cdSerie), dtEmissao = COALESCE(:de, dtEmissao), "
        "dtAutorizacao = COALESCE(:da, dtAutorizacao), dtCancelamento = COALESCE(:dc, "
        "dtCancelamento), nmSituacaoNFe = COALESCE(:st, nmSituacaoNFe), idSituacaoNFe = "
        "COALESCE(:si, "
        "idSituacaoNFe), dsSituacao = COALESCE(:ds, dsSituacao), nnLote = COALESCE(:lo, "
        "nnLote), dsIDNota = COALESCE(:n, dsIDNota) WHERE idNFe = :id"_s;

// What the service says of a note. A parameter not sent (Null) keeps
// what the note holds, so a consult that knows less than an earlier one
// never blanks the key, the reason or the gateway id.
void SPUfisNFE_Situacao3(ProcContext& c) {
    const QString status = texto(c, pSituacao);
    const qint64 n = c.exec(sqlAlteraSituacao,
                            {{u"cd"_s, textoAte(c, pCdNFe, 20)},
                             {u"ch"_s, textoAte(c, pChNFe, 44)},
                             {u"se"_s, textoAte(c, pCdSerie, 50)},
                             {u"de"_s, dataNFe(c, pDtEmissao)},
                             {u"da"_s, dataNFe(c, pDtAutorizacao)},
                             {u"dc"_s, dataNFe(c, pDtCancelamento)},
                             {u"st"_s, status.isEmpty() ? QVariant() : QVariant(status.left(50))},
                             {u"si"_s, SituacaoNFCeDoStatus(status)},
                             {u"ds"_s, textoAte(c, pDsSituacao, 300)},
                             {u"lo"_s, textoAte(c, pLote, 50)},
                             {u"n"_s, textoAte(c, pIdNota, 100)},
                             {u"id"_s, chave(c, pIdNFe)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlExisteCartaCorrecao =
        u"SELECT 1 FROM fisCartaCorrecao WHERE idNFe = :n AND nnSequencia = :s"_s;
const QString sqlInsereCartaCorrecao =
        u"INSERT INTO fisCartaCorrecao (idNFe, nnSequencia, nnLote, dsCorrecao, idUsuario, "
        "dtRegistro) VALUES (:n, :s, :l, :d, :u, ivelo_now()) "
        "RETURNING idCartaCorrecao"_s;

// A correction letter of a note under its sequence number. A number the
// note has already used is refused (two workstations writing letters of
// one note at once).
void SPIfisCartaCorrecao(ProcContext& c) {
    const qint64 nota = chave(c, pIdNFe);
    const qint64 sequencia = chave(c, pSequencia);
    const QString correcao = texto(c, pCorrecao);
    if (sequencia <= 0) recebiveis::Recusa(u"Carta de correção sem número de sequência."_s);
    if (correcao.isEmpty()) recebiveis::Recusa(u"Carta de correção sem texto."_s);
    if (!c.scalar(sqlExisteCartaCorrecao, {{u"n"_s, nota}, {u"s"_s, sequencia}}).isNull())
        recebiveis::Recusa(
                u"A carta de correção %1 desta nota já foi registrada."_s.arg(sequencia));
    const qint64 id = c.exec(sqlInsereCartaCorrecao,
                             {{u"n"_s, nota},
                              {u"s"_s, sequencia},
                              {u"l"_s, c.in(pLote).isNull() ? QVariant()
                                                            : QVariant(c.in(pLote).toLongLong())},
                              {u"d"_s, correcao},
                              {u"u"_s, chaveOuNula(c, pIdUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdCarta, id);
    c.setRetorno(id);
}

const QString sqlAgora = u"SELECT ivelo_now()"_s;
const QString sqlInsereInutilizacao =
        u"INSERT INTO fisNFeInutilizacao (dsIDNota, nrFaixaDe, nrFaixaAte, cdSerie, dsMotivo, "
        "idUsuario, dtRegistro, dsJsonEnvio) VALUES (:n, :de, :ate, :s, :m, :u, :dt, :j) "
        "RETURNING idInutilizacao"_s;

void SPIfisNFeInutilizacao(ProcContext& c) {
    const QString id = texto(c, pIdNota);
    const QString motivo = texto(c, pMotivo);
    if (id.isEmpty()) recebiveis::Recusa(u"Inutilização sem ID."_s);
    if (motivo.isEmpty()) recebiveis::Recusa(u"Inutilização sem motivo."_s);
    QVariant registro = dataNFe(c, pDtRegistro);
    if (registro.isNull()) registro = c.scalar(sqlAgora);
    const qint64 novo =
            c.exec(sqlInsereInutilizacao,
                   {{u"n"_s, id.left(30)},
                    {u"de"_s, chave(c, pFaixaDe)},
                    {u"ate"_s, chave(c, pFaixaAte)},
                    {u"s"_s, textoAte(c, pCdSerie, 30)},
                    {u"m"_s, motivo.left(250)},
                    {u"u"_s, chaveOuNula(c, pIdUsuario)},
                    {u"dt"_s, registro},
                    {u"j"_s, c.in(pJson).isNull() ? QVariant() : QVariant(c.in(pJson).toString())}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdInutilizacao, novo);
    c.setRetorno(novo);
}

} // namespace

void registerFisNotaFiscalEletronica() {
    db::ProcRegistry::add(u"SPUfisNotaFiscalEletronica_dsIDNota"_s, {pIdNFe, pIdNota},
                          SPUfisNotaFiscalEletronica_dsIDNota);
    db::ProcRegistry::add(u"SPUfisNFE_Situacao3"_s,
                          {pIdNFe, pCdNFe, pChNFe, pCdSerie, pDtEmissao, pDtAutorizacao,
                           pDtCancelamento, pSituacao, pDsSituacao, pLote, pIdNota},
                          SPUfisNFE_Situacao3);
    db::ProcRegistry::add(u"SPIfisCartaCorrecao"_s,
                          {pIdCarta, pIdNFe, pSequencia, pLote, pCorrecao, pIdUsuario},
                          SPIfisCartaCorrecao);
    db::ProcRegistry::add(u"SPIfisNFeInutilizacao"_s,
                          {pIdInutilizacao, pIdNota, pFaixaDe, pFaixaAte, pCdSerie, pMotivo,
                           pIdUsuario, pDtRegistro, pJson},
                          SPIfisNFeInutilizacao);
}

} // namespace database
