/*
 * Builds the gateway documents from stored notes, calls the gateway and writes the outcome back
 * through stored procedures. Each operation checks that no transaction is open, makes a Gateway
 * for the company and runs one request through Executa. EnviarNFe writes the note's gateway id
 * before the request, and that id is what ConsultarNFe later uses to find the document and refresh
 * the row. ConsultarNFe saves from inside its reply handler, while a number-range void is recorded
 * after the call, once it is known to be accepted. The connection and the configuration are the
 * only state the methods share.
 */
#include "NFe_eNotas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "platform/net/HttpClient.h"

namespace enotas {

namespace {

// The id is encoded as one path segment, so a slash or a question mark inside it stays part of the
// id and cannot change the route. Query and cancel both address the note this way.
QString recursoNFeEn(const QString& id) {
    return QStringLiteral("/nf-e/") + net::encodePathSegment(id);
}

// Shared by the three documents so that they all name the environment alike. Query and cancel
// address a note by id alone and do not carry it.
Json ambienteNFeEn(bool homologacao) {
    return Json::texto(homologacao ? QStringLiteral("homologacao") : QStringLiteral("producao"));
}

// Reads a cell of the first row by column name, ignoring case so that a driver that changes the
// case of names still matches. The row count is tested first: an empty result gives a null value,
// and a misspelt column raises only when there is a row to read.
QVariant celulaNFeEn(const db::ResultSet& r, const char* coluna) {
    if (r.rowCount() == 0) return {};
    for (int i = 0; i < r.columnCount(); ++i)
        if (r.columns[static_cast<size_t>(i)].name.compare(QLatin1String(coluna),
                                                           Qt::CaseInsensitive) == 0)
            return r.cell(0, i);
    throw std::logic_error(std::string("coluna desconhecida: ") + coluna);
}

} // namespace

// Reads DM's connection pointer at construction, so DM has to exist before a default TNFe is made.
TNFe::TNFe() : TNFe(DM->ADOConnection1, Configuracao::Instalacao()) {}

// The connection is kept as a plain pointer and is not owned, so it must outlive this object. The
// configuration is taken by value and moved in.
TNFe::TNFe(db::Connection* conexao, Configuracao config)
    : m_conexao(conexao), m_config(std::move(config)) {}

// A new Gateway is made for each operation, because the company is fixed when it is built. The
// callback gives it a way to put a text on the screen through Local.
Gateway TNFe::gateway(const QString& empresa) {
    return Gateway(empresa, m_config, [](const QString& t) { Local->MSG_OK(t, true); });
}

// Guards every remote call. Inside an open transaction, a later rollback would take back the id or
// situation written here while the gateway keeps what it was sent.
void TNFe::semTransacaoAberta() {
    if (m_conexao->InTransaction() > 0)
        throw std::logic_error("chamada ao eNotas com uma transação aberta");
}

// Also used to clear the id: EnviarNFe passes an empty string after a refusal.
void TNFe::gravaId(int idNFe, const QString& dsIDNota) {
    db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNotaFiscalEletronica_dsIDNota"));
    sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
    sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
    sp.ExecProc();
}

// Reads the note's items and turns each into one JSON object, filling the inner objects (icms,
// then impostos) before they are added to the outer one. An ICMS code it cannot write raises,
// which abandons the whole document, so a note is never sent with some items left out.
Json TNFe::MontaItens(const nfe::CabecalhoNFe& h) {
    Json itens = Json::lista();
    for (const nfe::ItemNFe& it :
         nfe::LeItens(*m_conexao, h.idNFe, h.flDevolucao, h.flPessoaFisica)) {
        Json icms = Json::objeto();
        icms.add(QStringLiteral("situacaoTributaria"), Json::texto(it.cdCSOSN));
        icms.add(QStringLiteral("origem"), Json::texto(it.cdOrigemMercadoria));
        const QString csosn = it.cdCSOSN;
        // Only 900 carries its own ICMS base, rate and value. Codes 102, 103, 300 and 400 go with
        // just the code and the origin set above.
        if (csosn == QLatin1String("900")) {
            icms.add(QStringLiteral("modalidadeBaseCalculo"), Json::inteiro(2));
            // The base follows the rate: with a rate of 0 and a stored base of 150.00 the document
            // says 0, and with a rate of 18 it says 150.00.
            icms.add(QStringLiteral("baseCalculo"),
                     Json::numero(it.aliqICMS != Currency() ? it.vlBaseICMS : Currency()));
            icms.add(QStringLiteral("aliquota"), Json::numero(it.aliqICMS, 4));
            icms.add(QStringLiteral("valor"), Json::numero(it.vlICMS));
        } else if (csosn != QLatin1String("102") && csosn != QLatin1String("103") &&
                   csosn != QLatin1String("300") && csosn != QLatin1String("400")) {
            // Reached by any other code, such as 101, 500 or an empty one. A newly supported code
            // needs its own branch, or a place in the list above if it has no amounts.
            throw ivelo::Exception(QStringLiteral("Erro: CST do ICMS não configurado"));
        }
        // The tax substitution fields are tested one by one and apply to every accepted code. A
        // zero is left out rather than sent: a margin of 40 with a base of 0 writes the margin and
        // no base.
        if (it.modBCST)
            icms.add(QStringLiteral("modalidadeBaseCalculoST"), Json::inteiro(*it.modBCST));
        if (it.pMVAST > Currency())
            icms.add(QStringLiteral("percentualMargemValorAdicionadoST"),
                     Json::numero(it.pMVAST, 4));
        if (it.vBCST > Currency())
            icms.add(QStringLiteral("baseCalculoST"), Json::numero(it.vBCST));
        if (it.pICMSST > Currency())
            icms.add(QStringLiteral("aliquotaST"), Json::numero(it.pICMSST, 4));
        if (it.vICMSST > Currency()) icms.add(QStringLiteral("valorST"), Json::numero(it.vICMSST));

        Json impostos = Json::objeto();
        impostos.add(QStringLiteral("icms"), icms);
        // PIS and COFINS carry only their situation code, with no base, rate or value.
        impostos.add(QStringLiteral("pis"), Json::objeto().add(QStringLiteral("situacaoTributaria"),
                                                               Json::texto(it.cdCSTPIS)));
        impostos.add(QStringLiteral("cofins"),
                     Json::objeto().add(QStringLiteral("situacaoTributaria"),
                                        Json::texto(it.cdCSTCOFINS)));
        // Unlike the substitution fields, the IPI base, rate and value are written for every item,
        // zeros included.
        impostos.add(
                QStringLiteral("ipi"),
                Json::objeto()
                        .add(QStringLiteral("situacaoTributaria"), Json::texto(it.cdCSTIPI))
                        .add(QStringLiteral("porAliquota"),
                             Json::objeto()
                                     .add(QStringLiteral("baseCalculo"),
                                          Json::numero(it.vlBaseCalculoIPI))
                                     .add(QStringLiteral("aliquota"), Json::numero(it.aliqIPI, 4))
                                     .add(QStringLiteral("valor"), Json::numero(it.vlIPI))));

        Json item = Json::objeto();
        // The CFOP comes from the note's header, so all items of a note share one.
        item.add(QStringLiteral("cfop"), Json::texto(h.cdCFOP));
        item.add(QStringLiteral("codigo"), Json::texto(it.cdProduto));
        item.add(QStringLiteral("descricao"), Json::texto(it.cdReferencia));
        item.add(QStringLiteral("ncm"), Json::texto(it.NCM));
        // Tied to the same condition as baseCalculoST above: the CEST goes only with an item that
        // has a substitution base.
        if (it.vBCST > Currency()) item.add(QStringLiteral("cest"), Json::texto(it.CEST.trimmed()));
        item.add(QStringLiteral("quantidade"), Json::numero(it.qtProduto, 3));
        item.add(QStringLiteral("unidadeMedida"), Json::texto(it.sgUnidade));
        item.add(QStringLiteral("valorUnitario"), Json::numero(it.vlProduto, 4));
        item.add(QStringLiteral("frete"), Json::numero(it.vlFrete));
        item.add(QStringLiteral("descontos"), Json::numero(it.vlDesconto));
        item.add(QStringLiteral("outrasDespesas"), Json::numero(it.vlOutrosCustos));
        item.add(QStringLiteral("impostos"), impostos);
        itens.append(item);
    }
    return itens;
}

// Only reads the database and returns the bytes to post, so it can be called without sending
// anything. It raises when the note does not exist, and lets through what MontaItens raises for an
// item.
QByteArray TNFe::DocumentoNFe(const QString& dsIDNota, int idNFe, bool flHomologacao) {
    const nfe::CabecalhoNFe h = nfe::LeCabecalho(*m_conexao, idNFe);
    if (!h.encontrado)
        throw ivelo::Exception(QStringLiteral("A nota %1 não foi encontrada.").arg(idNFe));

    Json endereco = Json::objeto();
    endereco.add(QStringLiteral("uf"), Json::texto(h.sgUFDest))
            .add(QStringLiteral("cidade"), Json::texto(h.nmCidadeDest))
            .add(QStringLiteral("logradouro"), Json::texto(h.nmLogradouroDest))
            .add(QStringLiteral("numero"), Json::texto(h.nnEnderecoDest))
            .add(QStringLiteral("complemento"), Json::texto(h.dsComplementoDest))
            .add(QStringLiteral("bairro"), Json::texto(h.nmBairroDest))
            .add(QStringLiteral("cep"), Json::texto(h.cdCEPDest));
    Json cliente = Json::objeto();
    cliente.add(QStringLiteral("tipoPessoa"),
                Json::texto(h.flPessoaFisica ? QStringLiteral("F") : QStringLiteral("J")));
    // A missing type becomes 0, which matches no branch: the indicator is then left out of the
    // document instead of being guessed. The same happens with any value outside 1 to 3.
    const int tipo = h.idTipoContribuinteICMS.value_or(0);
    if (tipo == 1)
        cliente.add(QStringLiteral("indicadorContribuinteICMS"),
                    Json::texto(QStringLiteral("Contribuinte")));
    else if (tipo == 2)
        cliente.add(QStringLiteral("indicadorContribuinteICMS"),
                    Json::texto(QStringLiteral("NaoContribuinte")));
    else if (tipo == 3)
        cliente.add(QStringLiteral("indicadorContribuinteICMS"),
                    Json::texto(QStringLiteral("Isento")));
    cliente.add(QStringLiteral("nome"), Json::texto(h.nmPessoa));
    cliente.add(QStringLiteral("email"), Json::texto(h.dsEmailDest));
    cliente.add(QStringLiteral("telefone"), Json::texto(h.cdTelefoneDest));
    cliente.add(QStringLiteral("cpfCnpj"), Json::texto(h.cdCPFCNPJ));
    // Types 1 and 2 carry the state registration. Type 3 is sent as "Isento" without it, and so is
    // a customer with no known type.
    if (tipo == 1 || tipo == 2)
        cliente.add(QStringLiteral("inscricaoEstadual"), Json::texto(h.cdIEDest));
    cliente.add(QStringLiteral("endereco"), endereco);

    Json d = Json::objeto();
    d.add(QStringLiteral("id"), Json::texto(dsIDNota));
    d.add(QStringLiteral("ambienteEmissao"), ambienteNFeEn(flHomologacao));
    // The number is stored as text but goes as an integer, so leading zeros disappear: "000123" is
    // sent as 123.
    d.add(QStringLiteral("numero"), Json::inteiro(h.cdNFe.toLongLong()));
    d.add(QStringLiteral("serie"), Json::texto(h.cdSerie));
    // Cut to the first 60 characters; a description of 72 loses its last 12 and a shorter one goes
    // whole.
    d.add(QStringLiteral("naturezaOperacao"), Json::texto(h.dsOperacao.left(60)));
    d.add(QStringLiteral("tipoOperacao"),
          Json::texto(h.flSaida ? QStringLiteral("Saida") : QStringLiteral("Entrada")));
    // flDevolucao decides three things that have to agree: this purpose, the referenced note below
    // and how LeItens reads the items.
    d.add(QStringLiteral("finalidade"),
          Json::texto(h.flDevolucao ? QStringLiteral("DevolucaoMercadoria")
                                    : QStringLiteral("Normal")));
    d.add(QStringLiteral("consumidorFinal"), Json::booleano(h.flConsumidorFinal));
    d.add(QStringLiteral("enviarPorEmail"), Json::booleano(false));
    // A return names the note it gives back by its access key, as a list of one. For other notes
    // the key is absent, not an empty list.
    if (h.flDevolucao)
        d.add(QStringLiteral("nfeReferenciada"),
              Json::lista().append(
                      Json::objeto().add(QStringLiteral("chaveAcesso"), Json::texto(h.chDoc))));
    d.add(QStringLiteral("cliente"), cliente);
    d.add(QStringLiteral("itens"), MontaItens(h));
    d.add(QStringLiteral("informacoesAdicionais"),
          Json::texto(TGeral::RemoveAcento(h.dsInfAdicionais)));
    return d.compacto();
}

// Two ids meet here: the outer one is the key of the letter's own row, the one under "nfe" is the
// gateway id of the note being corrected. Row 57 holding the note's second letter gives id "57"
// and numero 2.
QByteArray TNFe::DocumentoCartaCorrecao(int idCartaCorrecao, bool flHomologacao, int sequencia,
                                        const QString& correcao, const QString& dsIDNota) {
    return Json::objeto()
            .add(QStringLiteral("id"), Json::texto(QString::number(idCartaCorrecao)))
            .add(QStringLiteral("ambienteEmissao"), ambienteNFeEn(flHomologacao))
            .add(QStringLiteral("numero"), Json::inteiro(sequencia))
            .add(QStringLiteral("correcao"), Json::texto(correcao))
            .add(QStringLiteral("nfe"),
                 Json::objeto().add(QStringLiteral("id"), Json::texto(dsIDNota)))
            .compacto();
}

// Touches neither the database nor the gateway. The range limits go as integers and the series as
// text; cutting the justification to length is left to the caller, and only the outer blanks are
// removed here.
QByteArray TNFe::DocumentoInutilizacao(const QString& ID, bool flHomologacao,
                                       const QString& nnSerie, int nnNFIni, int nnNFFim,
                                       const QString& justificativa) {
    return Json::objeto()
            .add(QStringLiteral("id"), Json::texto(ID))
            .add(QStringLiteral("ambienteEmissao"), ambienteNFeEn(flHomologacao))
            .add(QStringLiteral("serie"), Json::texto(nnSerie))
            .add(QStringLiteral("numeroInicial"), Json::inteiro(nnNFIni))
            .add(QStringLiteral("numeroFinal"), Json::inteiro(nnNFFim))
            .add(QStringLiteral("justificativa"), Json::texto(justificativa.trimmed()))
            .compacto();
}

// False covers a refusal and a call without a usable answer alike. The row tells them apart: after
// a refusal the id is gone and the note can go out under a new one, otherwise the id stays and
// ConsultarNFe can ask what became of it.
bool TNFe::EnviarNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                     const QString& EmpresaID) {
    // Built first: a note that cannot be written leaves nothing behind.
    const QByteArray corpo = DocumentoNFe(dsIDNota, idNFe, flHomologacao);
    // Has to come before gravaId: the id must stand on its own in the database by the time the
    // request leaves.
    semTransacaoAberta();
    gravaId(idNFe, dsIDNota);
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(Operacao::EmissaoNFe, "POST", QStringLiteral("/nf-e"), corpo, {});
    if (r.desfecho == Desfecho::Recusa) gravaId(idNFe, QString());
    return r.ok();
}

