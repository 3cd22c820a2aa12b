/*
 * Sends HTTP requests to two fiscal services, an agent without credentials and a cloud that needs
 * the shop's identity and password, and helps callers read the replies. Addresses come from the
 * database, are completed with scheme and port, and are then kept by the client object. Requests
 * pass through one sender, which turns transport failures and foreign error pages into exceptions
 * but returns the manager's own "EXCEPTION" replies as ordinary text. Callers of the text
 * operations therefore have to test a reply before using its fields. Cloud operations refuse to
 * start when no cloud address is configured.
 */
#include "ServicosManager.h"
#include "core/BuildSettings.h"
#include "core/Geral.h"
#include "core/Segredo.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"
#include "platform/net/HttpClient.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace manager {

namespace {

const QString Prefixo = QStringLiteral("/ManagerAPIWeb/");

QString base(QString host, int porta, int portaPadrao, const QString& esquema) {
    host = host.trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    if (host.isEmpty()) return {};
    if (!host.contains(QStringLiteral("://"))) host = esquema + QStringLiteral("://") + host;
    QUrl u(host);
    if (u.port() < 0) u.setPort(porta > 0 ? porta : portaPadrao);
    return u.toString(QUrl::StripTrailingSlash);
}

// The reply as text in the charset it names (UTF-8 when it names none).
QString texto(const net::HttpResponse& r) {
    const QByteArray tipo = r.header("Content-Type").toLower();
    const qsizetype i = tipo.indexOf("charset=");
    if (i >= 0) {
        // Takes the name up to the next parameter and without quotes: from charset="iso-8859-1";
        // x=y it leaves iso-8859-1. A charset the decoder does not know falls through to UTF-8.
        QByteArray nome = tipo.mid(i + 8).trimmed();
        if (const qsizetype fim = nome.indexOf(';'); fim >= 0) nome = nome.left(fim);
        nome.replace('"', "");
        if (!nome.isEmpty() && nome != "utf-8" && nome != "utf8") {
            QStringDecoder d(nome.constData());
            if (d.isValid()) return d.decode(r.body);
        }
    }
    return QString::fromUtf8(r.body);
}

// The one place where requests leave and failures are sorted: ErroConexao when the transfer itself
// failed, with a flag for cancellation that FalhaAgente relies on, and ErroResposta when a reply
// outside 2xx is not the manager's.
net::HttpResponse envia(const net::Options& opcoes, const net::HttpRequest& rq) {
    net::HttpClient http(opcoes);
    net::HttpResponse r;
    try {
        r = http.send(rq);
    } catch (const net::TransferError& e) {
        // Stopped by the caller's cancel or by the user at the wait indicator.
        throw ErroConexao(e.Message(), e.kind() == net::TransferError::Kind::Aborted);
    }
    // The manager answers its errors ("EXCEPTION" bodies) with a status of 4xx
    // or 5xx as often as with 200: such a reply is read like any other, so the
    // user sees the manager's own message. Any other body outside 2xx is not a
    // reply of the manager and is never read as one.
    if (!r.ok() && !RespostaExcecao(texto(r))) {
        // Whitespace runs, line breaks included, collapse to single spaces and the text is cut at
        // 300 characters, so a whole HTML error page does not end up in the message.
        QString corpo = texto(r).simplified();
        if (corpo.size() > 300) corpo = corpo.left(300) + QStringLiteral("...");
        throw ErroResposta(
                r.status, QStringLiteral("O gerenciador fiscal respondeu %1%2")
                                  .arg(QString::fromLatin1(r.statusLine).trimmed(),
                                       corpo.isEmpty() ? QString() : QStringLiteral(": ") + corpo));
    }
    return r;
}

void autentica(net::HttpRequest& rq, const LojaManager& loja) {
    rq.user = UsuarioNuvem();
    rq.password = loja.senha;
}

// The shop's fields go ahead of the operation's own. The password is not among them; autentica
// puts it in the request's credentials.
Campos comLoja(const LojaManager& loja, const Campos& campos) {
    Campos c{{QStringLiteral("Grupo"), loja.grupo}, {QStringLiteral("CNPJ"), loja.cnpj}};
    c += campos;
    return c;
}

} // namespace

