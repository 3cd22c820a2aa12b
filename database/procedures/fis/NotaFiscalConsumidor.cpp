// The NFC-e rows of a sale on the eNotas route and the coupon sends under way
// at the gateway: what the client records before a call and what it learns
// from the answers.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdNFC = QStringLiteral("@idNFC");
const QString pIdVenda = QStringLiteral("@idVenda");
const QString pCdSerie = QStringLiteral("@cdSerie");
const QString pIdCFOP = QStringLiteral("@idCFOP");
const QString pIdUsuario = QStringLiteral("@idUsuario");
const QString pIdLoja = QStringLiteral("@idLoja");
const QString pIdNota = QStringLiteral("@dsIDNota");
const QString pCdNFC = QStringLiteral("@cdNFC");
const QString pChNFC = QStringLiteral("@chNFC");
const QString pSituacao = QStringLiteral("@nmSituacao");
const QString pMotivo = QStringLiteral("@dsMotivoStatus");
const QString pDtEmissao = QStringLiteral("@dtEmissao");
const QString pDtAutorizacao = QStringLiteral("@dtAutorizacao");
const QString pDtCancelamento = QStringLiteral("@dtCancelamento");
const QString pIdEnvio = QStringLiteral("@idEnvioCupom");
const QString pIdCupom = QStringLiteral("@idCupomFiscal");
const QString pEncerrado = QStringLiteral("@flEncerrado");
const QString pUltimo = QStringLiteral("@nnUltimoNFC");

QVariant dataOuNula(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull()) return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? QVariant(d) : QVariant();
}

// The highest number the shop has already given in the series, among its
// NFC-e rows of either route (a shop may come from eNotas, which numbers its
// own); numbers that are not plain digits are no number of the series.
qint64 maiorNumeroUsado(ProcContext& c, qint64 loja, const QString& serie) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT N.cdNFC FROM fisNotaFiscalConsumidor N INNER JOIN tbgVenda V ON V.idVenda = N.idVenda "
                                                  "WHERE COALESCE(N.idLoja, V.idLoja) = :l AND TRIM(N.cdSerie) = :s AND N.cdNFC IS NOT NULL"),
                                   {{QStringLiteral("l"), loja}, {QStringLiteral("s"), serie}});
    qint64 maior = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        bool ok = false;
        const qint64 n = r.cell(i, 0).toString().trimmed().toLongLong(&ok);
        if (ok && n > maior) maior = n;
    }
    return maior;
}

// The counter row of the shop and series, made on first use from what the
// shop has already given, and locked for the caller's transaction.
qint64 ultimoNumeroTravado(ProcContext& c, qint64 loja, const QString& serie) {
    c.exec(QStringLiteral("INSERT INTO fisNumeracaoNFCe (idLoja, cdSerie, nnUltimoNFC) VALUES (:l, :s, :n) "
                          "ON CONFLICT (idLoja, cdSerie) DO NOTHING"),
           {{QStringLiteral("l"), loja}, {QStringLiteral("s"), serie}, {QStringLiteral("n"), maiorNumeroUsado(c, loja, serie)}});
    return c.scalar(QStringLiteral("SELECT nnUltimoNFC FROM fisNumeracaoNFCe WHERE idLoja = :l AND cdSerie = :s") + c.dialect().forUpdate(),
                    {{QStringLiteral("l"), loja}, {QStringLiteral("s"), serie}})
        .toLongLong();
}

qint64 ProximoNumeroNFCe(ProcContext& c, qint64 loja, const QString& serie) {
    ultimoNumeroTravado(c, loja, serie);
    return c.exec(QStringLiteral("UPDATE fisNumeracaoNFCe SET nnUltimoNFC = nnUltimoNFC + 1 "
                                 "WHERE idLoja = :l AND cdSerie = :s RETURNING nnUltimoNFC"),
                  {{QStringLiteral("l"), loja}, {QStringLiteral("s"), serie}})
        .cell(0, 0)
        .toLongLong();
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
    if (s == QLatin1String("negada") || s == QLatin1String("rejeitada") || s == QLatin1String("denegada")) return 5;
    if (s == QLatin1String("inutilizada")) return 6;
    if (s.contains(QLatin1String("cancelamento"))) return 4;
    return 3;
}

