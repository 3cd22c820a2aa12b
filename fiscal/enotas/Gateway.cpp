/*
 * Makes the HTTP calls to the gateway and turns each reply into an outcome and the messages to
 * show. Executa drives a call: it sends the request, lets the caller's functions read the reply,
 * and for other statuses asks MensagensErro for texts, which picks the error body's shape by
 * operation and status. Readers report an unexpected body by raising ErroResposta, which Executa
 * catches and shows as the general failure. Each call opens its own client, so a Gateway keeps
 * only its company, settings and message function. The functions at the end draw new document ids
 * from database sequences.
 */
#include "Gateway.h"
#include "core/BuildSettings.h"
#include "core/GeralArquivos.h"
#include "platform/net/HttpClient.h"

#include <QJsonArray>

namespace enotas {

namespace {

const QString Houve = QStringLiteral("HOUVE UM ERRO! \r\r");
const QString ErroInterno = QStringLiteral("ERRO interno do servidor.");
const QString ErroInternoConsulta = QStringLiteral("ERRO interno do servidor oa consultar a nota.");
const QString Consulta = QStringLiteral("ERRO AO CONSULTAR A NOTA: \r\r");

// The three shapes an error body comes in.
enum class Forma { Mensagem, MensagemExata, MensagemMinuscula, CodigoObjeto, CodigoLista };

// An empty body is a parse error too, so it raises here and does not pass as an empty document.
QJsonDocument documento(const QByteArray& corpo) {
    QJsonParseError erro{};
    const QJsonDocument d = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError)
        throw ErroResposta(QStringLiteral("JSON inválido: ") + erro.errorString());
    return d;
}

// A code may come as text or as a number.
QString codigoOuTexto(const QJsonObject& o, const QString& chave) {
    // A numeric code is written as an integer, so 1001 and "1001" read the same. A missing key, a
    // null or another type raises.
    const QJsonValue v = o.value(chave);
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toInteger());
    throw ErroResposta(QStringLiteral("Chave \"%1\" ausente na resposta.").arg(chave));
}

// The code stays empty for the shapes that carry only a message.
struct Erro {
    QString codigo;
    QString mensagem;
};

// Reads an error body in the one shape the caller names; nothing is detected from the body itself.
// The message-only forms differ just in the key they look for: "message" or "Message", "Message"
// alone, or "mensagem".
Erro leErro(Forma forma, const QByteArray& corpo) {
    const QJsonDocument d = documento(corpo);
    switch (forma) {
    case Forma::Mensagem: {
        if (!d.isObject()) throw ErroResposta(QStringLiteral("Resposta de erro sem objeto."));
        const QJsonObject o = d.object();
        // The lower-case key wins when both are present; if it is there but is not text, LeTexto
        // raises and "Message" is not tried.
        return {{},
                LeTexto(o, o.contains(QStringLiteral("message")) ? QStringLiteral("message")
                                                                 : QStringLiteral("Message"))};
    }
    case Forma::MensagemExata:
    case Forma::MensagemMinuscula: {
        if (!d.isObject()) throw ErroResposta(QStringLiteral("Resposta de erro sem objeto."));
        return {{},
                LeTexto(d.object(), forma == Forma::MensagemExata ? QStringLiteral("Message")
                                                                  : QStringLiteral("mensagem"))};
    }
    case Forma::CodigoObjeto: {
        if (!d.isObject()) throw ErroResposta(QStringLiteral("Resposta de erro sem objeto."));
        const QJsonObject o = d.object();
        return {codigoOuTexto(o, QStringLiteral("codigo")), LeTexto(o, QStringLiteral("mensagem"))};
    }
    case Forma::CodigoLista: {
        // The order of these tests matters: first() may only be called on an array known not to be
        // empty. Only the first error of the list is read, and any further ones are not shown.
        if (!d.isArray() || d.array().isEmpty() || !d.array().first().isObject())
            throw ErroResposta(QStringLiteral("Resposta de erro sem lista de erros."));
        const QJsonObject o = d.array().first().toObject();
        return {codigoOuTexto(o, QStringLiteral("codigo")), LeTexto(o, QStringLiteral("mensagem"))};
    }
    }
    return {};
}