// Uses the row with the lowest idPropriedades. Without a row, or with a blank agent host, the
// agent is sought on this computer, whereas a blank cloud host stays empty and disables the cloud
// operations. A port of zero or less gives way to the default one.
Enderecos LeEnderecos(db::Connection& conn) {
    const db::ResultSet r = conn.execute(QStringLiteral(
            "SELECT rtNeverStop, nnPortaNS, rtManagerSaaS, nnPortaMS FROM tbgPropriedades "
            "ORDER BY idPropriedades LIMIT 1"));
    QString agente, nuvem;
    int portaAgente = 0, portaNuvem = 0;
    if (r.rowCount() > 0) {
        agente = r.cell(0, 0).toString();
        portaAgente = r.cell(0, 1).toInt();
        nuvem = r.cell(0, 2).toString();
        portaNuvem = r.cell(0, 3).toInt();
    }
    if (agente.trimmed().isEmpty()) agente = QStringLiteral("127.0.0.1");
    return {base(agente, portaAgente, PortaAgentePadrao, QStringLiteral("http")),
            base(nuvem, portaNuvem, PortaNuvemPadrao, QStringLiteral("https"))};
}

// Throws when the shop does not exist, so no request is made with an empty identity. Group and
// CNPJ are trimmed, but the password is kept exactly as Segredo::Abre returns it.
LojaManager LeLojaManager(db::Connection& conn, int idLoja) {
    db::Params p;
    p.ParamByName(QStringLiteral("l")).Value = idLoja;
    const db::ResultSet r = conn.execute(
            QStringLiteral("SELECT nmGrupo, cdCNPJ, dsSenha FROM vwLoja WHERE idLoja = :l"), p);
    if (r.rowCount() == 0)
        throw ivelo::Exception(QStringLiteral("Loja %1 não encontrada.").arg(idLoja));
    return {r.cell(0, 0).toString().trimmed(), r.cell(0, 1).toString().trimmed(),
            Segredo::Abre(r.cell(0, 2))};
}

QString UsuarioNuvem() {
    return BuildSettings::value(QStringLiteral("FiscalManagerUser"), QStringLiteral("admin"));
}

// An absent, non-numeric, zero or negative setting yields the default, so the probe's limit is at
// least one second.
int SegundosSonda() {
    bool ok = false;
    const int s =
            BuildSettings::value(QStringLiteral("FiscalAgentProbeTimeout")).trimmed().toInt(&ok);
    return ok && s > 0 ? s : SegundosSondaPadrao;
}

Servicos::Servicos(Enderecos enderecos, net::Options agente, net::Options nuvem, int segundosSonda)
    : m_enderecos(std::move(enderecos)),
      m_agente(agente),
      m_nuvem(nuvem),
      m_segundosSonda(segundosSonda) {
    m_nuvem.allowPlainHttp = false;
}

// The agent's options allow plain HTTP because its address defaults to that scheme. The addresses
// are read here once, so a later change in the database needs a new object.
Servicos Servicos::Configurados(db::Connection& conn) {
    net::Options agente = TGeral::OpcoesRede();
    agente.allowPlainHttp = true;
    return Servicos(LeEnderecos(conn), agente, TGeral::OpcoesRede(), SegundosSonda());
}

QString Servicos::Endereco(const QString& base, const QString& caminho, const Campos& consulta) {
    QString url = net::joinUrl(base, caminho);
    if (!consulta.isEmpty())
        url += QLatin1Char('?') + QString::fromLatin1(net::formEncode(consulta));
    return url;
}

QString Servicos::GetAgente(const QString& operacao, const Campos& consulta) const {
    return texto(envia(m_agente, net::HttpRequest::get(Endereco(m_enderecos.agente,
                                                                Prefixo + operacao, consulta))));
}

QString Servicos::PostAgente(const QString& operacao, const Campos& campos) const {
    net::HttpRequest rq =
            net::HttpRequest::post(Endereco(m_enderecos.agente, Prefixo + operacao, {}));
    rq.form = campos;
    return texto(envia(m_agente, rq));
}