// The reply handler fills local variables and, when AtualizaNota is set, saves the situation. The
// caller's links are assigned only after the whole call succeeded. Any failure returns an empty
// status with both links empty; `resultado` is then the way to learn why.
QString TNFe::ConsultarNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                           const QString& EmpresaID, QString& urlDANFE, QString& urlXML,
                           bool AtualizaNota, Resultado* resultado) {
    Q_UNUSED(flHomologacao);
    // Cleared before anything can raise, so the caller never sees the links of a note asked about
    // earlier.
    urlDANFE.clear();
    urlXML.clear();
    semTransacaoAberta();
    QString status, danfe, xml;
    Gateway g = gateway(EmpresaID);
    const Resultado r = g.Executa(
            Operacao::ConsultaNFe, "GET", recursoNFeEn(dsIDNota), {}, [&](const Resposta& resp) {
                const QJsonObject o = LeObjeto(resp.corpo);
                status = LeTexto(o, QStringLiteral("status"));
                if (o.contains(QStringLiteral("linkDanfe")))
                    danfe = LeTexto(o, QStringLiteral("linkDanfe"));
                if (o.contains(QStringLiteral("linkDownloadXml")))
                    xml = LeTexto(o, QStringLiteral("linkDownloadXml"));
                // Without an update the handler stops here, with status and links already taken,
                // and the database is not touched.
                if (!AtualizaNota) return;
                // The series may come as text or as a number. Anything else raises here, before
                // the row is read or written, so a malformed reply changes nothing.
                const QJsonValue serie = o.value(QStringLiteral("serie"));
                if (!serie.isString() && !serie.isDouble())
                    throw ErroResposta(QStringLiteral("Chave \"serie\" ausente na resposta."));
                const QString motivo = LeTexto(o, QStringLiteral("motivoStatus"));
                // The dates stay null when the reply lacks them, and that null is what later
                // selects the stored value.
                const QVariant autorizacao =
                        o.contains(QStringLiteral("dataAutorizacao"))
                                ? QVariant(LeDataHora(o, QStringLiteral("dataAutorizacao")))
                                : QVariant();
                const QVariant emissao =
                        o.contains(QStringLiteral("dataEmissao"))
                                ? QVariant(LeDataHora(o, QStringLiteral("dataEmissao")))
                                : QVariant();
                const QString chave = o.contains(QStringLiteral("chaveAcesso"))
                                              ? LeTexto(o, QStringLiteral("chaveAcesso"))
                                              : QString();

                // The current row is found by the gateway id, while the procedure below gets
                // idNFe. The note must therefore already hold this id for its stored values to be
                // carried over; with no match they are passed as null.
                db::Params p;
                p.ParamByName(QStringLiteral("n")).Value = dsIDNota;
                const db::ResultSet atual = m_conexao->execute(
                        QStringLiteral("SELECT cdNFE, chNFE, dtAutorizacao, dtEmissao, "
                                       "dtCancelamento, nnLote FROM fisNotaFiscalEletronica "
                                       "WHERE dsIDNota = :n"),
                        p);
                // The procedure takes the full set of fields, so whatever the reply lacks is
                // passed back as it was stored. A reply without dataAutorizacao for a note already
                // authorised sends the stored date again. The number, the cancellation date and
                // the lot come from the row in every case.
                db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFE_Situacao3"));
                sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
                sp.ParamByName(QStringLiteral("@cdNFE")).Value = celulaNFeEn(atual, "cdNFE");
                // Brought to text either way: 1 and "1" both give "1".
                sp.ParamByName(QStringLiteral("@cdSerie")).Value =
                        serie.isString() ? serie.toString() : QString::number(serie.toInteger());
                sp.ParamByName(QStringLiteral("@dtAutorizacao")).Value =
                        autorizacao.isNull() ? celulaNFeEn(atual, "dtAutorizacao") : autorizacao;
                sp.ParamByName(QStringLiteral("@dtEmissao")).Value =
                        emissao.isNull() ? celulaNFeEn(atual, "dtEmissao") : emissao;
                sp.ParamByName(QStringLiteral("@dtCancelamento")).Value =
                        celulaNFeEn(atual, "dtCancelamento");
                // An access key that is present but empty counts as missing, so it does not
                // replace a stored one.
                sp.ParamByName(QStringLiteral("@chNFE")).Value =
                        chave.isEmpty() ? celulaNFeEn(atual, "chNFE") : QVariant(chave);
                sp.ParamByName(QStringLiteral("@nmSituacaoNFE")).Value = status;
                sp.ParamByName(QStringLiteral("@dsSituacao")).Value = motivo;
                sp.ParamByName(QStringLiteral("@nnLote")).Value = celulaNFeEn(atual, "nnLote");
                sp.ParamByName(QStringLiteral("@dsIDNota")).Value = dsIDNota;
                sp.ExecProc();
            });
    // Copied before the success test, so that the caller also gets the outcome of a call that
    // failed.
    if (resultado) *resultado = r;
    if (!r.ok()) return {};
    urlDANFE = danfe;
    urlXML = xml;
    return status;
}

