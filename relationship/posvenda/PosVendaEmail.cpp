/*
 * Turns the dissatisfied answers of one sale into a PDF and mails it. EnviaEmailPosVenda drives
 * the rest: it runs the report query, stops if that has no rows or the mailbox is not configured,
 * renders the PDF into a temporary folder, builds the message and sends it, then records the sale
 * event. Mail failures caught during the send come back in the result, while errors raised
 * earlier, by the queries, the folder or the report, reach the caller as exceptions.
 */
#include "PosVendaEmail.h"
#include "core/BuildSettings.h"
#include "core/FiltroRelatorio.h"
#include "core/GeralArquivos.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/NetError.h"
#include "platform/report/Report.h"
#include "RelacionamentoRelatorios.h"
#include "receivables/ledger/Eventos.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace posvenda {

namespace {

const QString LayoutPosVenda = u"AtendimentoPosVenda.fr3"_s;
const QString TextoEvento = u"Email de feedback enviado com sucesso!"_s;
// The attachment's name, ".pdf" included: mail readers and desktops cut or
// refuse longer ones.
constexpr int TamanhoNomePdf = 100;

// HTML body, so the break tags make the visible line ends; the newline put between the lines when
// they are joined does not.
const QStringList LinhasCorpo = {
        u" Prezados(as), segue em anexo documento em PDF para análise, referente ao relato de     <br/> "_s,
        u" insatisfação do(a) cliente da loja.                                                    <br/> "_s,
        u" Solicito que o gestor entre em contato com o(a) reclamante, para compreender melhor    <br/> "_s,
        u" a sua insatisfação e assim saná-la. Gerando desta forma, a eficácia na nossa prestação <br/> "_s,
        u" de serviços e a satisfação plena dos nossos clientes.                                  <br/> "_s,
};

// Whether the failure happened before anything was handed to the server:
// unreachable, no secure connection, or the account refused.
bool falhaAntesDoEnvio(const ivelo::Exception& e) {
    // Other transfer failures may come after the conversation with the server began, so they count
    // as a failed send and not as a failed connection.
    if (const auto* t = dynamic_cast<const net::TransferError*>(&e)) {
        using K = net::TransferError::Kind;
        return t->kind() == K::Resolve || t->kind() == K::Connect || t->kind() == K::Tls;
    }
    // A protocol error is an early failure just when the login was refused; a refused recipient,
    // for example, gives false.
    if (const auto* p = dynamic_cast<const net::ProtocolError*>(&e)) return p->loginRefused();
    return false;
}

} // namespace

// Leaves the query open for the caller, who counts its rows, reads the file name's fields from it
// and hands it to the report. The limit nnSatisfacao < 2 is the same as the constant Satisfeito of
// the call's tab and must change together with it: answers 0 and 1 are listed, 2 and 3 are not.
// The left joins keep the rows of a sale with no unit or final evaluation; with no evaluation,
// flNegativo is NULL and nmTipo reads POSITIVO.
void MontaRelatorioPosVenda(db::Query& q, int idVenda) {
    // Closed and cleared first, so a query that was used before carries no old parameters into
    // this one.
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(u"SELECT S.idScript, P.idScriptPergunta, P.nnOrdem, P.dsPergunta, P.flNPS, "
                  u"R.nnSatisfacao, R.dsObservacao, "
                  "PV.nnNPS, PV.dsObservacoes AS dsNPS, V.dtVenda, V.cdVenda, L.nmLoja, "
                  "UN.nmUnidade, PE.nmPessoa, "
                  "CASE WHEN TF.flNegativo = 1 THEN 'NEGATIVO' ELSE 'POSITIVO' END AS nmTipo, "
                  "TF.dsTipoFeedback, FB.dsObservacao AS dsFeedback "
                  "FROM comScriptAtendimento S "
                  "JOIN comScriptPergunta P ON P.idScript = S.idScript "
                  "JOIN comPosVendaResposta R ON R.idScriptPergunta = P.idScriptPergunta "
                  "JOIN comPosVenda PV ON PV.idPosVenda = R.idPosVenda "
                  "JOIN tbgVenda V ON V.idVenda = PV.idVenda "
                  "JOIN tbgPessoa PE ON PE.idPessoa = V.idPessoa "
                  "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                  "LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
                  "LEFT JOIN comFeedback FB ON FB.idFeedback = PV.idFeedback "
                  "LEFT JOIN comTipoFeedback TF ON TF.idTipoFeedback = FB.idTipoFeedback "
                  "WHERE V.idVenda = :venda AND R.nnSatisfacao < 2 "
                  "ORDER BY P.nnOrdem, R.idPosVendaResposta"_s);
    q.ParamByName(u"venda"_s).Value = idVenda;
    q.Open();
}

QStringList MontaListaEmail(db::Connection& conn, int idVenda) {
    QStringList lista;
    // Runs one address query and appends its results, so the order of the calls below is the order
    // of the recipients. daVenda tells whether the SQL has the :venda parameter; the fixed list
    // has none.
    auto junta = [&](const QString& sql, bool daVenda) {
        db::Query q(&conn);
        q.SQL.setText(sql);
        if (daVenda) q.ParamByName(u"venda"_s).Value = idVenda;
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // An address that is empty or just spaces is skipped after trimming, so it never
            // becomes a recipient.
            const QString endereco = q.FieldByName(u"dsEmail"_s).AsString().trimmed();
            if (!endereco.isEmpty()) lista << endereco;
        }
    };
    junta(u"SELECT dsEmail FROM comScriptEmail ORDER BY idScriptEmail"_s, false);
    junta(u"SELECT L.dsEmail FROM vwLoja L JOIN tbgVenda V ON V.idLoja = L.idLoja WHERE V.idVenda = :venda"_s,
          true);
    junta(u"SELECT P.dsEmail FROM tbgPessoa P JOIN vwLoja L ON L.idResponsavel = P.idPessoa "
          "JOIN tbgVenda V ON V.idLoja = L.idLoja WHERE V.idVenda = :venda"_s,
          true);
    return lista;
}

