/*
 * Turns a list of instalment ids into previewed or printed boletos, with a form that merely holds
 * the query, the report and the event procedures. The ids become an SQL list, the query picks the
 * boletos still open for payment, the layout is loaded and bound to that same query, the rows are
 * marked as printed, and the report goes out last. The order matters: marking walks the rows that
 * loading left open, and the event is chosen by the kind and key read from the first of them.
 */
#include "ufrmImprimeBoleto.h"
#include "core/DialogSeam.h"
#include "banking/boleto/GeraBoleto.h"

#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/report/Expression.h"
#include "database/SqlPessoa.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

// Outside any namespace, as the resource system requires: the program's own
// layouts, used when the report folder has none.
static void iniciaModelosBoleto() { Q_INIT_RESOURCE(BoletoUnificado); }

namespace {

// The ids of the comma-separated text; only whole numbers reach the SQL.
QList<qint64> chaves(const QString& lista) {
    // Works piece by piece, so a bad piece drops out without spoiling the rest: "12, abc, 0, 7"
    // gives 12 and 7. The ids go into the SQL text itself, not into parameters, which is why each
    // one passes through a number first.
    QList<qint64> out;
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // The trim accepts the ", " separator that Imprime writes between ids.
        const qint64 id = parte.trimmed().toLongLong(&ok);
        if (ok && id > 0) out << id;
    }
    return out;
}

// The payer's document as printed: a CPF for a person, a CNPJ for a company.
const char* DocumentoFormatado = "CASE WHEN B.flSacadoPessoaFisica = 1 THEN "
                                 "formatarCPF(B.cdCPFSacado) ELSE formatarCNPJ(B.cdCPFSacado) END";

} // namespace

// The query and both event procedures are bound to the program's shared connection, the one
// registraImpressao opens its transaction on; on another connection their writes would fall
// outside it.
TfrmImprimeBoleto::TfrmImprimeBoleto(QWidget* parent)
    : TfrmSimples(parent),
      qryImpBoleto(DM->ADOConnection1),
      spiEventoVenda(DM->ADOConnection1, QStringLiteral("SPItbgEventoVenda")),
      SPIEventoDuplicata(DM->ADOConnection1, QStringLiteral("SPIfinDuplicataEvento")) {
    setObjectName(QStringLiteral("frmImprimeBoleto"));
    setWindowTitle(QStringLiteral("Impressão de Boleto"));
}