// Asks the agent for its status under a short time limit. The limits are changed on a copy of the
// options, so the other agent calls keep theirs.
QString Servicos::SondaAgente(const std::function<bool()>& cancelado) const {
    net::Options curta = m_agente;
    const int ms = m_segundosSonda * 1000;
    // The probe can shorten the configured connection limit but never lengthen it; zero or less
    // counts as not set. With a 5 s probe, 60000 becomes 5000, 2000 stays and 0 becomes 5000.
    curta.connectTimeoutMs = std::min(curta.connectTimeoutMs > 0 ? curta.connectTimeoutMs : ms, ms);
    curta.timeoutMs = ms;
    curta.stallTimeoutMs = ms;
    net::HttpRequest rq = net::HttpRequest::get(
            Endereco(m_enderecos.agente, Prefixo + QStringLiteral("sat/status"), {}));
    rq.waitText = QStringLiteral("Verificando se o emissor de cupons fiscais deste computador "
                                 "(Never Stop) está respondendo...");
    if (cancelado) {
        // Checked before sending, so a probe already cancelled makes no connection. Later, a
        // progress callback returning false stops the transfer; both ways end in an ErroConexao
        // marked as cancelled.
        if (cancelado()) throw ErroConexao(QStringLiteral("cancelado"), true);
        rq.progress = [cancelado](qint64, qint64) { return !cancelado(); };
    }
    return texto(envia(curta, rq));
}

// Tells apart a cancellation, an agent that could not be reached and any other error, such as an
// unexpected HTTP status. The limit quoted is the probe's, so the text fits errors thrown by
// SondaAgente.
QString Servicos::FalhaAgente(const std::exception& e) const {
    const QString onde = m_enderecos.agente;
    if (const auto* c = dynamic_cast<const ErroConexao*>(&e)) {
        if (c->cancelada())
            return QStringLiteral("Consulta ao agente fiscal em %1 cancelada; nada foi enviado.")
                    .arg(onde);
        return QStringLiteral("O agente fiscal em %1 não respondeu (limite de %2 s): %3")
                .arg(onde)
                .arg(m_segundosSonda)
                .arg(c->Message());
    }
    return QStringLiteral("%1 (agente fiscal em %2).").arg(ivelo::exceptionMessage(e), onde);
}

// A cancellation gets only the short text, since the user stopped the query and there is no fault
// to explain.
QString Servicos::FalhaAgenteExplicada(const std::exception& e) const {
    if (const auto* c = dynamic_cast<const ErroConexao*>(&e); c && c->cancelada())
        return FalhaAgente(e);
    return ExplicacaoAgente + QStringLiteral("\r\rDetalhe: ") + FalhaAgente(e);
}

