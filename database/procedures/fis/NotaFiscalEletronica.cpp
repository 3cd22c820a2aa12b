// The NF-e: what the fiscal clients record of a note (its gateway id, the
// situation the service reports), its correction letters and the number
// ranges voided at SEFAZ.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdNFe = QStringLiteral("@idNFe");
const QString pIdNota = QStringLiteral("@dsIDNota");
const QString pCdNFe = QStringLiteral("@cdNFE");
const QString pChNFe = QStringLiteral("@chNFE");
const QString pCdSerie = QStringLiteral("@cdSerie");
const QString pDtEmissao = QStringLiteral("@dtEmissao");
const QString pDtAutorizacao = QStringLiteral("@dtAutorizacao");
const QString pDtCancelamento = QStringLiteral("@dtCancelamento");
const QString pSituacao = QStringLiteral("@nmSituacaoNFE");
const QString pDsSituacao = QStringLiteral("@dsSituacao");
const QString pLote = QStringLiteral("@nnLote");
const QString pIdCarta = QStringLiteral("@idCartaCorrecao");
const QString pSequencia = QStringLiteral("@nnSequencia");
const QString pCorrecao = QStringLiteral("@dsCorrecao");
const QString pIdUsuario = QStringLiteral("@idUsuario");
const QString pIdInutilizacao = QStringLiteral("@idInutilizacao");
const QString pFaixaDe = QStringLiteral("@nrFaixaDe");
const QString pFaixaAte = QStringLiteral("@nrFaixaAte");
const QString pMotivo = QStringLiteral("@dsMotivo");
const QString pDtRegistro = QStringLiteral("@dtRegistro");
const QString pJson = QStringLiteral("@dsJsonEnvio");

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

} // namespace