// Opens the rows the whole printing works on and leaves the query at the first one. The ids and
// the SQL fragments are put in by one arg call with several values, so a percent sign inside one
// value is not taken for a place marker of another.
void TfrmImprimeBoleto::abreBoletos() {
    const QString documento = QString::fromLatin1(DocumentoFormatado);
    // The query may still be open from an earlier MontaRelatorio, so it is closed and its
    // parameters emptied before the text is replaced.
    qryImpBoleto.Close();
    qryImpBoleto.Parameters.Clear();
    // The instalment's latest boleto, still standing (no cancellation sent or
    // queued) and registered; paid or replaced instalments are left out.
    qryImpBoleto.SQL.setText(
            QStringLiteral(
                    "SELECT B.idBoleto, B.idFatura, B.idContaBancaria, B.idBanco, B.nnNossoNumero, "
                    "B.dsNossoNumero, B.dsLocalPagamento, "
                    "B.nmCedente, B.cdCNPJCedente, B.dsAgenciaCodCedente, B.cdCedente, "
                    "B.dsEnderecoCedente, B.dtDocumento, B.nnDocumento, "
                    "B.cdEspecieDoc, B.nnEspecieDoc, B.cdAceite, B.cdCarteira, B.cdEspecie, "
                    "B.vlDocumento, B.dtVencimento, B.dtEmissao, "
                    "B.nmSacado, B.cdCPFSacado, B.flSacadoPessoaFisica, B.nmEnderecoSacado, "
                    "B.nnEnderecoSacado, B.nmBairroSacado, "
                    "B.nmCidadeSacado, B.cdUFSacado, B.cdCEPSacado, B.cdCodBarras, "
                    "B.dsLinhaDigitavel, B.dsInstrucoes1, B.dsInstrucoes2, "
                    "B.dsInstrucoes3, B.dsInstrucoes4, B.dsInstrucoes5, B.dsInstrucoes6, "
                    "B.idLojaEmite, B.idUnidadeEmite, B.flImpresso, "
                    "B.codQrcode, B.codUrlQrcode, B.dtPago, B.dtCredito, B.vlLiquido, B.dtTarifa, "
                    "B.vlTarifa, B.idUsuarioProcessa, "
                    "ivelo_now() AS dtProcessamento, "
                    "TRIM(COALESCE(B.nmSacado, '')) || ' - ' || COALESCE(%1, '') AS "
                    "nmSacadoComCPF, "
                    "CASE WHEN B.flSacadoPessoaFisica = 1 THEN 'CPF' ELSE 'CNPJ' END AS TipoDoc, "
                    "F.cdReferencia, "
                    "COALESCE(F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro) AS idChave, "
                    "COALESCE(V.cdVenda, D.cdDuplicata, F.idMovimentoFinanceiro) AS Codigo, "
                    "CASE WHEN F.idVenda IS NOT NULL THEN 'Venda: ' WHEN F.idDuplicata IS NOT NULL "
                    "THEN 'Duplicata: ' ELSE 'Remessa: ' END AS Tipo, "
                    "CASE WHEN F.idVenda IS NULL AND F.idDuplicata IS NULL THEN 'Remessa de Loja' "
                    "ELSE 'Compra nas óticas zorvi' END AS dsServicos, "
                    "COALESCE(LV.nmLoja, LD.nmLoja, LE.nmLoja) AS nmLoja, "
                    "COALESCE(E.nmLogradouro, '') || ', ' || COALESCE(P.nnEndereco, '') || "
                    "  CASE WHEN TRIM(COALESCE(P.dsComplemento, '')) <> '' THEN ' - ' || "
                    "TRIM(P.dsComplemento) ELSE '' END AS dsEndereco1, "
                    "COALESCE(%3, '') || ' - ' || COALESCE(%4, '') || ' - ' || "
                    "COALESCE(%5, '') || ' - ' || "
                    "  COALESCE(E.cdCEP, '') AS dsEndereco2, "
                    "CASE WHEN F.idVenda IS NOT NULL THEN 1 WHEN F.idDuplicata IS NOT NULL THEN 2 "
                    "ELSE 3 END AS nnTipo, "
                    "BC.nmBanco, BC.cdBancoBoleto, "
                    "%1 AS CpfCnpjFormatado, "
                    "formatarCNPJ(B.cdCNPJCedente) AS cdCNPJCedenteFormatado "
                    "FROM finBoleto B "
                    "INNER JOIN vwFatura F ON F.idFatura = B.idFatura "
                    "INNER JOIN finBanco BC ON BC.idBanco = B.idBanco "
                    "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "
                    "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
                    "LEFT JOIN tbgLoja LV ON LV.idLoja = V.idLoja "
                    "LEFT JOIN tbgLoja LD ON LD.idLoja = D.idLoja "
                    "LEFT JOIN tbgLoja LE ON LE.idLoja = B.idLojaEmite "
                    "%6%7"
                    // The instalment's latest boleto, looked up for each instalment asked.
                    "WHERE B.idBoleto = (SELECT MAX(UB.idBoleto) FROM finBoleto UB WHERE "
                    "UB.idFatura = B.idFatura) "
                    "AND F.flExcluida = 0 AND F.dtPago IS NULL AND B.flPixPendente = 0 "
                    "  AND NOT EXISTS (SELECT 1 FROM finBoletoArquivoRemessa R WHERE R.idBoleto = "
                    "B.idBoleto AND R.cdMovimento = '02') "
                    "  AND B.idFatura IN %2 "
                    "ORDER BY B.dtVencimento, B.idBoleto")
                    .arg(documento, db::Dialect::inList(chaves(idFaturas)),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmBairro")),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmCidade")),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("sgEstado")),
                         sqlpessoa::JuntaPessoa(QStringLiteral("P"),
                                                QStringLiteral("COALESCE(V.idPessoa, D.idPessoa)")),
                         sqlpessoa::JuntaEndereco(QStringLiteral("E"),
                                                  QStringLiteral("P.idLogradouro"))));
    Local->AbreConexao(qryImpBoleto);
    qryImpBoleto.First();
    // An empty result resets the kind to 0, so no value from an earlier opening survives. Rows
    // come by due date and then boleto id, so the first row is the earliest due; its kind and key
    // decide where the printing event is written.
    nnTipo =
            qryImpBoleto.Eof() ? 0 : qryImpBoleto.FieldByName(QStringLiteral("nnTipo")).AsInteger();
    ChaveID = qryImpBoleto.Eof() ? 0
                                 : qryImpBoleto.FieldByName(QStringLiteral("idChave")).AsInteger();
}