void registerFisNotaFiscalConsumidor() {
    // A new NFC-e row of a sale. A sale has one pending row at most (no
    // situation yet): a second is refused with @Retorno 0. 1 is success.
    db::ProcRegistry::add(QStringLiteral("SPIfisNotaFiscalConsumidor"), {pIdNFC, pIdVenda, pCdSerie, pIdCFOP, pIdUsuario, pIdLoja},
                          [](ProcContext& c) {
        const qint64 venda = chave(c, pIdVenda);
        if (c.scalar(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(),
                     {{QStringLiteral("v"), venda}}).isNull())
            recebiveis::Recusa(QStringLiteral("NFC-e não gerada: venda %1 inexistente.").arg(venda));
        if (!c.scalar(QStringLiteral("SELECT 1 FROM fisNotaFiscalConsumidor WHERE idVenda = :v AND idSituacao IS NULL"),
                      {{QStringLiteral("v"), venda}}).isNull()) {
            c.setRetorno(0);
            return;
        }
        const qint64 id = c.exec(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (idVenda, cdSerie, idCFOP, idLoja, idUsuario, dtRegistro) "
                                                "VALUES (:v, :s, :cf, :l, :u, ivelo_now()) RETURNING idNFC"),
                                 {{QStringLiteral("v"), venda},
                                  {QStringLiteral("s"), textoOuNulo(c, pCdSerie)},
                                  {QStringLiteral("cf"), chaveOuNula(c, pIdCFOP)},
                                  {QStringLiteral("l"), chaveOuNula(c, pIdLoja)},
                                  {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
        // A shop on the manager route numbers its NFC-e itself: the row takes
        // the next number of its shop and series (eNotas numbers its own).
        const QVariant loja = c.scalar(QStringLiteral("SELECT L.idLoja FROM tbgVenda V INNER JOIN tbgLoja L ON L.idLoja = COALESCE(:l, V.idLoja) "
                                                      "WHERE V.idVenda = :v AND COALESCE(L.flENotas, 0) = 0"),
                                       {{QStringLiteral("l"), chaveOuNula(c, pIdLoja)}, {QStringLiteral("v"), venda}});
        const QString serie = texto(c, pCdSerie);
        if (!loja.isNull() && !serie.isEmpty()) {
            const qint64 numero = ProximoNumeroNFCe(c, loja.toLongLong(), serie);
            c.exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET cdNFC = :n WHERE idNFC = :id"),
                   {{QStringLiteral("n"), QString::number(numero)}, {QStringLiteral("id"), id}});
        }
        c.out(pIdNFC, id);
        c.setRetorno(1);
    });

    // The last NFC-e number a shop used in a series before this system
    // numbered it (its next NFC-e takes the number after). A number below one
    // already given is refused with @Retorno -1: a number is never given twice.
    db::ProcRegistry::add(QStringLiteral("SPUfisNumeracaoNFCe"), {pIdLoja, pCdSerie, pUltimo}, [](ProcContext& c) {
        const qint64 loja = chave(c, pIdLoja);
        const QString serie = texto(c, pCdSerie);
        const QVariant ultimo = c.in(pUltimo);
        if (loja <= 0 || serie.isEmpty() || ultimo.isNull() || ultimo.toLongLong() < 0 ||
            c.scalar(QStringLiteral("SELECT idLoja FROM tbgLoja WHERE idLoja = :l"), {{QStringLiteral("l"), loja}}).isNull()) {
            c.setRetorno(-1);
            return;
        }
        if (ultimo.toLongLong() < ultimoNumeroTravado(c, loja, serie)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("UPDATE fisNumeracaoNFCe SET nnUltimoNFC = :n WHERE idLoja = :l AND cdSerie = :s"),
               {{QStringLiteral("n"), ultimo.toLongLong()}, {QStringLiteral("l"), loja}, {QStringLiteral("s"), serie}});
        c.setRetorno(1);
    });

    // The access key the manager gave a row on sending, kept before anything
    // else is asked of it. @Retorno: rows changed.
    db::ProcRegistry::add(QStringLiteral("SPUfisNFC_Chave"), {pIdNFC, pChNFC}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET chNFC = :ch WHERE idNFC = :id"),
                                {{QStringLiteral("ch"), textoOuNulo(c, pChNFC)}, {QStringLiteral("id"), chave(c, pIdNFC)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // The gateway id of a row; an empty id clears it (the gateway refused
    // the document sent under it). @Retorno: rows changed.
    db::ProcRegistry::add(QStringLiteral("SPUfisNotaFiscalConsumidor_dsIDNota"), {pIdNFC, pIdNota}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET dsIDNota = :n WHERE idNFC = :id"),
                                {{QStringLiteral("n"), textoOuNulo(c, pIdNota)}, {QStringLiteral("id"), chave(c, pIdNFC)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // What the gateway says of a row; the situation follows the status text.
    db::ProcRegistry::add(QStringLiteral("SPUfisNFC_Situacao"),
                          {pIdNFC, pCdNFC, pChNFC, pSituacao, pMotivo, pDtEmissao, pDtAutorizacao, pDtCancelamento},
                          [](ProcContext& c) {
        const QString status = texto(c, pSituacao);
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET cdNFC = :cd, chNFC = :ch, nmSituacao = :st, "
                                               "dsMotivoStatus = :mo, dtEmissao = :de, dtAutorizacao = :da, dtCancelamento = :dc, "
                                               "idSituacao = :si WHERE idNFC = :id"),
                                {{QStringLiteral("cd"), textoOuNulo(c, pCdNFC)},
                                 {QStringLiteral("ch"), textoOuNulo(c, pChNFC)},
                                 {QStringLiteral("st"), status.isEmpty() ? QVariant() : QVariant(status.left(100))},
                                 {QStringLiteral("mo"), texto(c, pMotivo).left(250)},
                                 {QStringLiteral("de"), dataOuNula(c, pDtEmissao)},
                                 {QStringLiteral("da"), dataOuNula(c, pDtAutorizacao)},
                                 {QStringLiteral("dc"), dataOuNula(c, pDtCancelamento)},
                                 {QStringLiteral("si"), SituacaoNFCeDoStatus(status)},
                                 {QStringLiteral("id"), chave(c, pIdNFC)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    db::ProcRegistry::add(QStringLiteral("SPUfisNFC_dtCancelamento"), {pIdNFC, pDtCancelamento}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET dtCancelamento = :d WHERE idNFC = :id"),
                                {{QStringLiteral("d"), dataOuNula(c, pDtCancelamento)}, {QStringLiteral("id"), chave(c, pIdNFC)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // A coupon about to be sent under @dsIDNota. One open send per sale: the
    // open one must be settled first.
    db::ProcRegistry::add(QStringLiteral("SPIfisEnvioCupomENotas"), {pIdEnvio, pIdVenda, pIdNota, pIdUsuario}, [](ProcContext& c) {
        const qint64 venda = chave(c, pIdVenda);
        const QString id = texto(c, pIdNota);
        if (id.isEmpty()) recebiveis::Recusa(QStringLiteral("Envio de cupom sem ID."));
        if (c.scalar(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(),
                     {{QStringLiteral("v"), venda}}).isNull())
            recebiveis::Recusa(QStringLiteral("Envio de cupom: venda %1 inexistente.").arg(venda));
        const QVariant aberto = c.scalar(QStringLiteral("SELECT dsIDNota FROM fisEnvioCupomENotas WHERE idVenda = :v AND flEncerrado = 0"),
                                         {{QStringLiteral("v"), venda}});
        if (!aberto.isNull())
            recebiveis::Recusa(QStringLiteral("A venda já tem o cupom %1 em andamento no eNotas.").arg(aberto.toString()));
        const qint64 envio = c.exec(QStringLiteral("INSERT INTO fisEnvioCupomENotas (idVenda, dsIDNota, idUsuario, dtRegistro) "
                                                   "VALUES (:v, :n, :u, ivelo_now()) RETURNING idEnvioCupom"),
                                    {{QStringLiteral("v"), venda}, {QStringLiteral("n"), id}, {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)}})
                                 .cell(0, 0)
                                 .toLongLong();
        c.out(pIdEnvio, envio);
        c.setRetorno(envio);
    });

    // The gateway's status of a send; @flEncerrado 1 closes it (refused,
    // never received). A send already tied to its coupon stays as it is.
    db::ProcRegistry::add(QStringLiteral("SPUfisEnvioCupomENotas"), {pIdNota, pSituacao, pMotivo, pEncerrado}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisEnvioCupomENotas SET nmSituacao = :s, dsMotivoStatus = :m, "
                                               "flEncerrado = CASE WHEN :e = 1 THEN 1 ELSE flEncerrado END, dtAlteracao = ivelo_now() "
                                               "WHERE dsIDNota = :n AND idCupomFiscal IS NULL"),
                                {{QStringLiteral("s"), textoOuNulo(c, pSituacao)},
                                 {QStringLiteral("m"), texto(c, pMotivo).left(250)},
                                 {QStringLiteral("e"), flag(c, pEncerrado)},
                                 {QStringLiteral("n"), texto(c, pIdNota)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // Ties a send to the coupon row recorded for it and closes it. A send
    // tied already is refused: its coupon is recorded once.
    db::ProcRegistry::add(QStringLiteral("SPUfisEnvioCupomENotas_Cupom"), {pIdNota, pIdCupom}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE fisEnvioCupomENotas SET idCupomFiscal = :c, flEncerrado = 1, "
                                               "nmSituacao = 'Autorizada', dtAlteracao = ivelo_now() "
                                               "WHERE dsIDNota = :n AND idCupomFiscal IS NULL"),
                                {{QStringLiteral("c"), chave(c, pIdCupom)}, {QStringLiteral("n"), texto(c, pIdNota)}})
                             .rowsAffected;
        if (n != 1) recebiveis::Recusa(QStringLiteral("O cupom %1 já foi gravado.").arg(texto(c, pIdNota)));
        c.setRetorno(n);
    });
}

} // namespace database