// With code 12 and message "X" the text is the heading, then "Código: 12", the separator and
// "Mensagem: X". The separator is a parameter because the NFC-e number void uses a single "\r".
QString codigoMensagem(const Erro& e, const QString& separador = QStringLiteral("\r\r")) {
    return Houve + QStringLiteral("Código: ") + e.codigo + separador +
           QStringLiteral("Mensagem: ") + e.mensagem;
}

// A 500 reply to a send: an error list is shown first when the body looks
// like JSON, then the internal error text.
QStringList erroInternoEnvio(const QByteArray& corpo) {
    // A plain text or HTML page gives only the internal error text. A body that starts like JSON
    // but is not an error list raises from leErro, and neither text is returned.
    const QByteArray t = corpo.trimmed();
    if (t.startsWith('[') || t.startsWith('{'))
        return {codigoMensagem(leErro(Forma::CodigoLista, corpo)), ErroInterno};
    return {ErroInterno};
}

} // namespace

// Missing settings are not refused here; envia raises for an empty address or credential when a
// call is made.
Configuracao Configuracao::Instalacao() {
    Configuracao c;
    c.endereco = BuildSettings::value(ChaveEndereco).trimmed();
    c.credencial = BuildSettings::secret(ChaveCredencial).trimmed();
    c.opcoes = TGeralArquivos::OpcoesRede();
    // Must stay after the options are loaded, since that assignment replaces the whole structure
    // and could bring plain http back in.
    c.opcoes.allowPlainHttp = false;
    return c;
}

bool DiagnosticoLiberado() {
    // Only "1" turns the trace on; an empty value or "true" leaves it off.
    return BuildSettings::value(ChaveDiagnostico).trimmed() == QLatin1String("1");
}

QJsonObject LeObjeto(const QByteArray& corpo) {
    const QJsonDocument d = documento(corpo);
    if (!d.isObject()) throw ErroResposta(QStringLiteral("A resposta não é um objeto JSON."));
    return d.object();
}

QString LeTexto(const QJsonObject& o, const QString& chave) {
    const QJsonValue v = o.value(chave);
    // Empty text is accepted as present; a missing key, a null or a number raises.
    if (!v.isString())
        throw ErroResposta(QStringLiteral("Chave \"%1\" ausente na resposta.").arg(chave));
    return v.toString();
}

QDateTime LeDataHora(const QJsonObject& o, const QString& chave) {
    const QString t = LeTexto(o, chave);
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    // Second attempt, made only when the format with milliseconds did not parse.
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid())
        throw ErroResposta(QStringLiteral("Data inválida em \"%1\": %2").arg(chave, t));
    // Kept as the local time of the database, which stores no zone.
    return d.toLocalTime();
}

