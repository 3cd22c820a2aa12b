/*
 * Builds the SQL text for the four kinds of fiscal document the monitors list and sets its
 * parameter values. MontaConsulta picks one builder by the filter's kind, and that builder returns
 * a complete SELECT put together from shared pieces: the store heading, the store restriction and,
 * for issued documents, the gateway test and the number ordering. The builders give their columns
 * the same names, so whoever reads the rows need not know which table they came from. Optional
 * conditions are added to the text in the builders but bound in MontaConsulta under matching
 * tests, so the two sides have to change together.
 */
#include "ConsultaMonitor.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"

namespace monitor {

namespace {

// The store's report heading, from vwLoja L.
const QString ColunasLoja = QStringLiteral("L.idLoja, L.nmLoja, L.nmRazaoSocial, L.nmLogradouro, "
                                           "L.nnEndereco, L.nmBairro, L.nmCidade, L.sgEstado, "
                                           "formatarCNPJ(L.cdCNPJ) AS cdCNPJ, L.cdIE, L.cdIM ");

// The sale's own stock movement (type 3), one per sale.
QString movimentoVenda(const QString& venda) {
    // The MIN subquery keeps the join to a single row: a sale with type 3 movements 12 and 15
    // joins only 12, so its document is not listed twice. The LEFT JOIN keeps documents that have
    // no such movement. The argument is pasted in as SQL, so it must be a column name and not a
    // value.
    return QStringLiteral("LEFT JOIN estMovimento M ON M.idMovimento = (SELECT MIN(X.idMovimento) "
                          "FROM estMovimento X "
                          "WHERE X.idVenda = ") +
           venda + QStringLiteral(" AND X.idTipoMovimento = 3) ");
}

// Document numbers are digit texts: ordered as the numbers they are on both
// engines without casting a text that might not be one.
QString ordemNumero(const QString& coluna) {
    // Sorts by length without leading zeros, then by text. '0099' becomes '99' with length 2 and
    // comes before '100' with length 3, where a plain text order would put '100' before '99'.
    // Between texts of equal length, text order and number order agree. A null number counts as an
    // empty text of length 0.
    return QStringLiteral("LENGTH(LTRIM(COALESCE(") + coluna +
           QStringLiteral(", ''), '0')), LTRIM(COALESCE(") + coluna + QStringLiteral(", ''), '0')");
}

// Splits one table between the two routes by whether the row has a gateway note ID, so a document
// shows up under one route only. An empty text is not null and would put the row on the ENotas
// side. The piece starts with AND, so it has to follow an existing condition.
QString comGateway(Rota r, const QString& coluna) {
    return QStringLiteral(" AND ") + coluna +
           (r == Rota::ENotas ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
}

// Only the user's stores, whatever store key reached the query.
const QString RestricaoLoja =
        QStringLiteral("L.idLoja = :idLoja AND EXISTS (SELECT 1 FROM segUsuarioLoja UL WHERE "
                       "UL.idLoja = L.idLoja AND UL.idPessoa = :idUsuario)");

// Only a valid coupon (emitted, not cancelled) counts in the total: one
// sent without the manager's confirmation is no sale document.
QString cupons(const FiltroMonitor& f) {
    // Gives one row per event and not per coupon: a coupon issued and later cancelled appears
    // twice, with Data taken from each event and dtEmissao from the first event of type 1. The
    // amount is the sale's final total, or 0 when the sale has none. The inner joins leave out
    // coupons without an event or a sale.
    QString s =
            QStringLiteral(
                    "SELECT CF.idCupomFiscal AS id, CF.cdCupomFiscal AS cd, CF.chCupomFiscal AS "
                    "ch, TE.nmTipoEvento AS nmStatus, "
                    "E.idTipoEvento AS idStatus, E.dtEvento AS Data, "
                    "(SELECT MIN(X.dtEvento) FROM fisEventoCupomFiscal X WHERE X.idCupomFiscal = "
                    "CF.idCupomFiscal AND X.idTipoEvento = 1) AS dtEmissao, "
                    "C.cdCFOP, COALESCE(T.vlFinal, 0) AS vlMovimento, "
                    "CASE WHEN CF.idStatusCupomFiscal = 1 AND CF.flCancelado = 0 THEN 1 ELSE 0 END "
                    "AS flContabiliza, "
                    "CASE WHEN CF.idStatusCupomFiscal = 1 AND CF.flCancelado = 0 THEN "
                    "COALESCE(T.vlFinal, 0) ELSE 0 END AS vlContabiliza, "
                    "L.nmLoja AS nmEmitente, P.nmPessoa AS nmDestinatario, P.nmPessoa, "
                    "U.NomeEUsuario, CF.dsIDNota, "
                    "0 AS flManual, 1 AS flPossuiAnexo, '' AS cdSerie, V.cdVenda, E.dtEvento AS "
                    "dtExtrato, "
                    "COALESCE(FP.dsFormaPagamento, '') AS dsFormaPagamento, ") +
            ColunasLoja +
            QStringLiteral(
                    "FROM fisCupomFiscal CF "
                    "INNER JOIN fisEventoCupomFiscal E ON E.idCupomFiscal = CF.idCupomFiscal "
                    "INNER JOIN fisTipoEventoCupomFiscal TE ON TE.idTipoEvento = E.idTipoEvento "
                    "INNER JOIN tbgVenda V ON V.idVenda = CF.idVenda "
                    "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
                    "LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                    "LEFT JOIN vwUsuario U ON U.idUsuario = V.idUsuario "
                    "LEFT JOIN vwVendaTotal T ON T.idVenda = V.idVenda ") +
            movimentoVenda(QStringLiteral("V.idVenda")) +
            QStringLiteral("LEFT JOIN fisCFOP C ON C.idCFOP = M.idCFOP "
                           "LEFT JOIN vwFormaPagamentoVenda FP ON FP.idVenda = V.idVenda "
                           "WHERE ") +
            RestricaoLoja + comGateway(f.rota, QStringLiteral("CF.dsIDNota"));
    // The placeholder exists in the text only for a code above 0. MontaConsulta repeats this test
    // before it sets the value.
    if (f.cdVenda > 0) s += QStringLiteral(" AND V.cdVenda = :cdVenda");
    // The period applies to the event's date, not the coupon's emission: a coupon issued in March
    // and cancelled in April shows only its cancellation in a search for April.
    if (f.inicio) s += QStringLiteral(" AND ") + TPeriodo::Condicao(QStringLiteral("E.dtEvento"));
    // The coupon key after the number keeps the events of one coupon together even when two
    // coupons share a number, and the event date then puts them in sequence.
    return s + QStringLiteral(" ORDER BY ") + ordemNumero(QStringLiteral("CF.cdCupomFiscal")) +
           QStringLiteral(", CF.idCupomFiscal, E.dtEvento, E.idEventoCupomFiscal");
}

// A document's situation: none (or 0) is a document not sent yet.
const QString Situacao = QStringLiteral("COALESCE(SN.nmSituacaoNFe, 'PENDENTE') AS nmStatus, ");

// The store comes from the note itself and the sale is a LEFT JOIN, so a note without a sale is
// still listed, with no customer or sale code. The amount is that of the sale's stock movement, or
// 0 without one. A null situation is shown as 0, and since NULL = 1 is not true it also falls to
// the ELSE of both CASEs and stays out of the total.
QString nfce(const FiltroMonitor& f) {
    QString s = QStringLiteral("SELECT NF.idNFC AS id, NF.cdNFC AS cd, NF.chNFC AS ch, ") +
                Situacao +
                QStringLiteral("COALESCE(NF.idSituacao, 0) AS idStatus, NF.dtEmissao AS Data, "
                               "NF.dtEmissao, C.cdCFOP, "
                               "COALESCE(M.vlMovimento, 0) AS vlMovimento, "
                               "CASE WHEN NF.idSituacao = 1 THEN 1 ELSE 0 END AS flContabiliza, "
                               "CASE WHEN NF.idSituacao = 1 THEN COALESCE(M.vlMovimento, 0) ELSE 0 "
                               "END AS vlContabiliza, "
                               "L.nmLoja AS nmEmitente, P.nmPessoa AS nmDestinatario, P.nmPessoa, "
                               "U.NomeEUsuario, NF.dsIDNota, "
                               "0 AS flManual, 1 AS flPossuiAnexo, NF.cdSerie, V.cdVenda, "
                               "NF.dtEmissao AS dtExtrato, "
                               "COALESCE(FP.dsFormaPagamento, '') AS dsFormaPagamento, ") +
                ColunasLoja +
                QStringLiteral("FROM fisNotaFiscalConsumidor NF "
                               "LEFT JOIN fisSituacaoNFe SN ON SN.idSituacaoNFe = NF.idSituacao "
                               "LEFT JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
                               "INNER JOIN vwLoja L ON L.idLoja = NF.idLoja "
                               "LEFT JOIN tbgVenda V ON V.idVenda = NF.idVenda ") +
                movimentoVenda(QStringLiteral("NF.idVenda")) +
                QStringLiteral("LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                               "LEFT JOIN vwUsuario U ON U.idUsuario = NF.idUsuario "
                               "LEFT JOIN vwFormaPagamentoVenda FP ON FP.idVenda = NF.idVenda "
                               "WHERE ") +
                RestricaoLoja + comGateway(f.rota, QStringLiteral("NF.dsIDNota"));
    // With a sale code given, this condition also removes the notes that have no sale, because
    // their V.cdVenda is null.
    if (f.cdVenda > 0) s += QStringLiteral(" AND V.cdVenda = :cdVenda");
    if (f.inicio) s += QStringLiteral(" AND ") + TPeriodo::Condicao(QStringLiteral("NF.dtEmissao"));
    return s + QStringLiteral(" ORDER BY ") + ordemNumero(QStringLiteral("NF.cdNFC")) +
           QStringLiteral(", NF.idNFC");
}

// An issued note belongs to the store its outgoing stock movement left
// from; without a movement, to the emitter's first store.
QString nfeSaida(const FiltroMonitor& f) {
    // The amount is the note's own total, then the movement's, then 0: with no vlTotalNota and a
    // movement of 80.00 the row shows 80.00. The recipient is shown under a store's name when it
    // is the legal person of one of the stores, otherwise under its person name, and MIN settles
    // the case of several stores under one legal person. This builder does not use the filter's
    // sale code, and MontaConsulta leaves that value unbound to match.
    QString s = QStringLiteral("SELECT NF.idNFe AS id, NF.cdNFE AS cd, NF.chNFE AS ch, ") +
                Situacao +
                QStringLiteral(
                        "COALESCE(NF.idSituacaoNFe, 0) AS idStatus, NF.dtRegistro AS Data, "
                        "NF.dtEmissao, C.cdCFOP, "
                        "COALESCE(NF.vlTotalNota, M.vlMovimento, 0) AS vlMovimento, "
                        "CASE WHEN NF.idSituacaoNFe = 1 THEN 1 ELSE 0 END AS flContabiliza, "
                        "CASE WHEN NF.idSituacaoNFe = 1 THEN COALESCE(NF.vlTotalNota, "
                        "M.vlMovimento, 0) ELSE 0 END AS vlContabiliza, "
                        "L.nmLoja AS nmEmitente, "
                        "COALESCE((SELECT MIN(LD.nmLoja) FROM tbgLoja LD WHERE LD.idPessoaJuridica "
                        "= NF.idDestinatario), P.nmPessoa) AS nmDestinatario, "
                        "COALESCE((SELECT MIN(LD.nmLoja) FROM tbgLoja LD WHERE LD.idPessoaJuridica "
                        "= NF.idDestinatario), P.nmPessoa) AS nmPessoa, "
                        "U.NomeEUsuario, NF.dsIDNota, 0 AS flManual, 1 AS flPossuiAnexo, "
                        "NF.cdSerie, NULL AS cdVenda, "
                        "NF.dtEmissao AS dtExtrato, '' AS dsFormaPagamento, ") +
                ColunasLoja +
                QStringLiteral("FROM fisNotaFiscalEletronica NF "
                               "LEFT JOIN fisSituacaoNFe SN ON SN.idSituacaoNFe = NF.idSituacaoNFe "
                               "LEFT JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
                               "LEFT JOIN estMovimento M ON M.idMovimento = (SELECT "
                               "MIN(X.idMovimento) FROM estMovimento X "
                               "  WHERE X.idNFe = NF.idNFe AND X.idTipoMovimento = 11) "
                               "INNER JOIN vwLoja L ON L.idLoja = COALESCE(M.idLoja, "
                               "  (SELECT MIN(X.idLoja) FROM tbgLoja X WHERE X.idPessoaJuridica = "
                               "NF.idEmitente)) "
                               "LEFT JOIN vwPessoa P ON P.idPessoa = NF.idDestinatario "
                               "LEFT JOIN vwUsuario U ON U.idUsuario = NF.idUsuario "
                               "WHERE ") +
                RestricaoLoja + comGateway(f.rota, QStringLiteral("NF.dsIDNota"));
    // The period is tested on the registration date, the same column the row returns as Data.
    if (f.inicio)
        s += QStringLiteral(" AND ") + TPeriodo::Condicao(QStringLiteral("NF.dtRegistro"));
    return s + QStringLiteral(" ORDER BY ") + ordemNumero(QStringLiteral("NF.cdNFE")) +
           QStringLiteral(", NF.idNFe");
}

// A received note typed by hand has its XML only when one was attached.
QString nfeEntrada(const FiltroMonitor& f) {
    // The inner join on the first movement means a note without stock movement is not listed, and
    // the status shown is the movement's type, not a situation. All rows count in the total.
    // flPossuiAnexo is 0 only for a manual note with no file name: flManual 0 gives 1 even without
    // an attached file. There is no gateway test, so the route makes no difference here.
    QString s =
            QStringLiteral(
                    "SELECT NF.idNota AS id, NF.cdNota AS cd, NF.chNota AS ch, TM.dsTipoMovimento "
                    "AS nmStatus, "
                    "M.idTipoMovimento AS idStatus, NF.dtRegistro AS Data, NF.dtEmissao, C.cdCFOP, "
                    "COALESCE(NF.vlTotalNota, M.vlMovimento, 0) AS vlMovimento, 1 AS "
                    "flContabiliza, "
                    "COALESCE(NF.vlTotalNota, M.vlMovimento, 0) AS vlContabiliza, "
                    "P.nmPessoa AS nmEmitente, L.nmLoja AS nmDestinatario, P.nmPessoa, "
                    "U.NomeEUsuario, NULL AS dsIDNota, "
                    "NF.flManual, CASE WHEN NF.flManual = 1 AND ANF.nmArquivo IS NULL THEN 0 ELSE "
                    "1 END AS flPossuiAnexo, "
                    "'' AS cdSerie, NULL AS cdVenda, NF.dtEmissao AS dtExtrato, '' AS "
                    "dsFormaPagamento, ") +
            ColunasLoja +
            QStringLiteral(
                    "FROM fisNotaFiscal NF "
                    "INNER JOIN estMovimento M ON M.idMovimento = (SELECT MIN(X.idMovimento) FROM "
                    "estMovimento X WHERE X.idNota = NF.idNota) "
                    "INNER JOIN estTipoMovimento TM ON TM.idTipoMovimento = M.idTipoMovimento "
                    "LEFT JOIN fisCFOP C ON C.idCFOP = M.idCFOP "
                    "INNER JOIN vwLoja L ON L.idLoja = NF.idLoja "
                    "LEFT JOIN vwPessoa P ON P.idPessoa = NF.idEmitente "
                    "LEFT JOIN vwUsuario U ON U.idUsuario = NF.idUsuarioAutoriza "
                    "LEFT JOIN fisArquivoNotaFiscal ANF ON ANF.idArquivoNotaFiscal = (SELECT "
                    "MIN(X.idArquivoNotaFiscal) "
                    "  FROM fisArquivoNotaFiscal X WHERE X.idNotaFiscal = NF.idNota) "
                    "WHERE ") +
            RestricaoLoja;
    if (f.inicio)
        s += QStringLiteral(" AND ") + TPeriodo::Condicao(QStringLiteral("NF.dtRegistro"));
    // Ordered by registration and not by document number, with the key settling equal dates so
    // that the order stays the same between runs.
    return s + QStringLiteral(" ORDER BY NF.dtRegistro, NF.idNota");
}

} // namespace

// Leaves the query closed, with its text and values ready, and the caller opens it. The text has
// to be set before the values, because the parameters are looked up by the names that occur in it.
void MontaConsulta(db::Query& q, const FiltroMonitor& f) {
    q.Close();
    // A kind without a case here would leave the query with its former text, so a new kind needs
    // both a builder and a case.
    switch (f.tipo) {
    case Tipo::Cupom: q.SQL.setText(cupons(f)); break;
    case Tipo::NFCe: q.SQL.setText(nfce(f)); break;
    case Tipo::NFeSaida: q.SQL.setText(nfeSaida(f)); break;
    case Tipo::NFeEntrada: q.SQL.setText(nfeEntrada(f)); break;
    }
    // Both names occur in all four texts through RestricaoLoja, so they are set without a test.
    // The user comes from the session and not from the filter, so a caller cannot ask for another
    // user's stores.
    q.ParamByName(QStringLiteral("idLoja")).Value = f.idLoja;
    q.ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    // The kind is tested as well as the code because the two NF-e texts have no :cdVenda, whatever
    // the filter holds.
    if (f.cdVenda > 0 && (f.tipo == Tipo::Cupom || f.tipo == Tipo::NFCe))
        q.ParamByName(QStringLiteral("cdVenda")).Value = f.cdVenda;
    // Without an end date the period is the single day of the start: a start on the 10th and no
    // end searches the 10th to the 10th. An end without a start is ignored, as it is in the
    // builders.
    if (f.inicio) TPeriodo{*f.inicio, f.fim.value_or(*f.inicio)}.Vincula(q);
}

} // namespace monitor