void TfrmImprimeBoleto::MontaRelatorio() {
    // The dataset is opened before the layout is loaded, so the report is bound to rows already
    // read. Errors from here are not caught in ImprimeBoleto and reach its caller, with nothing
    // marked yet.
    abreBoletos();
    const QString layout = flBoletoGrande ? LayoutGrande : LayoutNormal;
    if (!Local->CarregaRelatorio(layout, frxReportBoleto)) {
        // Qt resources linked in from a static library must be initialised by hand, or the
        // ":/reports/" path may not be found. Repeating the call on a later printing does no harm.
        iniciaModelosBoleto();
        // The built-in layout has the same base name with another extension: "BoletoUnificado.fr3"
        // is looked up as ":/reports/BoletoUnificado.ivr". A new layout needs its resource under
        // that rule to have a fallback.
        QFile padrao(QStringLiteral(":/reports/") +
                     QString(layout).replace(QStringLiteral(".fr3"), QStringLiteral(".ivr")));
        if (!padrao.open(QIODevice::ReadOnly))
            throw ivelo::Exception(QStringLiteral("O modelo do boleto não está no programa."));
        frxReportBoleto.loadFromXml(padrao.readAll());
    }
    frxReportBoleto.setVariableExpression(
            QStringLiteral("Aplicacao"),
            report::quoted(TituloPrograma() + QStringLiteral(" - Versão ") + Local->Versao));
    frxReportBoleto.setDataset(QStringLiteral("Boleto"), qryImpBoleto);
}

// The printed marks and the event are one write: a boleto handed to a
// customer is always known as printed (its cancellation then goes to the
// bank), and the event is written with them or not at all.
void TfrmImprimeBoleto::registraImpressao() {
    // With no boleto to mark there is no sale or duplicata either, so no transaction is opened and
    // no event written.
    if (qryImpBoleto.RecordCount() == 0) return;
    db::TransactionGuard tx(DM->ADOConnection1);
    for (qryImpBoleto.First(); !qryImpBoleto.Eof(); qryImpBoleto.Next())
        uBoleto::MarcaBoletoImpresso(
                qryImpBoleto.FieldByName(QStringLiteral("idBoleto")).AsInteger());
    // The loop ends past the last row, and the report reads this same dataset, so it is put back
    // at the start.
    qryImpBoleto.First();
    // Kind 1 goes to the sale and kind 2 to the duplicata. A financial entry, kind 3, gets its
    // boletos marked but no event.
    if (nnTipo == 1) {
        spiEventoVenda.Parameters.Clear();
        spiEventoVenda.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
        spiEventoVenda.ParamByName(QStringLiteral("@idPessoa")).Value = Local->idUsuario;
        spiEventoVenda.ParamByName(QStringLiteral("@idTipoEvento")).Value = TipoEventoImpressao;
        spiEventoVenda.ParamByName(QStringLiteral("@dtEvento")).Value = Local->DataServidor();
        spiEventoVenda.ParamByName(QStringLiteral("@dsEvento")).Value = EventoImpressao;
        spiEventoVenda.ExecProc();
        // Checked before the commit: when the procedure returns no key the marks are not committed
        // either.
        spiEventoVenda.ExigeChave(
                QStringLiteral("O evento de impressão do boleto não foi gravado na venda."));
    } else if (nnTipo == 2) {
        SPIEventoDuplicata.Parameters.Clear();
        SPIEventoDuplicata.ParamByName(QStringLiteral("@dsEvento")).Value = EventoImpressao;
        SPIEventoDuplicata.ParamByName(QStringLiteral("@idDuplicata")).Value = ChaveID;
        SPIEventoDuplicata.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        SPIEventoDuplicata.ParamByName(QStringLiteral("@idTipoEvento")).Value = TipoEventoImpressao;
        SPIEventoDuplicata.ExecProc();
        SPIEventoDuplicata.ExigeChave(
                QStringLiteral("O evento de impressão do boleto não foi gravado na duplicata."));
    }
    tx.Commit();
}

void TfrmImprimeBoleto::Imprime(const QList<int>& idFaturas, bool flBoletoGrande, bool Visualiza) {
    QStringList ids;
    for (int id : idFaturas) ids << QString::number(id);
    // The form lives for this call alone; its query and report are destroyed on return.
    TfrmImprimeBoleto f;
    f.idFaturas = ids.join(QStringLiteral(", "));
    f.flBoletoGrande = flBoletoGrande;
    f.ImprimeBoleto(Visualiza);
}

void TfrmImprimeBoleto::ImprimeBoleto(bool Visualiza) {
    // Marking comes after the layout is known to load and before anything is shown. A failed mark
    // ends the method here, so no paper leaves without its record, while a preview closed without
    // printing still counts as printed.
    MontaRelatorio();
    try {
        registraImpressao();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    if (Visualiza)
        frxReportBoleto.showPreview(this);
    else
        frxReportBoleto.print(false, this);
}