// Chooses by operation first and then by status, because the same status comes with different
// bodies: a 400 is a single message for a coupon but an error list for an NFC-e. An empty result
// means that nothing is shown, as for a 404, so callers must rely on the Resultado and not on a
// message having appeared. When adding an operation, check the body shape of each status
// separately.
QStringList MensagensErro(Operacao op, int status, const QByteArray& corpo) {
    const bool acesso = status == 401 || status == 403;
    switch (op) {
    case Operacao::EmissaoCupom:
        if (status == 400)
            return {Houve + QStringLiteral("Mensagem: ") + leErro(Forma::Mensagem, corpo).mensagem};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return erroInternoEnvio(corpo);
        return {};
    case Operacao::CancelamentoCupom:
        if (status == 400)
            return {Houve + QStringLiteral("Mensagem: ") + leErro(Forma::Mensagem, corpo).mensagem};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return {ErroInterno};
        return {};
    case Operacao::Consulta:
        if (status == 400) return {Consulta + leErro(Forma::Mensagem, corpo).mensagem};
        if (acesso) {
            const Erro e = leErro(Forma::CodigoLista, corpo);
            return {Consulta + QStringLiteral("Código: ") + e.codigo +
                    QStringLiteral("\r\rMensagem: ") + e.mensagem};
        }
        if (status == 500) return {ErroInternoConsulta};
        return {};
    case Operacao::EmissaoNFCe:
        if (status == 400 || acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return erroInternoEnvio(corpo);
        return {};
    case Operacao::CancelamentoNFCe:
        // A refused cancellation comes as one object with code and message, while the access
        // errors of the same operation come as a list.
        if (status == 400) return {codigoMensagem(leErro(Forma::CodigoObjeto, corpo))};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return {ErroInterno};
        return {};
    case Operacao::XmlNFCe:
        // No other status of this operation has a text, not even 400, 401 or 403.
        if (status == 500) return {ErroInternoConsulta};
        return {};
    case Operacao::InutilizacaoNFCe:
        if (status == 400 || acesso)
            return {codigoMensagem(leErro(Forma::CodigoLista, corpo), QStringLiteral("\r"))};
        if (status == 500) return {ErroInterno};
        return {};
    case Operacao::EmissaoNFe:
        if (status == 400)
            return {Houve + QStringLiteral("Mensagem: ") +
                    leErro(Forma::MensagemExata, corpo).mensagem};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return erroInternoEnvio(corpo);
        return {};
    case Operacao::ConsultaNFe:
        if (status == 400) return {Consulta + leErro(Forma::MensagemMinuscula, corpo).mensagem};
        if (acesso) {
            const Erro e = leErro(Forma::CodigoLista, corpo);
            return {Consulta + QStringLiteral("Código: ") + e.codigo +
                    QStringLiteral("\r\rMensagem: ") + e.mensagem};
        }
        if (status == 500) return {ErroInternoConsulta};
        return {};
    case Operacao::CartaCorrecaoNFe:
        // The body is shown as received and not parsed, so this case cannot raise for its shape.
        if (status == 400)
            return {Houve + QStringLiteral("Código 400\r\r") + QString::fromUtf8(corpo)};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return erroInternoEnvio(corpo);
        return {};
    case Operacao::CancelamentoNFe:
        if (status == 400)
            return {Houve + QStringLiteral("Mensagem: ") +
                    leErro(Forma::MensagemExata, corpo).mensagem};
        if (acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) return {ErroInterno};
        return {};
    case Operacao::InutilizacaoNFe: {
        if (status == 400 || acesso) return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        if (status == 500) {
            // Unlike erroInternoEnvio, a list found in the body takes the place of the internal
            // error text and does not precede it.
            const QByteArray t = corpo.trimmed();
            if (!t.startsWith('[') && !t.startsWith('{')) return {ErroInterno};
            return {codigoMensagem(leErro(Forma::CodigoLista, corpo))};
        }
        return {};
    }
    }
    return {};
}

QPair<QString, QString> PrimeiroErroLista(const QByteArray& corpo) {
    const Erro e = leErro(Forma::CodigoLista, corpo);
    return {e.codigo, e.mensagem};
}

// When no reply arrived, the body and the status line are empty and only the reason at the end
// tells what happened.
QString MensagemFalhaGeral(const Resposta& r, const QString& motivo) {
    return QStringLiteral("Erro: ") + r.texto() + QStringLiteral("\r\r") +
           QString::fromUtf8(r.linhaStatus) + QStringLiteral("\r\r") + motivo;
}

// The message function must be set: Executa calls it without testing it, also while handling a
// failure.
Gateway::Gateway(QString empresaId, Configuracao config, Aviso aviso)
    : m_empresa(std::move(empresaId)), m_config(std::move(config)), m_aviso(std::move(aviso)) {}

// The company id is trimmed and encoded, but recurso is appended as given, so it needs its leading
// slash and any encoding already done. An id of " AB12 " with "/x" gives the path
// "/v2/empresas/AB12/x".
QString Gateway::Endereco(const QString& recurso) const {
    return net::joinUrl(m_config.endereco, QStringLiteral("/v2/empresas/") +
                                                   net::encodePathSegment(m_empresa.trimmed()) +
                                                   recurso);
}

// Raises for missing settings before anything is sent. Executa calls it inside its try block, so
// such a failure ends with status 0, as an uncertain outcome with the general failure text.
Resposta Gateway::envia(const QByteArray& metodo, const QString& recurso, const QByteArray& corpo) {
    if (m_config.endereco.isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do eNotas não está configurado (%1).")
                                       .arg(ChaveEndereco));
    if (m_config.credencial.isEmpty())
        throw ivelo::Exception(QStringLiteral("A credencial do eNotas não está configurada (%1).")
                                       .arg(ChaveCredencial));
    // Checked before the request that carries the credential is built.
    net::checkWebAddress(m_config.endereco, false);
    // A client per call: nothing of one call survives into the next.
    net::HttpClient http(m_config.opcoes);
    net::HttpRequest pedido;
    pedido.method = metodo;
    pedido.url = Endereco(recurso);
    pedido.header("Accept", "application/json");
    pedido.header("Content-Type", "application/json");
    // The setting already holds the Base64 form, so it must not be encoded again.
    pedido.header("Authorization", "Basic " + m_config.credencial.toLatin1());
    // A body passed with another method is dropped without notice.
    if (metodo == "POST") pedido.body = corpo;
    const net::HttpResponse r = http.send(pedido);
    return {r.status, r.statusLine, r.body};
}

// The caller must look at the returned outcome, since failures derived from std::exception are
// caught here and shown, including those raised by em200 and aoResponder.
Resultado Gateway::Executa(Operacao op, const QByteArray& metodo, const QString& recurso,
                           const QByteArray& corpo,
                           const std::function<void(const Resposta&)>& em200,
                           const std::function<void(const Resposta&)>& aoResponder) {
    // Declared outside the try block so that the failure text can still show a reply that arrived
    // but could not be read.
    Resposta r;
    Resultado res;
    try {
        r = envia(metodo, recurso, corpo);
        // Set before either callback runs, so that the catch block can tell a failure after a
        // reply from one with no reply at all.
        res.status = r.status;
        if (aoResponder) aoResponder(r);
        if (r.status == 200) {
            // Success is set only after em200 returns. If it raises on a 200, the gateway has
            // accepted the call but the caller has not read the result, and the outcome stays
            // Incerto.
            if (em200) em200(r);
            res.desfecho = Desfecho::Sucesso;
            return res;
        }
        // Only 4xx counts as a refusal. A 404 gives Recusa; a 503, a redirect or a 2xx other than
        // 200 gives Incerto. The outcome is set before the texts are read, so a 4xx whose error
        // body cannot be parsed remains a refusal even though the general failure is shown.
        res.desfecho = r.status >= 400 && r.status < 500 ? Desfecho::Recusa : Desfecho::Incerto;
        for (const QString& m : MensagensErro(op, r.status, r.corpo)) m_aviso(m);
    } catch (const std::exception& e) {
        // The reply was not what it should be, or there was none: the
        // gateway may hold the document (or may not), so the caller keeps
        // what it recorded before the call.
        if (res.status == 200 || res.status >= 500 || res.status == 0)
            res.desfecho = Desfecho::Incerto;
        // For a 4xx this replaces the operation's own text when its body had an unexpected shape,
        // so the user still sees the raw reply.
        m_aviso(MensagemFalhaGeral(r, ivelo::exceptionMessage(e)));
    }
    return res;
}

} // namespace enotas

