/*
 * Issues, resumes, consults and cancels NFC-e coupons at the eNotas gateway and records the
 * outcome in the database. Each emission is stored as an open send before the request; the answer
 * then closes it, leaves it open, or leads to the coupon being written. For a sale that may have
 * an open send, RetomaEnvio has to come before a new EmitirCFe, or a coupon already authorised
 * could be issued twice. Requests run on the calling thread with no transaction open, while
 * database work and messages pass through NaPrincipal.
 */
#include "CFe_eNotas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"
#include "fiscal/ibpt/IBPT.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/net/HttpClient.h"

namespace enotas {

namespace {

// Its length counts against the limit in TamanhoMaximoMotivo, so changing this text changes how
// long a reason may be.
const QString PrefixoCancelamento = QStringLiteral("Cupom fiscal cancelado, motivo: ");

// The document number of an NFC-e access key (positions 26 to 34), without
// its leading zeros.
QString numeroDaChave(const QString& chave) {
    // Index 25 is the 26th character. A slice of "000000123" becomes "123", and "000000000"
    // becomes "0" because the loop keeps the last digit. A key too short to reach that position
    // gives an empty text.
    QString n = chave.mid(25, 9);
    while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

QString traco() { return QStringLiteral("==================================="); }

} // namespace

// Decides whether a send is closed, so a status missing from this list leaves the send open. Case
// and outer spaces are ignored here, unlike the direct comparisons with StatusAutorizada.
bool StatusRecusado(const QString& status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("negada") || s == QLatin1String("rejeitada") ||
           s == QLatin1String("denegada");
}

TCFe::TCFe() : TCFe(DM->ADOConnection1, Configuracao::Instalacao()) {}

TCFe::TCFe(db::Connection* conexao, Configuracao config)
    : m_conexao(conexao), m_config(std::move(config)) {
    // Adapts ibpt::Consulta to the types the emission uses: gtin is passed as codigo, and only the
    // three tax values and the source are kept from the reply. EmitirCFe passes this member to
    // CalculaPercentuais.
    ConsultaIBPT = [](const PedidoIBPT& p) {
        ibpt::ProdutoIBPT q;
        q.token = p.token;
        q.cnpj = p.cnpj;
        q.codigo = p.gtin;
        q.descricao = p.descricao;
        q.uf = p.uf;
        q.ncm = p.ncm;
        q.valor = p.valor;
        const ibpt::TImpIBPT r = ibpt::Consulta(q);
        return ImpostoIBPT{r.vlNacional, r.vlEstadual, r.vlMunicipal, r.Fonte};
    };
}

// The prefix takes 32 characters, so a reason may have 318 and the stored event text stays within
// 350. CancelarCFe joins the two without measuring them, so the caller applies this limit.
int TCFe::TamanhoMaximoMotivo() { return 350 - static_cast<int>(PrefixoCancelamento.size()); }

// The message callback keeps a pointer to this object, so the gateway must not outlive the TCFe
// that made it.
Gateway TCFe::gateway(const QString& empresa) {
    return Gateway(empresa, m_config, [this](const QString& t) { aviso(t); });
}

// Called from a worker, this returns only after MSG_OK has finished on the main thread, which is
// why the text can be captured by reference.
void TCFe::aviso(const QString& texto, bool erro) {
    fiscal::NaPrincipal([&] { Local->MSG_OK(texto, erro); });
}

// A coupon accepted by the gateway cannot be undone by a database rollback, so a request inside a
// transaction could leave the two sides disagreeing. An open transaction is treated as a
// programming error: it throws instead of returning a failure.
void TCFe::semTransacaoAberta() {
    if (fiscal::NaPrincipal([this] { return m_conexao->InTransaction(); }) > 0)
        throw std::logic_error("chamada ao eNotas com uma transação aberta");
}

// With encerra true the send is closed and EnvioAberto no longer finds it, which frees the sale
// for a new emission. With false only the status and reason change, and RetomaEnvio will ask about
// the same id again.
void TCFe::atualizaEnvio(const QString& dsIDNota, const QString& status, const QString& motivo,
                         bool encerra) {
    fiscal::NaPrincipal([&] {
        db::StoredProc sp(m_conexao, QStringLiteral("SPUfisEnvioCupomENotas"));
        sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
        sp.ParamByName(QStringLiteral("@nmSituacao")).Value = status;
        sp.ParamByName(QStringLiteral("@dsMotivoStatus")).Value = motivo;
        sp.ParamByName(QStringLiteral("@flEncerrado")).Value = encerra ? 1 : 0;
        sp.ExecProc();
    });
}

// Writes the coupon and links it to its send in one transaction, so neither stays without the
// other. An exception in either procedure skips the commit, comes back through NaPrincipal and is
// shown to the user. A false therefore means that the coupon exists at the gateway but not here,
// and the callers report failure without closing the send.
bool TCFe::gravaAutorizado(const QString& dsIDNota, int idVenda, const QString& chave) {
    try {
        fiscal::NaPrincipal([&] {
            db::TransactionGuard tx(*m_conexao);
            db::StoredProc sp(m_conexao, QStringLiteral("SPIfisCupomFiscal3"));
            sp.ParamByName(QStringLiteral("@idCupomFiscal")).Direction = db::ParamDirection::Output;
            sp.ParamByName(QStringLiteral("@cdCupomFiscal")).Value = numeroDaChave(chave);
            sp.ParamByName(QStringLiteral("@chCupomFiscal")).Value = chave;
            sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = 1;
            sp.ParamByName(QStringLiteral("@dsEvento")).Value =
                    QStringLiteral("Cupom fiscal emitido");
            sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
            sp.ExecProc();
            // Must run second: it needs the coupon key that the first procedure returns in its
            // output parameter.
            db::StoredProc liga(m_conexao, QStringLiteral("SPUfisEnvioCupomENotas_Cupom"));
            liga.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
            liga.ParamByName(QStringLiteral("@idCupomFiscal")).Value =
                    sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value;
            liga.ExecProc();
            tx.Commit();
        });
        return true;
    } catch (const std::exception& e) {
        aviso(QStringLiteral("O cupom %1 foi autorizado pelo eNotas, mas não pôde ser gravado. "
                             "Tente emitir novamente: "
                             "o cupom autorizado será gravado, sem emitir outro.\r\r%2")
                      .arg(dsIDNota, ivelo::exceptionMessage(e)));
        return false;
    }
}

// An empty text means that the sale has no open send, which RetomaEnvio takes as nothing to
// resume.
QString TCFe::EnvioAberto(int idVenda) {
    return fiscal::NaPrincipal([&] {
        return m_conexao
                ->scalar(QStringLiteral("SELECT dsIDNota FROM fisEnvioCupomENotas WHERE idVenda = "
                                        ":v AND flEncerrado = 0"),
                         [&] {
                             db::Params p;
                             p.ParamByName(QStringLiteral("v")).Value = idVenda;
                             return p;
                         }())
                .toString();
    });
}

// Returns true only when the coupon was authorised and also recorded. A false covers a refusal, an
// uncertain outcome, an answer that is not an authorisation and a failed recording; the state of
// the send tells them apart, not the return value.
bool TCFe::EmitirCFe(const QString& dsIDNota, int idVenda, bool flHomologacao,
                     const QString& EmpresaID, QString& StatusRetorno, QString& MotivoStatus) {
    // Cleared first so that no early return or exception leaves the true of an earlier sale
    // behind; it is set again only after the coupon is recorded.
    fiscal::NaPrincipal([] { Local->flEmitiu = false; });
    StatusRetorno.clear();
    MotivoStatus.clear();

    // The document: read on the main thread, the IBPT estimates asked here.
    LeituraCupom leitura = fiscal::NaPrincipal([&] {
        return LeCupom(*m_conexao, idVenda, dsIDNota, flHomologacao, Local->DataServidor());
    });
    CalculaPercentuais(leitura, ConsultaIBPT);
    // The body is built before the send is recorded, so an exception while reading, estimating or
    // serialising leaves no open send.
    const QByteArray corpo = leitura.documento.json();

    // The send is recorded before the call: whatever happens next, its id
    // is kept for the sale until the gateway's answer settles it.
    fiscal::NaPrincipal([&] {
        db::StoredProc sp(m_conexao, QStringLiteral("SPIfisEnvioCupomENotas"));
        sp.ParamByName(QStringLiteral("@idEnvioCupom")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
        sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    });

    // Comes after the recording on purpose: inside an open transaction that record could still be
    // rolled back while the gateway kept the coupon.
    semTransacaoAberta();
    // Both conditions are needed, the caller's request and the permission, before any diagnostic
    // text is shown.
    const bool diagnostico = Debugar && DiagnosticoLiberado();
    bool autorizado = false;
    QString chave;
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(
            Operacao::EmissaoCupom, "POST", QStringLiteral("/nfc-e"), corpo,
            [&](const Resposta& resp) {
                const QJsonObject o = LeObjeto(resp.corpo);
                StatusRetorno = LeTexto(o, QStringLiteral("status"));
                MotivoStatus = LeTexto(o, QStringLiteral("motivoStatus"));
                if (StatusRetorno == StatusAutorizada) {
                    chave = LeTexto(o, QStringLiteral("chaveAcesso"));
                    // Set after the key is read, so if that read throws, the answer does not count
                    // as authorised.
                    autorizado = true;
                }
            },
            [&](const Resposta& resp) {
                if (!diagnostico) return;
                // The reply may echo the customer's document: it is masked as in the request.
                QString retorno = resp.texto();
                const QString documento = leitura.documento.cliente.cpfCnpj.trimmed();
                // Replacing an empty text would insert asterisks all through the reply, so a sale
                // without a customer document skips the masking. An 11-digit document becomes 11
                // asterisks.
                if (!documento.isEmpty())
                    retorno.replace(documento, QString(documento.size(), QLatin1Char('*')));
                aviso(QStringLiteral("empresaId: ") + EmpresaID + QStringLiteral("\r\r") + traco() +
                              QStringLiteral("\r") + QStringLiteral("Comando de envio: ") +
                              QStringLiteral("\r\r") +
                              QString::fromUtf8(leitura.documento.json(true)) +
                              QStringLiteral("\r\r") + traco() + QStringLiteral("\r") +
                              QStringLiteral("Comando de retorno: ") + QStringLiteral("\r") +
                              QStringLiteral("Código de retorno: ") + QString::number(resp.status) +
                              QStringLiteral("\r\r") + retorno,
                      false);
            });

    switch (r.desfecho) {
    case Desfecho::Recusa:
        // The HTTP status stands in for the document status, so a refusal with 400 is stored as
        // "400". The send is closed, and a corrected sale can be sent under a new one.
        atualizaEnvio(dsIDNota, QString::number(r.status), QString(), true);
        return false;
    case Desfecho::Incerto:
        // Kept open: the next attempt asks the gateway about this id first.
        return false;
    case Desfecho::Sucesso: break;
    }
    if (!autorizado) {
        // The request went through but the coupon is not authorised. A refused status closes the
        // send; any other leaves it open for RetomaEnvio to settle later.
        atualizaEnvio(dsIDNota, StatusRetorno, MotivoStatus, StatusRecusado(StatusRetorno));
        return false;
    }
    if (!gravaAutorizado(dsIDNota, idVenda, chave)) {
        // The coupon is valid at the gateway, so the send must stay open: the next RetomaEnvio
        // finds it authorised and records it without issuing another.
        atualizaEnvio(dsIDNota, StatusRetorno, MotivoStatus, false);
        return false;
    }
    fiscal::NaPrincipal([] { Local->flEmitiu = true; });
    return true;
}

// The result has three states. No value means nothing is pending and a new emission may go; true
// means the earlier coupon was authorised and is now recorded; false means the earlier send is
// still unsettled, and emitting again could duplicate it.
std::optional<bool> TCFe::RetomaEnvio(int idVenda, bool flHomologacao, const QString& EmpresaID,
                                      QString& StatusRetorno, QString& MotivoStatus) {
    Q_UNUSED(flHomologacao);
    StatusRetorno.clear();
    MotivoStatus.clear();
    const QString id = EnvioAberto(idVenda);
    if (id.isEmpty()) return std::nullopt;
    semTransacaoAberta();
    QString chave;
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(
            Operacao::Consulta, "GET", QStringLiteral("/nfc-e/") + net::encodePathSegment(id), {},
            [&](const Resposta& resp) {
                const QJsonObject o = LeObjeto(resp.corpo);
                StatusRetorno = LeTexto(o, QStringLiteral("status"));
                MotivoStatus = o.value(QStringLiteral("motivoStatus")).toString();
                if (StatusRetorno == StatusAutorizada)
                    chave = LeTexto(o, QStringLiteral("chaveAcesso"));
            });
    // Tested ahead of the general failure check, because an id unknown to the gateway is a
    // definite answer and frees the sale, while other failures do not.
    if (r.status == 404) {
        // The gateway never took it: a new send may go.
        atualizaEnvio(id, QStringLiteral("404"), QString(), true);
        return std::nullopt;
    }
    // A failed consultation settles nothing, so the send stays open and a new emission is held
    // back.
    if (!r.ok()) return false;
    if (StatusRetorno == StatusAutorizada) {
        // If recording fails again, the send is left as it was and the next attempt repeats this
        // path.
        if (!gravaAutorizado(id, idVenda, chave)) return false;
        fiscal::NaPrincipal([] { Local->flEmitiu = true; });
        return true;
    }
    // Refused, or no longer valid at the gateway: no coupon to record.
    if (StatusRecusado(StatusRetorno) || StatusRetorno == QLatin1String("Cancelada") ||
        StatusRetorno == QLatin1String("Inutilizada")) {
        // Closing the send before returning no value keeps the next EnvioAberto from finding this
        // dead id again.
        atualizaEnvio(id, StatusRetorno, MotivoStatus, true);
        return std::nullopt;
    }
    // Any remaining status is treated as undecided: the latest text is saved and the sale keeps
    // waiting on this id.
    atualizaEnvio(id, StatusRetorno, MotivoStatus, false);
    return false;
}

// Returns true only when the cancellation is also recorded as an event. The gateway is consulted
// first, which makes the method repeatable after a failed recording.
bool TCFe::CancelarCFe(const QString& dsIDNota, int idCupomFiscal, const QString& dsMotivo,
                       bool flHomologacao, const QString& EmpresaID) {
    Q_UNUSED(flHomologacao);
    semTransacaoAberta();
    Gateway g = gateway(EmpresaID);
    const QString recurso = QStringLiteral("/nfc-e/") + net::encodePathSegment(dsIDNota);
    // A cancellation whose record was lost is recorded without cancelling
    // again: the gateway would refuse a second cancellation.
    QString status;
    // This gateway gets a callback that shows nothing, since the consultation is only a
    // preliminary check. If it fails, status stays empty and the cancellation below is attempted
    // as usual.
    Gateway calado(EmpresaID, m_config, [](const QString&) {});
    calado.Executa(Operacao::Consulta, "GET", recurso, {}, [&](const Resposta& resp) {
        status = LeObjeto(resp.corpo).value(QStringLiteral("status")).toString();
    });
    if (status != QLatin1String("Cancelada")) {
        // A cancellation that does not succeed ends here, so no event is written for a coupon that
        // may still be valid.
        if (!g.Executa(Operacao::CancelamentoCupom, "DELETE", recurso, {}, {}).ok()) return false;
    }
    try {
        fiscal::NaPrincipal([&] {
            db::TransactionGuard tx(*m_conexao);
            db::StoredProc sp(m_conexao, QStringLiteral("SPIfisEventoCupomFiscal"));
            sp.ParamByName(QStringLiteral("@idEventoCupomFiscal")).Direction =
                    db::ParamDirection::Output;
            sp.ParamByName(QStringLiteral("@dsEvento")).Value = PrefixoCancelamento + dsMotivo;
            sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value = idCupomFiscal;
            // Type 2 goes with the cancellation text here, as type 1 goes with the emission text
            // in gravaAutorizado.
            sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = 2;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ExecProc();
            tx.Commit();
        });
    } catch (const std::exception& e) {
        // Trying again works because the next call finds the status "Cancelada", skips the DELETE
        // and goes straight to writing the event.
        aviso(QStringLiteral("O cupom %1 foi cancelado no eNotas, mas o cancelamento não pôde ser "
                             "gravado. "
                             "Cancele novamente para gravá-lo.\r\r%2")
                      .arg(dsIDNota, ivelo::exceptionMessage(e)));
        return false;
    }
    return true;
}

// Adds file names to what ConsultarNota returns: an id of "abc" gives "abc.pdf" and "abc.xml".
// Nothing is downloaded, and without a status the names stay empty.
QString TCFe::ConsultarNota_Completo(const QString& dsIDNota, bool flHomologacao,
                                     const QString& EmpresaID, QString& urlDANFE,
                                     QString& nmArquivoDanfe, QString& urlXML,
                                     QString& nmArquivoXML) {
    urlDANFE.clear();
    nmArquivoDanfe.clear();
    urlXML.clear();
    nmArquivoXML.clear();
    const QString status = ConsultarNota(dsIDNota, flHomologacao, EmpresaID, urlDANFE, urlXML);
    if (!status.isEmpty()) {
        nmArquivoDanfe = dsIDNota + QStringLiteral(".pdf");
        nmArquivoXML = dsIDNota + QStringLiteral(".xml");
    }
    return status;
}

QString TCFe::ConsultarNota(const QString& dsIDNota, bool flHomologacao, const QString& EmpresaID,
                            QString& urlDANFE, QString& urlXML) {
    Q_UNUSED(flHomologacao);
    urlDANFE.clear();
    urlXML.clear();
    semTransacaoAberta();
    // The reply is read into locals and copied out only after the result is known to be good, so a
    // failure halfway cannot give the caller one link without the other.
    QString status, danfe, xml;
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(Operacao::Consulta, "GET",
                                  QStringLiteral("/nfc-e/") + net::encodePathSegment(dsIDNota), {},
                                  [&](const Resposta& resp) {
                                      const QJsonObject o = LeObjeto(resp.corpo);
                                      status = LeTexto(o, QStringLiteral("status"));
                                      danfe = LeTexto(o, QStringLiteral("linkDanfe"));
                                      xml = LeTexto(o, QStringLiteral("linkDownloadXml"));
                                  });
    if (!r.ok()) return {};
    urlDANFE = danfe;
    urlXML = xml;
    return status;
}

// Only coupons with status 1 that are not cancelled count. When a sale has several, the lowest key
// wins: of 40 and 52, both active, the result is 40.
int TCFe::CupomVenda(int idVenda) {
    return fiscal::NaPrincipal([&] {
        db::Params p;
        p.ParamByName(QStringLiteral("v")).Value = idVenda;
        return m_conexao
                ->scalar(QStringLiteral("SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = "
                                        ":v AND idStatusCupomFiscal = 1 "
                                        "AND flCancelado = 0 ORDER BY idCupomFiscal LIMIT 1"),
                         p)
                .toInt();
    });
}

} // namespace enotas
