/*
 * Issues, consults and cancels NFC-e at the gateway, fetches their XML and voids number ranges.
 * Each operation first refuses to run inside an open transaction, then sends its request through a
 * Gateway built for the company, whose handler reads the answer. What the gateway reports is
 * written to the NFC-e row by stored procedures. The private consulta is the one place that
 * records a status, so sending and cancelling both end by going through it. The id stored in the
 * row is what tells a later send that an earlier one may have arrived.
 */
#include "NFCe_eNotas.h"
#include "DocumentoNFCe.h"
#include "LeituraNFCe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/net/HttpClient.h"

namespace enotas {

namespace {

// The id is encoded so that a slash or other reserved character in it cannot change the path.
QString recursoNota(const QString& id) {
    return QStringLiteral("/nfc-e/") + net::encodePathSegment(id);
}
} // namespace

// Needs DM and its connection to exist already, since both are read at construction.
TNFCe::TNFCe() : TNFCe(DM->ADOConnection1, Configuracao::Instalacao()) {}

TNFCe::TNFCe(db::Connection* conexao, Configuracao config)
    : m_conexao(conexao), m_config(std::move(config)) {}

// Messages the gateway raises are shown through Local, with the same flag used for the failure
// messages below.
Gateway TNFCe::gateway(const QString& empresa) {
    return Gateway(empresa, m_config, [](const QString& t) { Local->MSG_OK(t, true); });
}

// A rollback cannot undo what the gateway has done, and an open transaction would hold its locks
// while the network answers. Throws a logic_error, as this is a mistake of the calling code and
// not a condition to show the user.
void TNFCe::semTransacaoAberta() {
    if (m_conexao->InTransaction() > 0)
        throw std::logic_error("chamada ao eNotas com uma transação aberta");
}

// An empty id marks the row as not sent, which lets EnviarNFCe send it without asking the gateway
// first.
void TNFCe::gravaId(int idNFC, const QString& dsIDNota) {
    db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNotaFiscalConsumidor_dsIDNota"));
    sp.ParamByName(QStringLiteral("@idNFC")).Value = idNFC;
    sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
    sp.ExecProc();
}

// The row's stored id drives the flow: ask about an earlier id, store the new one, send, then keep
// or clear it by the outcome.
void TNFCe::EnviarNFCe(const QString& dsIDNota, int idNFC, bool flHomologacao,
                       const QString& EmpresaID) {
    // A row sent before without a known outcome is asked about first: the
    // gateway may hold it, and a second send would issue a second NFC-e.
    db::Query linha(m_conexao);
    linha.SQL.setText(QStringLiteral(
            "SELECT dsIDNota, idSituacao FROM fisNotaFiscalConsumidor WHERE idNFC = :n"));
    linha.ParamByName(QStringLiteral("n")).Value = idNFC;
    linha.Open();
    const QString anterior =
            linha.IsEmpty() ? QString()
                            : linha.FieldByName(QStringLiteral("dsIDNota")).AsString().trimmed();
    if (!anterior.isEmpty()) {
        QString danfe;
        Resultado r;
        consulta(anterior, idNFC, EmpresaID, danfe, &r);
        // Only a 404 shows that the gateway does not hold the earlier note. With any other answer,
        // or none, nothing is sent: the note either exists, and the consult handled it, or its
        // fate is still unknown.
        if (r.status != 404) return;
        gravaId(idNFC, QString());
    }

    // The document is read before the id is stored, so a failure while reading does not leave the
    // row marked as sent.
    const QByteArray corpo = LeNFCe(*m_conexao, idNFC, dsIDNota, flHomologacao).json();
    // Stored before the request goes out: if the program or network fails midway, the next attempt
    // finds the id and asks about it.
    gravaId(idNFC, dsIDNota);

    semTransacaoAberta();
    QString status;
    Gateway g = gateway(EmpresaID);
    const Resultado r =
            g.Executa(Operacao::EmissaoNFCe, "POST", QStringLiteral("/nfc-e"), corpo,
                      [&](const Resposta& resp) {
                          status = LeTexto(LeObjeto(resp.corpo), QStringLiteral("status"));
                      });
    // A refusal is a definite no, so the id is cleared and a corrected note can be sent at once.
    if (r.desfecho == Desfecho::Recusa) {
        gravaId(idNFC, QString());
        return;
    }
    // Other failures leave the outcome open. The id stays in the row, and the next call consults
    // it before sending.
    if (!r.ok()) return;
    if (status == StatusAutorizada)
        Local->MSG_OK(QStringLiteral("Nota enviada com sucesso!\rID da Nota: ") + dsIDNota);
    QString danfe;
    // Brings the number, access key and dates into the row, which the answer to the send is not
    // read for.
    ConsultarNota(dsIDNota, idNFC, flHomologacao, EmpresaID, danfe);
}

QString TNFCe::ConsultarNota(const QString& dsIDNota, int idNFC, bool flHomologacao,
                             const QString& EmpresaID, QString& urlDANFE) {
    Q_UNUSED(flHomologacao);
    return consulta(dsIDNota, idNFC, EmpresaID, urlDANFE, nullptr);
}

// Returns the status, or an empty text on failure, with urlDANFE cleared at the start so no old
// link survives. resultado may be null; EnviarNFCe passes it to see the HTTP status.
QString TNFCe::consulta(const QString& dsIDNota, int idNFC, const QString& EmpresaID,
                        QString& urlDANFE, Resultado* resultado) {
    urlDANFE.clear();
    semTransacaoAberta();
    QString status, danfe;
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(
            Operacao::Consulta, "GET", recursoNota(dsIDNota), {}, [&](const Resposta& resp) {
                const QJsonObject o = LeObjeto(resp.corpo);
                status = LeTexto(o, QStringLiteral("status"));
                danfe = LeTexto(o, QStringLiteral("linkDanfe"));
                const QString motivo = LeTexto(o, QStringLiteral("motivoStatus"));

                // The procedure receives every column at once, so the present row is loaded to
                // supply those the answer lacks. If the answer has no "numero", cdNFC is sent back
                // unchanged; without a row, the fallback is a null value.
                db::Query atual(m_conexao);
                atual.SQL.setText(
                        QStringLiteral("SELECT * FROM fisNotaFiscalConsumidor WHERE idNFC = :n"));
                atual.ParamByName(QStringLiteral("n")).Value = idNFC;
                atual.Open();
                auto daLinha = [&](const char* campo) {
                    return atual.IsEmpty() ? QVariant()
                                           : atual.FieldByName(QLatin1String(campo)).Value();
                };
                db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFC_Situacao"));
                sp.ParamByName(QStringLiteral("@idNFC")).Value = idNFC;
                // Going through QVariant accepts the number as a JSON number or as a string: 123
                // and "123" both give "123".
                sp.ParamByName(QStringLiteral("@cdNFC")).Value =
                        o.contains(QStringLiteral("numero"))
                                ? QVariant(o.value(QStringLiteral("numero")).toVariant().toString())
                                : daLinha("cdNFC");
                sp.ParamByName(QStringLiteral("@chNFC")).Value =
                        o.contains(QStringLiteral("chaveAcesso"))
                                ? QVariant(LeTexto(o, QStringLiteral("chaveAcesso")))
                                : daLinha("chNFC");
                sp.ParamByName(QStringLiteral("@dtAutorizacao")).Value =
                        o.contains(QStringLiteral("dataAutorizacao"))
                                ? QVariant(LeDataHora(o, QStringLiteral("dataAutorizacao")))
                                : daLinha("dtAutorizacao");
                sp.ParamByName(QStringLiteral("@dtEmissao")).Value =
                        o.contains(QStringLiteral("dataEmissao"))
                                ? QVariant(LeDataHora(o, QStringLiteral("dataEmissao")))
                                : daLinha("dtEmissao");
                // Taken only from the row, as CancelarNota writes this date; passing it back keeps
                // a consult from erasing it.
                sp.ParamByName(QStringLiteral("@dtCancelamento")).Value = daLinha("dtCancelamento");
                sp.ParamByName(QStringLiteral("@nmSituacao")).Value = status;
                sp.ParamByName(QStringLiteral("@dsMotivoStatus")).Value = motivo;
                sp.ExecProc();
            });
    // Copied before the test below, because the caller needs the status of a failed consult most
    // of all.
    if (resultado) *resultado = r;
    if (!r.ok()) return {};
    urlDANFE = danfe;
    return status;
}

// The result tells whether the gateway cancelled the note. A failure to store the date is shown to
// the user but still returns true, since the cancellation stands.
bool TNFCe::CancelarNota(const QString& dsIDNota, int idNFC, bool flHomologacao,
                         const QString& EmpresaID) {
    semTransacaoAberta();
    Gateway g = gateway(EmpresaID);
    if (!g.Executa(Operacao::CancelamentoNFCe, "DELETE", recursoNota(dsIDNota), {}, {}).ok())
        return false;
    try {
        db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFC_dtCancelamento"));
        sp.ParamByName(QStringLiteral("@idNFC")).Value = idNFC;
        sp.ParamByName(QStringLiteral("@dtCancelamento")).Value = Local->DataServidor();
        sp.ExecProc();
    } catch (const std::exception& e) {
        // The gateway cancelled it; the consult below still records the
        // status, so only the date is missing. Said, not hidden.
        Local->MSG_OK(QStringLiteral("A data do cancelamento não pôde ser gravada: ") +
                              ivelo::exceptionMessage(e),
                      true);
    }
    QString danfe;
    // Runs after the date is stored, so the consult reads it from the row and writes it back.
    ConsultarNota(dsIDNota, idNFC, flHomologacao, EmpresaID, danfe);
    Local->MSG_OK(QStringLiteral("Nota cancelada com sucesso!"));
    return true;
}

// Writes nothing to the database. The text stays empty if the handler is not run, so callers
// should treat empty as no XML.
QString TNFCe::ConsultaXML(const QString& dsIDNota, bool flHomologacao, const QString& EmpresaID) {
    Q_UNUSED(flHomologacao);
    semTransacaoAberta();
    QString xml;
    Gateway g = gateway(EmpresaID);
    g.Executa(Operacao::XmlNFCe, "GET", recursoNota(dsIDNota) + QStringLiteral("/xml"), {},
              [&](const Resposta& resp) { xml = resp.texto(); });
    return xml;
}

bool TNFCe::InutilizarNumeracaoNFCe(const QString& ID_Inutilizacao, const QString& Serie,
                                    const QString& NumeroInicial, const QString& Numerofinal,
                                    const QString& Justificativa, bool flHomologacao,
                                    const QString& EmpresaID) {
    // Trimmed for the test, so an id or justification of spaces alone is refused before a request
    // is made.
    if (ID_Inutilizacao.trimmed().isEmpty() || Justificativa.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("A inutilização precisa de um ID e de uma justificativa."),
                      true);
        return false;
    }
    semTransacaoAberta();
    // Series and numbers go as JSON strings, just as the caller typed them, so "001" keeps its
    // zeros.
    const QByteArray corpo =
            Json::objeto()
                    .add(QStringLiteral("id"), Json::texto(ID_Inutilizacao))
                    .add(QStringLiteral("ambienteEmissao"),
                         Json::texto(flHomologacao ? QStringLiteral("homologacao")
                                                   : QStringLiteral("producao")))
                    .add(QStringLiteral("serie"), Json::texto(Serie))
                    .add(QStringLiteral("numeroInicial"), Json::texto(NumeroInicial))
                    .add(QStringLiteral("numeroFinal"), Json::texto(Numerofinal))
                    .add(QStringLiteral("justificativa"), Json::texto(Justificativa.trimmed()))
                    .compacto();
    Gateway g = gateway(EmpresaID);
    // No handler is passed and no row is updated; the returned value is the only trace of the
    // outcome here.
    return g.Executa(Operacao::InutilizacaoNFCe, "POST", QStringLiteral("/nfc-e/inutilizacao"),
                     corpo, {})
            .ok();
}

} // namespace enotas