QString Servicos::GetNuvem(const QString& operacao, const LojaManager& loja,
                           const Campos& consulta) const {
    if (m_enderecos.nuvem.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do ManagerSaaS não está configurado."));
    net::HttpRequest rq = net::HttpRequest::get(
            Endereco(m_enderecos.nuvem, Prefixo + operacao, comLoja(loja, consulta)));
    autentica(rq, loja);
    return texto(envia(m_nuvem, rq));
}

// Unlike GetNuvem, the shop's fields travel in the form body and the URL has no query.
QString Servicos::PostNuvem(const QString& operacao, const LojaManager& loja,
                            const Campos& campos) const {
    if (m_enderecos.nuvem.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do ManagerSaaS não está configurado."));
    net::HttpRequest rq =
            net::HttpRequest::post(Endereco(m_enderecos.nuvem, Prefixo + operacao, {}));
    rq.form = comLoja(loja, campos);
    autentica(rq, loja);
    return texto(envia(m_nuvem, rq));
}

namespace {
QString caminhoExportacao(const QString& documento) {
    return QStringLiteral("/api/v2/") + documento + QStringLiteral("/exporta");
}
// The export paths take these names in lower case, unlike the "Grupo" and "CNPJ" of comLoja.
Campos lojaExportacao(const LojaManager& loja) {
    return {{QStringLiteral("grupo"), loja.grupo}, {QStringLiteral("cnpj"), loja.cnpj}};
}

QJsonObject objeto(const net::HttpResponse& r) {
    QJsonParseError erro{};
    const QJsonDocument d = QJsonDocument::fromJson(r.body, &erro);
    if (erro.error != QJsonParseError::NoError || !d.isObject())
        throw ivelo::Exception(
                QStringLiteral("Resposta inválida do gerenciador fiscal na exportação."));
    return d.object();
}
} // namespace

// The shop stays in the query even though this is a POST, because the body is the JSON with the
// period.
QJsonObject Servicos::IniciaExportacao(const QString& documento, const LojaManager& loja,
                                       const QString& dataInicial, const QString& dataFinal) const {
    if (m_enderecos.nuvem.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do ManagerSaaS não está configurado."));
    net::HttpRequest rq = net::HttpRequest::post(
            Endereco(m_enderecos.nuvem, caminhoExportacao(documento), lojaExportacao(loja)));
    rq.json = QJsonDocument(QJsonObject{{QStringLiteral("dataInicial"), dataInicial},
                                        {QStringLiteral("dataFinal"), dataFinal},
                                        {QStringLiteral("pdf"), false}});
    autentica(rq, loja);
    return objeto(envia(m_nuvem, rq));
}

QJsonObject Servicos::EstadoExportacao(const QString& documento, const LojaManager& loja,
                                       const QString& protocolo) const {
    if (m_enderecos.nuvem.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do ManagerSaaS não está configurado."));
    // The protocol is encoded as a single path segment, so a slash or question mark in it cannot
    // change the path.
    net::HttpRequest rq = net::HttpRequest::get(Endereco(
            m_enderecos.nuvem,
            caminhoExportacao(documento) + QLatin1Char('/') + net::encodePathSegment(protocolo),
            lojaExportacao(loja)));
    autentica(rq, loja);
    return objeto(envia(m_nuvem, rq));
}

void Servicos::BaixaExportacao(const QString& documento, const LojaManager& loja,
                               const QString& protocolo, const QString& arquivo) const {
    if (m_enderecos.nuvem.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do ManagerSaaS não está configurado."));
    net::HttpRequest rq = net::HttpRequest::get(
            Endereco(m_enderecos.nuvem,
                     caminhoExportacao(documento) + QLatin1Char('/') +
                             net::encodePathSegment(protocolo) + QStringLiteral("/xml"),
                     lojaExportacao(loja)));
    // The reply is directed to the file arquivo, so nothing is returned; failures reach the caller
    // as exceptions from envia.
    rq.downloadTo = arquivo;
    autentica(rq, loja);
    envia(m_nuvem, rq);
}

// Quotes are removed before the split, so they do not protect a comma: "a,b",c gives three fields.
// An empty reply still gives one empty field, which RetornaColunaCSV and RespostaOk depend on when
// they index the list.
QStringList CamposCSV(const QString& resposta) {
    QStringList campos = QString(resposta).remove(QLatin1Char('"')).split(QLatin1Char(','));
    for (QString& c : campos) c = c.trimmed();
    return campos;
}

// Columns count from 1, and one past the end returns the last field: column 5 of "a,b,c" is "c".
// Zero or a negative column gives an empty text.
QString RetornaColunaCSV(const QString& resposta, int coluna) {
    const QStringList c = CamposCSV(resposta);
    if (coluna < 1) return {};
    return c.at(std::min<qsizetype>(coluna, c.size()) - 1);
}

QStringList CamposBarra(const QString& resposta) {
    QStringList campos = resposta.split(QLatin1Char('|'));
    for (QString& c : campos) c = c.trimmed();
    return campos;
}

bool RespostaComCodigo(const QString& resposta, const QString& codigo) {
    // The code may stand in any field of the reply; an error that quotes it,
    // or a longer number that holds its digits, does not count.
    if (RespostaExcecao(resposta)) return false;
    // The lookarounds demand that no ASCII letter or digit touches the code: "100" is found in
    // "1,100,ok" but not in "1100" or "100A". Escaping makes any special character in the code
    // literal.
    const QRegularExpression codigoInteiro(QStringLiteral("(?<![0-9A-Za-z])") +
                                           QRegularExpression::escape(codigo) +
                                           QStringLiteral("(?![0-9A-Za-z])"));
    return codigoInteiro.match(resposta).hasMatch();
}

// The whole first field has to be OK, in any case: "ok,123" passes, "OKAY,123" does not.
bool RespostaOk(const QString& resposta) {
    return CamposCSV(resposta).constFirst().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

// Matches the word anywhere in the reply. envia uses this same test to decide which replies
// outside 2xx are returned instead of thrown, so changing it alters both.
bool RespostaExcecao(const QString& resposta) {
    return resposta.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

} // namespace manager
