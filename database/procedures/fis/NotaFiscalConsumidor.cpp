// The NFC-e rows of a sale on the eNotas route and the coupon sends under way
// at the gateway: what the client records before a call and what it learns
// from the answers.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdNFC = u"@idNFC"_s;
const QString pIdVenda = u"@idVenda"_s;
const QString pCdSerie = u"@cdSerie"_s;
const QString pIdCFOP = u"@idCFOP"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString pIdLoja = u"@idLoja"_s;
const QString pIdNota = u"@dsIDNota"_s;
const QString pCdNFC = u"@cdNFC"_s;
const QString pChNFC = u"@chNFC"_s;
const QString pSituacao = u"@nmSituacao"_s;
const QString pMotivo = u"@dsMotivoStatus"_s;
const QString pDtEmissao = u"@dtEmissao"_s;
const QString pDtAutorizacao = u"@dtAutorizacao"_s;
const QString pDtCancelamento = u"@dtCancelamento"_s;
const QString pIdEnvio = u"@idEnvioCupom"_s;
const QString pIdCupom = u"@idCupomFiscal"_s;
const QString pEncerrado = u"@flEncerrado"_s;
const QString pUltimo = u"@nnUltimoNFC"_s;

QVariant dataOuNula(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull()) return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? QVariant(d) : QVariant();
}

const QString sqlNumerosUsados =
        u"SELECT N.cdNFC FROM fisNotaFiscalConsumidor N INNER "
        "JOIN tbgVenda V ON V.idVenda = N.idVenda WHERE COALESCE(N.idLoja, V.idLoja) = :l AND "
        "TRIM(N.cdSerie) = :s AND N.cdNFC IS NOT NULL"_s;

// The highest number the shop has already given in the series, among its
// NFC-e rows of either route (a shop may come from eNotas, which numbers its
// own); numbers that are not plain digits are no number of the series.
qint64 maiorNumeroUsado(ProcContext& c, qint64 loja, const QString& serie) {
    const db::ResultSet r = c.exec(sqlNumerosUsados, {{u"l"_s, loja}, {u"s"_s, serie}});
    qint64 maior = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        bool ok = false;
        const qint64 n = r.cell(i, 0).toString().trimmed().toLongLong(&ok);
        if (ok && n > maior) maior = n;
    }
    return maior;
}

const QString sqlGaranteNumeracao =
        u"INSERT INTO fisNumeracaoNFCe (idLoja, cdSerie, nnUltimoNFC) "
        "VALUES (:l, :s, :n) ON CONFLICT (idLoja, cdSerie) DO NOTHING"_s;
const QString sqlUltimoNumero =
        u"SELECT nnUltimoNFC FROM fisNumeracaoNFCe WHERE idLoja = :l AND cdSerie = :s"_s;

// The counter row of the shop and series, made on first use from what the
// shop has already given, and locked for the caller's transaction.
qint64 ultimoNumeroTravado(ProcContext& c, qint64 loja, const QString& serie) {
    c.exec(sqlGaranteNumeracao,
           {{u"l"_s, loja}, {u"s"_s, serie}, {u"n"_s, maiorNumeroUsado(c, loja, serie)}});
    return c.scalar(sqlUltimoNumero + c.dialect().forUpdate(), {{u"l"_s, loja}, {u"s"_s, serie}})
            .toLongLong();
}

const QString sqlAvancaNumeracao = u"UPDATE fisNumeracaoNFCe SET nnUltimoNFC = nnUltimoNFC + 1 "
                                   "WHERE idLoja = :l AND cdSerie = :s "
                                   "RETURNING nnUltimoNFC"_s;

qint64 ProximoNumeroNFCe(ProcContext& c, qint64 loja, const QString& serie) {
    ultimoNumeroTravado(c, loja, serie);
    return c.exec(sqlAvancaNumeracao, {{u"l"_s, loja}, {u"s"_s, serie}}).cell(0, 0).toLongLong();
}

} // namespace