// The letter is inserted first because its new key is the id of the document to send. The row
// therefore exists whatever the gateway answers, and a false return means only that the letter was
// not accepted.
bool TNFe::EnviarCartaCorrecao(const QString& dsIDNota, int idNFe, bool flHomologacao,
                               const QString& EmpresaID, const QString& dsCorrecao) {
    if (!nfe::LeCabecalho(*m_conexao, idNFe).encontrado)
        throw ivelo::Exception(QStringLiteral("A nota %1 não foi encontrada.").arg(idNFe));
    // What is sent is what is recorded: trimmed and cut to what a letter holds.
    const QString correcao = dsCorrecao.trimmed().left(nfe::TamanhoMaximoCorrecao);
    // Taken once and used for both the row and the document, so the two carry the same sequence.
    const int sequencia = nfe::ProximaSequenciaCarta(*m_conexao, idNFe);
    db::StoredProc sp(m_conexao, QStringLiteral("SPIfisCartaCorrecao"));
    sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
    sp.ParamByName(QStringLiteral("@nnSequencia")).Value = sequencia;
    sp.ParamByName(QStringLiteral("@nnLote")).Value = 1;
    sp.ParamByName(QStringLiteral("@dsCorrecao")).Value = correcao;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    // An output of the procedure, so it can be read only after ExecProc.
    const int idCarta = sp.ParamByName(QStringLiteral("@idCartaCorrecao")).Value.toInt();

    semTransacaoAberta();
    Gateway g = gateway(EmpresaID);
    const QByteArray corpo =
            DocumentoCartaCorrecao(idCarta, flHomologacao, sequencia, correcao, dsIDNota);
    if (!g.Executa(Operacao::CartaCorrecaoNFe, "POST", QStringLiteral("/nf-e/cartaCorrecao"), corpo,
                   {})
                 .ok())
        return false;
    Local->MSG_OK(QStringLiteral("Carta de Correção emitida com sucesso!"));
    // Refreshes the note's stored situation after the letter. The links are thrown away and the
    // query's result is not looked at: the return value speaks for the letter alone.
    QString danfe, xml;
    ConsultarNFe(dsIDNota, idNFe, flHomologacao, EmpresaID, danfe, xml, true);
    return true;
}