// The limit passed on leaves four characters for ".pdf": 96 + 4 = 100. When cleaning leaves
// nothing but the dash, the file is named AtendimentoPosVenda.pdf.
QString NomeArquivoPosVenda(const QString& cdVenda, const QString& nmPessoa) {
    // Bounded as every name the program writes or sends; a customer's name may
    // be long, and a separator, a control or a direction mark in it is no
    // part of a file name.
    const QString corpo = TGeralArquivos::NomeArquivoLimpo(cdVenda + u" - "_s + nmPessoa,
                                                           TamanhoNomePdf - 4, u"-"_s);
    return (corpo == u"-"_s ? u"AtendimentoPosVenda"_s : corpo) + u".pdf"_s;
}

net::SmtpAccount ContaEmailPosVenda() {
    return TGeralArquivos::ContaSMTP(BuildSettings::PostSaleMailServer,
                                     BuildSettings::PostSaleMailUser,
                                     BuildSettings::PostSaleMailPassword);
}

// Upper case follows Brazilian Portuguese rules: " Loja São João " gives "Atendimento Pós Venda -
// LOJA SÃO JOÃO". The outer trim removes the space left after the dash when the store has no name.
QString AssuntoPosVenda(const QString& nmRazaoSocial) {
    return (u"Atendimento Pós Venda - "_s +
            QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(nmRazaoSocial.trimmed()))
            .trimmed();
}

EnvioPosVenda EnviaEmailPosVenda(db::Connection& conn, const EmailPosVenda& dados,
                                 const net::SmtpAccount& conta, const net::Options& opcoes) {
    using R = EnvioPosVenda::Resultado;
    // Starts as NadaAEnviar, which is what the return for an empty report hands back.
    EnvioPosVenda envio;
    db::Query relatorio(&conn);
    MontaRelatorioPosVenda(relatorio, dados.idVenda);
    if (relatorio.RecordCount() == 0) return envio;
    // Checked after the rows, so a sale with nothing to send is not reported as a connection
    // failure when the mailbox is not configured.
    if (conta.host.isEmpty() || conta.user.isEmpty()) {
        envio.resultado = R::FalhaConexao;
        envio.erro = u"a caixa de e-mail do pós-venda não está configurada."_s;
        return envio;
    }

    // A private folder of the user's: the customer's data does not stay behind.
    QTemporaryDir pasta(QDir::tempPath() + u"/ivelo-posvenda-XXXXXX"_s);
    // The folder and the PDF in it are removed when pasta goes out of scope, so it has to live
    // until the send has returned.
    if (!pasta.isValid())
        throw ivelo::Exception(u"Não foi possível criar a pasta temporária do relatório."_s);
    // The query is limited to one sale, so code and customer are the same on every row and the
    // current one will do.
    const QString nome = NomeArquivoPosVenda(relatorio.FieldByName(u"cdVenda"_s).AsString(),
                                             relatorio.FieldByName(u"nmPessoa"_s).AsString());
    const QString arquivo = TGeralArquivos::CaminhoSeguro(pasta.path(), nome);
    relacionamento::IniciaModelos();
    report::Report rep;
    TFiltroRelatorio::Carrega(rep, LayoutPosVenda,
                              {{u"Aplicacao"_s, dados.Aplicacao},
                               {u"Copyright"_s, dados.Copyright},
                               {u"Usuario"_s, dados.nmUsuario}});
    rep.setDataset(u"Relatorio"_s, relatorio);
    rep.exportPdf(arquivo);

    net::MailMessage m;
    // The login name also serves as sender and reply address, so it has to be a full e-mail
    // address; answers return to the same mailbox.
    m.fromAddress = conta.user;
    m.fromName = AssuntoPosVenda(dados.nmRazaoSocial);
    m.replyTo = conta.user;
    m.subject = m.fromName;
    m.htmlBody = LinhasCorpo.join(u"\n"_s);
    net::MailAttachment anexo;
    anexo.fileName = nome;
    anexo.filePath = arquivo;
    anexo.contentType = "application/pdf";
    m.attachments = {anexo};
    // Read outside the try below, so a failed recipient query is raised to the caller and not
    // reported as a failed send.
    m.to = MontaListaEmail(conn, dados.idVenda);

    try {
        net::SmtpClient smtp(conta, opcoes);
        smtp.send(m);
    } catch (const ivelo::Exception& e) {
        // The kind of failure decides the result: a refused login gives FalhaConexao, a refused
        // message FalhaEnvio. No event is written in either case.
        envio.resultado = falhaAntesDoEnvio(e) ? R::FalhaConexao : R::FalhaEnvio;
        envio.erro = e.Message();
        return envio;
    }
    // Set before the event is written, because the message has already gone out. A failure to
    // record the event goes to erroEvento alone and leaves the result as Enviado, so it is not
    // mistaken for a failed send that needs repeating.
    envio.resultado = R::Enviado;
    try {
        recebiveis::RegistraEventoVenda(conn, dados.idVenda, dados.idUsuario,
                                        TipoEventoEmailFeedback, TextoEvento);
    } catch (const ivelo::Exception& e) {
        envio.erroEvento = e.Message();
    }
    return envio;
}

} // namespace posvenda