// The situation a status text of the gateway stands for: 1 authorised,
// 2 cancelled, 5 refused, 6 voided, 4 waiting for a cancellation, 3 any
// other step of the service; none for an empty text.
QVariant SituacaoNFCeDoStatus(const QString& status) {
    const QString s = status.trimmed().toLower();
    if (s.isEmpty()) return {};
    if (s == QLatin1String("autorizada")) return 1;
    if (s == QLatin1String("cancelada")) return 2;
    if (s == QLatin1String("negada") || s == QLatin1String("rejeitada") ||
        s == QLatin1String("denegada"))
        return 5;
    if (s == QLatin1String("inutilizada")) return 6;
    if (s.contains(QLatin1String("cancelamento"))) return 4;
    return 3;
}

namespace {

const QString sqlExisteVenda = u"SELECT idVenda FROM tbgVenda WHERE idVenda = :v"_s;
const QString sqlNFCeEmAberto =
        u"SELECT 1 FROM fisNotaFiscalConsumidor WHERE idVenda = :v AND idSituacao IS NULL"_s;
const QString sqlInsereNFCe =
        u"INSERT INTO fisNotaFiscalConsumidor (idVenda, cdSerie, idCFOP, idLoja, idUsuario, "
        "dtRegistro) VALUES (:v, :s, :cf, :l, :u, ivelo_now()) "
        "RETURNING idNFC"_s;
const QString sqlLojaSemENotas =
        u"SELECT L.idLoja FROM tbgVenda V INNER JOIN tbgLoja L "
        "ON L.idLoja = COALESCE(:l, V.idLoja) WHERE V.idVenda = :v AND COALESCE(L.flENotas, 0) = 0"_s;
const QString sqlNumeraNFCe = u"UPDATE fisNotaFiscalConsumidor SET cdNFC = :n WHERE idNFC = :id"_s;

// A new NFC-e row of a sale. A sale has one pending row at most (no
// situation yet): a second is refused with @Retorno 0. 1 is success.
void SPIfisNotaFiscalConsumidor(ProcContext& c) {
    const qint64 venda = chave(c, pIdVenda);
    if (c.scalar(sqlExisteVenda + c.dialect().forUpdate(), {{u"v"_s, venda}}).isNull())
        recebiveis::Recusa(u"NFC-e não gerada: venda %1 inexistente."_s.arg(venda));
    if (!c.scalar(sqlNFCeEmAberto, {{u"v"_s, venda}}).isNull()) {
        c.setRetorno(0);
        return;
    }
    const qint64 id = c.exec(sqlInsereNFCe, {{u"v"_s, venda},
                                             {u"s"_s, textoOuNulo(c, pCdSerie)},
                                             {u"cf"_s, chaveOuNula(c, pIdCFOP)},
                                             {u"l"_s, chaveOuNula(c, pIdLoja)},
                                             {u"u"_s, chaveOuNula(c, pIdUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    // A shop on the manager route numbers its NFC-e itself: the row takes
    // the next number of its shop and series (eNotas numbers its own).
    const QVariant loja =
            c.scalar(sqlLojaSemENotas, {{u"l"_s, chaveOuNula(c, pIdLoja)}, {u"v"_s, venda}});
    const QString serie = texto(c, pCdSerie);
    if (!loja.isNull() && !serie.isEmpty()) {
        const qint64 numero = ProximoNumeroNFCe(c, loja.toLongLong(), serie);
        c.exec(sqlNumeraNFCe, {{u"n"_s, QString::number(numero)}, {u"id"_s, id}});
    }
    c.out(pIdNFC, id);
    c.setRetorno(1);
}

const QString sqlExisteLoja = u"SELECT idLoja FROM tbgLoja WHERE idLoja = :l"_s;
const QString sqlAlteraNumeracao =
        u"UPDATE fisNumeracaoNFCe SET nnUltimoNFC = :n WHERE idLoja = :l AND cdSerie = :s"_s;

// The last NFC-e number a shop used in a series before this system
// numbered it (its next NFC-e takes the number after). A number below one
// already given is refused with @Retorno -1: a number is never given twice.
void SPUfisNumeracaoNFCe(ProcContext& c) {
    const qint64 loja = chave(c, pIdLoja);
    const QString serie = texto(c, pCdSerie);
    const QVariant ultimo = c.in(pUltimo);
    if (loja <= 0 || serie.isEmpty() || ultimo.isNull() || ultimo.toLongLong() < 0 ||
        c.scalar(sqlExisteLoja, {{u"l"_s, loja}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    if (ultimo.toLongLong() < ultimoNumeroTravado(c, loja, serie)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlAlteraNumeracao, {{u"n"_s, ultimo.toLongLong()}, {u"l"_s, loja}, {u"s"_s, serie}});
    c.setRetorno(1);
}

const QString sqlAlteraChave =
        u"UPDATE fisNotaFiscalConsumidor SET chNFC = :ch WHERE idNFC = :id"_s;

// The access key the manager gave a row on sending, kept before anything
// else is asked of it. @Retorno: rows changed.
void SPUfisNFC_Chave(ProcContext& c) {
    const qint64 n =
            c.exec(sqlAlteraChave, {{u"ch"_s, textoOuNulo(c, pChNFC)}, {u"id"_s, chave(c, pIdNFC)}})
                    .rowsAffected;
    c.setRetorno(n);
}

const QString sqlAlteraIdNota =
        u"UPDATE fisNotaFiscalConsumidor SET dsIDNota = :n WHERE idNFC = :id"_s;

// The gateway id of a row; an empty id clears it (the gateway refused
// the document sent under it). @Retorno: rows changed.
void SPUfisNotaFiscalConsumidor_dsIDNota(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraIdNota,
                            {{u"n"_s, textoOuNulo(c, pIdNota)}, {u"id"_s, chave(c, pIdNFC)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlAlteraSituacao =
        u"UPDATE fisNotaFiscalConsumidor SET cdNFC = :cd, chNFC = :ch, nmSituacao = :st, "
        "dsMotivoStatus = :mo, dtEmissao = :de, dtAutorizacao = :da, dtCancelamento = :dc, "
        "idSituacao = :si WHERE idNFC = :id"_s;

// What the gateway says of a row; the situation follows the status text.
void SPUfisNFC_Situacao(ProcContext& c) {
    const QString status = texto(c, pSituacao);
    const qint64 n = c.exec(sqlAlteraSituacao,
                            {{u"cd"_s, textoOuNulo(c, pCdNFC)},
                             {u"ch"_s, textoOuNulo(c, pChNFC)},
                             {u"st"_s, status.isEmpty() ? QVariant() : QVariant(status.left(100))},
                             {u"mo"_s, texto(c, pMotivo).left(250)},
                             {u"de"_s, dataOuNula(c, pDtEmissao)},
                             {u"da"_s, dataOuNula(c, pDtAutorizacao)},
                             {u"dc"_s, dataOuNula(c, pDtCancelamento)},
                             {u"si"_s, SituacaoNFCeDoStatus(status)},
                             {u"id"_s, chave(c, pIdNFC)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlAlteraCancelamento = u"UPDATE fisNotaFiscalConsumidor SET dtCancelamento = :d "
                                      "WHERE idNFC = :id"_s;

void SPUfisNFC_dtCancelamento(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraCancelamento,
                            {{u"d"_s, dataOuNula(c, pDtCancelamento)}, {u"id"_s, chave(c, pIdNFC)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlEnvioEmAberto =
        u"SELECT dsIDNota FROM fisEnvioCupomENotas WHERE idVenda = :v AND flEncerrado = 0"_s;
const QString sqlInsereEnvio =
        u"INSERT INTO fisEnvioCupomENotas (idVenda, dsIDNota, idUsuario, dtRegistro) "
        "VALUES (:v, :n, :u, ivelo_now()) RETURNING idEnvioCupom"_s;

// A coupon about to be sent under @dsIDNota. One open send per sale: the
// open one must be settled first.
void SPIfisEnvioCupomENotas(ProcContext& c) {
    const qint64 venda = chave(c, pIdVenda);
    const QString id = texto(c, pIdNota);
    if (id.isEmpty()) recebiveis::Recusa(u"Envio de cupom sem ID."_s);
    if (c.scalar(sqlExisteVenda + c.dialect().forUpdate(), {{u"v"_s, venda}}).isNull())
        recebiveis::Recusa(u"Envio de cupom: venda %1 inexistente."_s.arg(venda));
    const QVariant aberto = c.scalar(sqlEnvioEmAberto, {{u"v"_s, venda}});
    if (!aberto.isNull())
        recebiveis::Recusa(
                u"A venda já tem o cupom %1 em andamento no eNotas."_s.arg(aberto.toString()));
    const qint64 envio =
            c.exec(sqlInsereEnvio,
                   {{u"v"_s, venda}, {u"n"_s, id}, {u"u"_s, chaveOuNula(c, pIdUsuario)}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdEnvio, envio);
    c.setRetorno(envio);
}

const QString sqlAlteraEnvio =
        u"UPDATE fisEnvioCupomENotas SET nmSituacao = :s, dsMotivoStatus = :m, flEncerrado = CASE "
        "WHEN :e = 1 THEN 1 ELSE flEncerrado END, dtAlteracao = ivelo_now() "
        "WHERE dsIDNota = :n AND idCupomFiscal IS NULL"_s;

// The gateway's status of a send; @flEncerrado 1 closes it (refused,
// never received). A send already tied to its coupon stays as it is.
void SPUfisEnvioCupomENotas(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraEnvio, {{u"s"_s, textoOuNulo(c, pSituacao)},
                                             {u"m"_s, texto(c, pMotivo).left(250)},
                                             {u"e"_s, flag(c, pEncerrado)},
                                             {u"n"_s, texto(c, pIdNota)}})
                             .rowsAffected;
    c.setRetorno(n);
}

const QString sqlEncerraEnvioComCupom =
        u"UPDATE fisEnvioCupomENotas SET idCupomFiscal = :c, flEncerrado = 1, nmSituacao = "
        "'Autorizada', dtAlteracao = ivelo_now() WHERE dsIDNota = :n AND idCupomFiscal IS NULL"_s;

// Ties a send to the coupon row recorded for it and closes it. A send
// tied already is refused: its coupon is recorded once.
void SPUfisEnvioCupomENotas_Cupom(ProcContext& c) {
    const qint64 n = c.exec(sqlEncerraEnvioComCupom,
                            {{u"c"_s, chave(c, pIdCupom)}, {u"n"_s, texto(c, pIdNota)}})
                             .rowsAffected;
    if (n != 1) recebiveis::Recusa(u"O cupom %1 já foi gravado."_s.arg(texto(c, pIdNota)));
    c.setRetorno(n);
}

} // namespace

void registerFisNotaFiscalConsumidor() {
    db::ProcRegistry::add(u"SPIfisNotaFiscalConsumidor"_s,
                          {pIdNFC, pIdVenda, pCdSerie, pIdCFOP, pIdUsuario, pIdLoja},
                          SPIfisNotaFiscalConsumidor);
    db::ProcRegistry::add(u"SPUfisNumeracaoNFCe"_s, {pIdLoja, pCdSerie, pUltimo},
                          SPUfisNumeracaoNFCe);
    db::ProcRegistry::add(u"SPUfisNFC_Chave"_s, {pIdNFC, pChNFC}, SPUfisNFC_Chave);
    db::ProcRegistry::add(u"SPUfisNotaFiscalConsumidor_dsIDNota"_s, {pIdNFC, pIdNota},
                          SPUfisNotaFiscalConsumidor_dsIDNota);
    db::ProcRegistry::add(u"SPUfisNFC_Situacao"_s,
                          {pIdNFC, pCdNFC, pChNFC, pSituacao, pMotivo, pDtEmissao, pDtAutorizacao,
                           pDtCancelamento},
                          SPUfisNFC_Situacao);
    db::ProcRegistry::add(u"SPUfisNFC_dtCancelamento"_s, {pIdNFC, pDtCancelamento},
                          SPUfisNFC_dtCancelamento);
    db::ProcRegistry::add(u"SPIfisEnvioCupomENotas"_s, {pIdEnvio, pIdVenda, pIdNota, pIdUsuario},
                          SPIfisEnvioCupomENotas);
    db::ProcRegistry::add(u"SPUfisEnvioCupomENotas"_s, {pIdNota, pSituacao, pMotivo, pEncerrado},
                          SPUfisEnvioCupomENotas);
    db::ProcRegistry::add(u"SPUfisEnvioCupomENotas_Cupom"_s, {pIdNota, pIdCupom},
                          SPUfisEnvioCupomENotas_Cupom);
}

} // namespace database