#include "platform/db/Connection.h"

namespace enotas {

// The sequence is shared by the prefixes, so a coupon may take "CFe-101" and the next document
// "NFCe-102". Each call uses up a number, even if the document is never sent. Callers must test
// for an empty result before using it as an id.
QString NovoIdDocumento(db::Connection& c, const QString& prefixo) {
    const QVariant n =
            c.scalar(QStringLiteral("SELECT ") +
                     c.dialect().nextValue(QStringLiteral("SQ_NotaFiscal_e_CupomFiscal")) +
                     QStringLiteral(" AS id"));
    const QString numero = n.isNull() ? QString() : n.toString().trimmed();
    return numero.isEmpty() ? QString() : prefixo + numero;
}

QString NovoIdInutilizacaoNFCe(db::Connection& c) {
    const QVariant n = c.scalar(QStringLiteral("SELECT ") +
                                c.dialect().nextValue(QStringLiteral("sq_ID_Inutilizacao_NFCe")) +
                                QStringLiteral(" AS id"));
    const QString numero = n.isNull() ? QString() : n.toString().trimmed();
    // Pads with zeros on the left, so 42 becomes "Inut-00042"; a longer number keeps its last five
    // digits. As above, no number gives an empty id and not a bare prefix.
    return numero.isEmpty()
                   ? QString()
                   : QStringLiteral("Inut-") + numero.rightJustified(5, QLatin1Char('0')).right(5);
}

} // namespace enotas