// Asks the gateway to cancel and writes nothing to the note's row itself. The stored situation
// changes only when ConsultarNFe is called later with AtualizaNota.
bool TNFe::CancelaNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                      const QString& EmpresaID, const QString& dsJustificativa) {
    Q_UNUSED(idNFe);
    Q_UNUSED(flHomologacao);
    Q_UNUSED(dsJustificativa);
    semTransacaoAberta();
    Gateway g = gateway(EmpresaID);
    if (!g.Executa(Operacao::CancelamentoNFe, "DELETE", recursoNFeEn(dsIDNota), {}, {}).ok())
        return false;
    Local->MSG_OK(QStringLiteral("Nota cancelada com sucesso!"));
    return true;
}

// Runs in three steps: refuse early without a company id, send while collecting an error text from
// the reply, then set the state from the outcome. Only an accepted void is recorded.
ResultadoInutilizacao TNFe::InutilizarFaixaNumeracao(const QString& ID, const QString& nnSerie,
                                                     int nnNFIni, int nnNFFim, bool flHomologacao,
                                                     const QString& EmpresaID,
                                                     const QString& dsJustificativa, int idUsuario,
                                                     const QDateTime& dtRegistro) {
    using Estado = ResultadoInutilizacao::Estado;
    ResultadoInutilizacao res;
    // Nothing has been built or sent at this point, so the void counts as refused, not as
    // unfinished, and can simply be tried again once the id is filled in.
    if (EmpresaID.trimmed().isEmpty()) {
        res.estado = Estado::Recusada;
        res.texto = QStringLiteral("Erro. A loja não tem o ID da empresa no eNotas.");
        Local->MSG_OK(QStringLiteral("A loja não tem o ID da empresa no eNotas: a inutilização não "
                                     "foi enviada."),
                      true);
        return res;
    }
    // Cut to what the record holds, so a void the gateway accepts is always recorded.
    const QString justificativa = dsJustificativa.left(nfe::TamanhoMaximoJustificativaInutilizacao);
    // Kept in a variable because the same bytes are sent and then stored with the record as
    // @dsJsonEnvio.
    const QByteArray corpo =
            DocumentoInutilizacao(ID, flHomologacao, nnSerie, nnNFIni, nnNFFim, justificativa);
    semTransacaoAberta();
    Gateway g = gateway(EmpresaID);
    // The last argument sees the raw reply and only words the text; the state is decided below. A
    // 2xx status enters none of its branches, so the text stays empty.
    const Resultado r = g.Executa(
            Operacao::InutilizacaoNFe, "POST", QStringLiteral("/nf-e/inutilizacao"), corpo, {},
            [&](const Resposta& resp) {
                const bool erroLista =
                        resp.status == 400 || resp.status == 401 || resp.status == 403;
                // A first text for server errors, replaced below only when a 500 brings JSON. A
                // 503, or a 500 with an HTML page, keeps the plain "Erro.".
                if (resp.status >= 500) res.texto = QStringLiteral("Erro.");
                const QByteArray t = resp.corpo.trimmed();
                // Statuses 400, 401 and 403 are read as an error list whatever the body looks
                // like; a 500 only if its trimmed body starts like JSON. Other 4xx replies, such
                // as 404 or 422, are reported by status number.
                if (erroLista || (resp.status == 500 && (t.startsWith('[') || t.startsWith('{')))) {
                    const auto [codigo, mensagem] = PrimeiroErroLista(resp.corpo);
                    res.texto = QStringLiteral("Erro. Código: ") + codigo +
                                QStringLiteral(" - Mensagem: ") + mensagem;
                } else if (resp.status >= 400 && resp.status < 500) {
                    res.texto = QStringLiteral("Erro. O eNotas recusou a inutilização (status %1).")
                                        .arg(resp.status);
                }
            });
    if (r.ok()) {
        // Set before the insert, so a failure to record changes the text and leaves the state
        // accepted.
        res.estado = Estado::Aceita;
        try {
            db::StoredProc sp(m_conexao, QStringLiteral("SPIfisNFeInutilizacao"));
            sp.ParamByName(QStringLiteral("@dsIDNota")).Value = ID.trimmed();
            sp.ParamByName(QStringLiteral("@nrFaixaDe")).Value = nnNFIni;
            sp.ParamByName(QStringLiteral("@nrFaixaAte")).Value = nnNFFim;
            sp.ParamByName(QStringLiteral("@cdSerie")).Value = nnSerie;
            sp.ParamByName(QStringLiteral("@dsMotivo")).Value = justificativa;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
            sp.ParamByName(QStringLiteral("@dtRegistro")).Value = dtRegistro;
            sp.ParamByName(QStringLiteral("@dsJsonEnvio")).Value = QString::fromUtf8(corpo);
            sp.ExecProc();
        } catch (const std::exception& e) {
            // The numbers are voided at SEFAZ whatever happens here: said, not hidden.
            res.texto = QStringLiteral("Inutilização aceita pelo eNotas, mas não gravada: ") +
                        ivelo::exceptionMessage(e);
            Local->MSG_OK(res.texto, true);
        }
        return res;
    }
    // A refusal is a definite no, while every other failure leaves open whether the numbers were
    // voided. A text the reply handler already set is kept in both cases.
    if (r.desfecho == Desfecho::Recusa) {
        res.estado = Estado::Recusada;
        if (res.texto.isEmpty()) res.texto = QStringLiteral("Erro.");
    } else {
        res.estado = Estado::NaoConcluida;
        if (res.texto.isEmpty())
            res.texto = QStringLiteral("Erro. O eNotas não respondeu à inutilização.");
    }
    return res;
}

} // namespace enotas

namespace enotas {

QString NovoIdInutilizacaoNFe(db::Connection& c) {
    // The dialect supplies the next-value expression, so the statement is not tied to one
    // database. A null or blank number gives an empty id instead of a bare "inut-", which would be
    // the same for every void.
    const QVariant n =
            c.scalar(QStringLiteral("SELECT ") +
                     c.dialect().nextValue(QStringLiteral("SQ_Inutilizacao_NotaFiscal")) +
                     QStringLiteral(" AS id"));
    const QString numero = n.isNull() ? QString() : n.toString().trimmed();
    return numero.isEmpty() ? QString() : QStringLiteral("inut-") + numero;
}

} // namespace enotas