void registerFisNotaFiscalEletronica() {
    db::ProcRegistry::add(QStringLiteral("SPUfisNotaFiscalEletronica_dsIDNota"), {pIdNFe, pIdNota}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dsIDNota = :n WHERE idNFe = :id"),
                                {{QStringLiteral("n"), textoAte(c, pIdNota, 100)}, {QStringLiteral("id"), chave(c, pIdNFe)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // What the service says of a note. A parameter not sent (Null) keeps
    // what the note holds, so a consult that knows less than an earlier one
    // never blanks the key, the reason or the gateway id.
    db::ProcRegistry::add(QStringLiteral("SPUfisNFE_Situacao3"),
                          {pIdNFe, pCdNFe, pChNFe, pCdSerie, pDtEmissao, pDtAutorizacao, pDtCancelamento, pSituacao, pDsSituacao,
                           pLote, pIdNota},
                          [](ProcContext& c) {
        const QString status = texto(c, pSituacao);
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET cdNFE = COALESCE(:cd, cdNFE), "
                                               "chNFE = COALESCE(:ch, chNFE), cdSerie = COALESCE(:se, cdSerie), "
                                               "dtEmissao = COALESCE(:de, dtEmissao), dtAutorizacao = COALESCE(:da, dtAutorizacao), "
                                               "dtCancelamento = COALESCE(:dc, dtCancelamento), nmSituacaoNFe = COALESCE(:st, nmSituacaoNFe), "
                                               "idSituacaoNFe = COALESCE(:si, idSituacaoNFe), dsSituacao = COALESCE(:ds, dsSituacao), "
                                               "nnLote = COALESCE(:lo, nnLote), dsIDNota = COALESCE(:n, dsIDNota) WHERE idNFe = :id"),
                                {{QStringLiteral("cd"), textoAte(c, pCdNFe, 20)},
                                 {QStringLiteral("ch"), textoAte(c, pChNFe, 44)},
                                 {QStringLiteral("se"), textoAte(c, pCdSerie, 50)},
                                 {QStringLiteral("de"), dataNFe(c, pDtEmissao)},
                                 {QStringLiteral("da"), dataNFe(c, pDtAutorizacao)},
                                 {QStringLiteral("dc"), dataNFe(c, pDtCancelamento)},
                                 {QStringLiteral("st"), status.isEmpty() ? QVariant() : QVariant(status.left(50))},
                                 {QStringLiteral("si"), SituacaoNFCeDoStatus(status)},
                                 {QStringLiteral("ds"), textoAte(c, pDsSituacao, 300)},
                                 {QStringLiteral("lo"), textoAte(c, pLote, 50)},
                                 {QStringLiteral("n"), textoAte(c, pIdNota, 100)},
                                 {QStringLiteral("id"), chave(c, pIdNFe)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // A correction letter of a note under its sequence number. A number the
    // note has already used is refused (two workstations writing letters of
    // one note at once).
    db::ProcRegistry::add(QStringLiteral("SPIfisCartaCorrecao"), {pIdCarta, pIdNFe, pSequencia, pLote, pCorrecao, pIdUsuario},
                          [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNFe);
        const qint64 sequencia = chave(c, pSequencia);
        const QString correcao = texto(c, pCorrecao);
        if (sequencia <= 0) recebiveis::Recusa(QStringLiteral("Carta de correção sem número de sequência."));
        if (correcao.isEmpty()) recebiveis::Recusa(QStringLiteral("Carta de correção sem texto."));
        if (!c.scalar(QStringLiteral("SELECT 1 FROM fisCartaCorrecao WHERE idNFe = :n AND nnSequencia = :s"),
                      {{QStringLiteral("n"), nota}, {QStringLiteral("s"), sequencia}}).isNull())
            recebiveis::Recusa(QStringLiteral("A carta de correção %1 desta nota já foi registrada.").arg(sequencia));
        const qint64 id = c.exec(QStringLiteral("INSERT INTO fisCartaCorrecao (idNFe, nnSequencia, nnLote, dsCorrecao, idUsuario, dtRegistro) "
                                                "VALUES (:n, :s, :l, :d, :u, ivelo_now()) RETURNING idCartaCorrecao"),
                                 {{QStringLiteral("n"), nota},
                                  {QStringLiteral("s"), sequencia},
                                  {QStringLiteral("l"), c.in(pLote).isNull() ? QVariant() : QVariant(c.in(pLote).toLongLong())},
                                  {QStringLiteral("d"), correcao},
                                  {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
        c.out(pIdCarta, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPIfisNFeInutilizacao"),
                          {pIdInutilizacao, pIdNota, pFaixaDe, pFaixaAte, pCdSerie, pMotivo, pIdUsuario, pDtRegistro, pJson},
                          [](ProcContext& c) {
        const QString id = texto(c, pIdNota);
        const QString motivo = texto(c, pMotivo);
        if (id.isEmpty()) recebiveis::Recusa(QStringLiteral("Inutilização sem ID."));
        if (motivo.isEmpty()) recebiveis::Recusa(QStringLiteral("Inutilização sem motivo."));
        QVariant registro = dataNFe(c, pDtRegistro);
        if (registro.isNull()) registro = c.scalar(QStringLiteral("SELECT ivelo_now()"));
        const qint64 novo = c.exec(QStringLiteral("INSERT INTO fisNFeInutilizacao (dsIDNota, nrFaixaDe, nrFaixaAte, cdSerie, dsMotivo, "
                                                  "idUsuario, dtRegistro, dsJsonEnvio) VALUES (:n, :de, :ate, :s, :m, :u, "
                                                  ":dt, :j) RETURNING idInutilizacao"),
                                   {{QStringLiteral("n"), id.left(30)},
                                    {QStringLiteral("de"), chave(c, pFaixaDe)},
                                    {QStringLiteral("ate"), chave(c, pFaixaAte)},
                                    {QStringLiteral("s"), textoAte(c, pCdSerie, 30)},
                                    {QStringLiteral("m"), motivo.left(250)},
                                    {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)},
                                    {QStringLiteral("dt"), registro},
                                    {QStringLiteral("j"), c.in(pJson).isNull() ? QVariant() : QVariant(c.in(pJson).toString())}})
                                .cell(0, 0)
                                .toLongLong();
        c.out(pIdInutilizacao, novo);
        c.setRetorno(novo);
    });
}

} // namespace database
