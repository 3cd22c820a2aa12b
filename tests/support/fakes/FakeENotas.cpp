/*
 * Imitates a gateway for fiscal documents so that client code can be tested against a local
 * server. Requests reach responde(), which checks path and credential, then creates, reads or
 * cancels entries in a map of documents kept in memory. A test steers it by queueing outcomes with
 * proximoEnvio() before the client sends, or by changing a stored document with mudaStatus(), and
 * afterwards reads counters and stored values. One mutex guards this state for the handler and the
 * accessors. Numbers, access keys and dates are generated by fixed rules, so results are
 * repeatable.
 */
#include "FakeENotas.h"
#include "TestCertificates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <algorithm>

namespace fakes {

// The handler keeps a pointer to this object, so the object must stay at its address while the
// server can still call it.
FakeENotas::FakeENotas(QString empresaId)
    : m_empresa(std::move(empresaId)), m_server(TestCertificates::instance()) {
    m_server.setHandler([this](const HttpRequestRecord& r) { return responde(r); });
}

// Comes from the same certificate set the server was built with, so a client that loads this file
// can verify the server.
QString FakeENotas::arquivoCA() { return TestCertificates::instance().caFile; }

// Port 0 lets the system pick a free port, and closing the socket leaves nobody listening there.
// Connections are refused for as long as no other program takes that port.
QString FakeENotas::enderecoRecusado() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = s.serverPort();
    s.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(porta);
}

// The resource brings its own leading slash: company "E1" with "/nfc-e" gives
// "/v2/empresas/E1/nfc-e".
QString FakeENotas::caminho(const QString& recurso) const {
    return QStringLiteral("/v2/empresas/") + m_empresa + recurso;
}

// Outcomes are used first in, first out, one per accepted document. A refused POST leaves the
// queue as it was, and with an empty queue a default Desfecho applies.
void FakeENotas::proximoEnvio(const Desfecho& d) {
    QMutexLocker l(&m_mutex);
    m_proximos.push_back(d);
}

void FakeENotas::mudaStatus(const QString& id, const QString& status, const QString& motivo) {
    QMutexLocker l(&m_mutex);
    // operator[] creates the document when the id is unknown, which registra() relies on.
    Documento& d = m_documentos[id];
    d.status = status;
    d.motivo = motivo;
    if (!d.emissao.isValid()) d.emissao = QDateTime(QDate(2026, 12, 16), QTime(14, 0, 0));
    // Number and key are assigned on the first authorisation and kept from then on, so authorising
    // twice or changing to another status does not renumber the document.
    if (status == QLatin1String("Autorizada") && d.chave.isEmpty()) {
        d.numero = QString::number(++m_numero);
        d.chave = chaveNFCe(m_numero);
        d.autorizacao = QDateTime(QDate(2026, 12, 16), QTime(14, 5, 0));
    }
}

// Puts a document in place without a POST: envios() does not count it, but a later POST with the
// same id is refused as already used.
void FakeENotas::registra(const QString& id, const QString& status) {
    mudaStatus(id, status, QStringLiteral("registrado"));
}

// The reply goes to the server's own queue, not to m_proximos, so it can stand for any method and
// resource. The company prefix is added here and must not be passed in.
void FakeENotas::falhaUmaVez(const QByteArray& metodo, const QString& recurso,
                             const FakeResponse& resposta) {
    m_server.enqueue(metodo, caminho(recurso), resposta);
}

bool FakeENotas::temDocumento(const QString& id) const {
    QMutexLocker l(&m_mutex);
    return m_documentos.contains(id);
}

QString FakeENotas::statusDe(const QString& id) const {
    QMutexLocker l(&m_mutex);
    // value() yields a default Documento for an unknown id and, unlike operator[], does not insert
    // one. The two getters below work the same way.
    return m_documentos.value(id).status;
}

QString FakeENotas::chaveDe(const QString& id) const {
    QMutexLocker l(&m_mutex);
    return m_documentos.value(id).chave;
}

QString FakeENotas::numeroDe(const QString& id) const {
    QMutexLocker l(&m_mutex);
    return m_documentos.value(id).numero;
}

// Raw request bodies in order of arrival, limited to letters whose document was found.
QList<QByteArray> FakeENotas::cartas() const {
    QMutexLocker l(&m_mutex);
    return m_cartas;
}

// Counts refusals by recusaDocumento() alone; a missing or repeated id and a bad credential are
// not included.
int FakeENotas::recusados() const {
    QMutexLocker l(&m_mutex);
    return m_recusados;
}

// Counts stored POSTs whatever status their outcome carried, so a document queued as rejected
// counts too.
int FakeENotas::envios() const {
    QMutexLocker l(&m_mutex);
    return m_envios;
}

// Here `chave` is the name of the JSON field, not an access key: "Message" gives {"Message":
// "..."}.
QByteArray FakeENotas::erroMensagem(const QString& chave, const QString& mensagem) {
    return QJsonDocument(QJsonObject{{chave, mensagem}}).toJson(QJsonDocument::Compact);
}

QByteArray FakeENotas::erroCodigoObjeto(const QString& codigo, const QString& mensagem) {
    return QJsonDocument(QJsonObject{{QStringLiteral("codigo"), codigo},
                                     {QStringLiteral("mensagem"), mensagem}})
            .toJson(QJsonDocument::Compact);
}

// Same fields as erroCodigoObjeto(), wrapped in an array. Clients have to parse both shapes, so
// which one a reply uses matters.
QByteArray FakeENotas::erroCodigoLista(const QString& codigo, const QString& mensagem) {
    return QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("codigo"), codigo},
                                                {QStringLiteral("mensagem"), mensagem}}})
            .toJson(QJsonDocument::Compact);
}

// A single page without content, enough for a client that checks the signature or stores the file.
QByteArray FakeENotas::pdfMinimo() {
    return QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                             "trailer<</Root 1 0 R>>\n%%EOF\n");
}

// Modulo 11 check digit, with weights 2 to 9 running from the right and starting over at 2. For
// "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder 5 and the digit 11 - 5 = 6. Expects plain
// digits, because digitValue() returns -1 for other characters.
QString FakeENotas::digitoChave(const QString& base43) {
    int soma = 0, peso = 2;
    for (qsizetype i = base43.size() - 1; i >= 0; --i) {
        soma += base43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

bool FakeENotas::chaveValida(const QString& chave) {
    // The explicit range admits ASCII digits only, whereas QChar::isDigit() would also accept
    // digits of other scripts. Length is tested first, so an empty key fails here.
    if (chave.size() != 44 || !std::all_of(chave.cbegin(), chave.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return false;
    return digitoChave(chave.left(43)) == chave.right(1);
}

// The parts add up to 43 digits before the check digit. Number 1 becomes 000000001, its weighted
// sum is 637, the remainder 10 and the check digit 1. Padding never shortens, so a number of more
// than nine digits would make the key too long for chaveValida().
QString FakeENotas::chaveNFCe(int numero) {
    // cUF, AAMM, CNPJ, model 65, series 001, number, emission type, code, digit.
    const QString base = QStringLiteral("35") + QStringLiteral("2612") +
                         QStringLiteral("12345678000195") + QStringLiteral("65") +
                         QStringLiteral("001") +
                         QString::number(numero).rightJustified(9, QLatin1Char('0')) +
                         QStringLiteral("1") + QStringLiteral("12345678");
    return base + digitoChave(base);
}

// Returns the first reason found, or an empty string when the document is accepted. The order of
// the checks therefore decides which message a document with several errors gets.
QString FakeENotas::recusaDocumento(const QJsonObject& d) {
    // What the gateway refuses before looking further: the fields every
    // document carries and a referenced key with its check digit.
    const QString ambiente = d.value(QStringLiteral("ambienteEmissao")).toString();
    if (ambiente != QLatin1String("producao") && ambiente != QLatin1String("homologacao"))
        return QStringLiteral("ambienteEmissao inválido");
    const QJsonArray itens = d.value(QStringLiteral("itens")).toArray();
    if (itens.isEmpty()) return QStringLiteral("A nota deve ter ao menos um item");
    for (const QJsonValue& v : itens) {
        const QJsonObject i = v.toObject();
        // Going through QVariant accepts the code as JSON text or number: "5102" and 5102 both
        // give four characters.
        const QString cfop = i.value(QStringLiteral("cfop")).toVariant().toString();
        if (cfop.size() != 4) return QStringLiteral("CFOP do item inválido: ") + cfop;
        for (const char* campo : {"codigo", "descricao"})
            if (i.value(QLatin1String(campo)).toVariant().toString().trimmed().isEmpty())
                return QStringLiteral("Campo obrigatório do item ausente: ") + QLatin1String(campo);
        if (i.value(QStringLiteral("quantidade")).toDouble() <= 0)
            return QStringLiteral("Quantidade do item deve ser maior que zero");
    }
    // A document without references yields an empty array and skips this loop.
    for (const QJsonValue& v : d.value(QStringLiteral("nfeReferenciada")).toArray()) {
        const QString chave = v.toObject().value(QStringLiteral("chaveAcesso")).toString();
        if (!chaveValida(chave))
            return QStringLiteral("Chave de acesso referenciada inválida: ") + chave;
    }
    return {};
}

// Takes no lock itself; responde() calls it with the mutex held.
QByteArray FakeENotas::documentoJson(const QString& id, const Documento& d) const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("status"), d.status},
                  {QStringLiteral("motivoStatus"), d.motivo},
                  {QStringLiteral("serie"), d.serie.isEmpty() ? QStringLiteral("1") : d.serie},
                  {QStringLiteral("linkDanfe"),
                   m_server.url(QStringLiteral("/danfe/") + id + QStringLiteral(".pdf"))},
                  {QStringLiteral("linkDownloadXml"),
                   m_server.url(QStringLiteral("/xml/") + id + QStringLiteral(".xml"))}};
    // Key, number and dates appear together or not at all, so a client sees a document without a
    // key as one lacking these fields, not as one with empty values.
    if (!d.chave.isEmpty()) {
        o.insert(QStringLiteral("chaveAcesso"), d.chave);
        o.insert(QStringLiteral("numero"), d.numero);
        o.insert(QStringLiteral("dataEmissao"), d.emissao.toString(Qt::ISODate));
        o.insert(QStringLiteral("dataAutorizacao"), d.autorizacao.toString(Qt::ISODate));
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

FakeResponse FakeENotas::responde(const HttpRequestRecord& r) {
    auto json = [](const QByteArray& corpo, int status = 200) {
        FakeResponse f = FakeResponse::withStatus(status, corpo);
        f.header("Content-Type", "application/json; charset=utf-8");
        return f;
    };
    // Answered before the credential check, so the link from documentoJson() opens without
    // headers. The id is not looked up, and any name under /danfe/ gets the same PDF.
    if (r.method == "GET" && r.path.startsWith(QLatin1String("/danfe/"))) {
        FakeResponse f = FakeResponse::withStatus(200, pdfMinimo());
        f.header("Content-Type", "application/pdf");
        return f;
    }
    // NFC-e and NF-e share the fake's documents; each resource under its own path.
    QString base = caminho(QStringLiteral("/nfc-e"));
    // Compares with the slash or the whole path, so a longer resource name that merely begins
    // alike does not match.
    if (!r.path.startsWith(base + QLatin1Char('/')) && r.path != base)
        base = caminho(QStringLiteral("/nf-e"));
    if (!r.path.startsWith(base + QLatin1Char('/')) && r.path != base)
        return FakeResponse::withStatus(404, "not found");
    // Every call carries the JSON headers and the credential.
    if (r.header("Authorization") != "Basic " + credencial().toLatin1() ||
        r.header("Accept") != "application/json")
        return json(erroCodigoLista(QStringLiteral("401"), QStringLiteral("Credencial inválida")),
                    401);
    // Empty for the collection itself, otherwise "/ID", "/ID/xml" or a named action.
    const QString resto = r.path.mid(base.size());

    // Held until the reply is built, which keeps the iterator and the references into the map
    // valid below.
    QMutexLocker l(&m_mutex);
    if (r.method == "POST" && resto.isEmpty()) {
        // A body that is not a JSON object parses to an empty one and is refused for its missing
        // id.
        const QJsonObject pedido = QJsonDocument::fromJson(r.body).object();
        const QString id = pedido.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            return json(erroCodigoLista(QStringLiteral("1"), QStringLiteral("ID obrigatório")),
                        400);
        // Documents are never removed, so the id of a cancelled one stays taken.
        if (m_documentos.contains(id))
            return json(erroCodigoLista(QStringLiteral("2"), QStringLiteral("ID já utilizado")),
                        400);
        // An NFC-e's refusal comes as a list of codes and messages, a
        // coupon's or an NF-e's as an object with its message.
        if (const QString motivo = recusaDocumento(pedido); !motivo.isEmpty()) {
            ++m_recusados;
            // Decides the shape of the error: an id such as "CFe-12" sent to /nfc-e gets the
            // object form, other ids on that path the list.
            const bool nfce = base == caminho(QStringLiteral("/nfc-e")) &&
                              !id.startsWith(QLatin1String("CFe-"));
            return nfce ? json(erroCodigoLista(QStringLiteral("5"), motivo), 400)
                        : json(erroMensagem(QStringLiteral("Message"), motivo), 400);
        }
        Desfecho desfecho;
        if (!m_proximos.empty()) {
            desfecho = m_proximos.front();
            m_proximos.pop_front();
        }
        Documento d;
        d.status = desfecho.status;
        d.motivo = desfecho.motivo;
        d.corpo = r.body;
        // The default also replaces a series sent as a number, because toString() converts JSON
        // text only: "3" is kept, 3 becomes "1".
        d.serie = pedido.value(QStringLiteral("serie")).toString(QStringLiteral("1"));
        d.emissao = QDateTime(QDate(2026, 12, 16), QTime(14, 0, 0));
        // The key depends on comChave and not on the status text, so a test can queue either one
        // without the other.
        if (desfecho.comChave) {
            d.numero = QString::number(++m_numero);
            d.chave = chaveNFCe(m_numero);
            d.autorizacao = QDateTime(QDate(2026, 12, 16), QTime(14, 0, 5));
        }
        m_documentos.insert(id, d);
        ++m_envios;
        return json(documentoJson(id, d));
    }
    // Confirms the request by echoing its id and stores nothing. Like the letter below, it has to
    // come before the general lookup, which would take the action name for a document id.
    if (r.method == "POST" && resto == QLatin1String("/inutilizacao")) {
        const QJsonObject pedido = QJsonDocument::fromJson(r.body).object();
        return json(QJsonDocument(
                            QJsonObject{{QStringLiteral("id"), pedido.value(QStringLiteral("id"))},
                                        {QStringLiteral("status"), QStringLiteral("Inutilizada")}})
                            .toJson(QJsonDocument::Compact));
    }
    if (r.method == "POST" && resto == QLatin1String("/cartaCorrecao")) {
        const QJsonObject pedido = QJsonDocument::fromJson(r.body).object();
        // The letter has an id of its own; the document it corrects is named by the nested nfe.id
        // and must already be stored.
        const QString nota = pedido.value(QStringLiteral("nfe"))
                                     .toObject()
                                     .value(QStringLiteral("id"))
                                     .toString();
        if (!m_documentos.contains(nota))
            return json(erroCodigoLista(QStringLiteral("4"), QStringLiteral("Nota não encontrada")),
                        400);
        m_cartas.append(r.body);
        return json(QJsonDocument(
                            QJsonObject{{QStringLiteral("id"), pedido.value(QStringLiteral("id"))},
                                        {QStringLiteral("status"), QStringLiteral("Autorizada")}})
                            .toJson(QJsonDocument::Compact));
    }
    // Reached with an empty rest by requests on the collection other than POST, since there is no
    // listing.
    if (!resto.startsWith(QLatin1Char('/'))) return FakeResponse::withStatus(404, "not found");
    QString id = resto.mid(1);
    const bool xml = id.endsWith(QLatin1String("/xml"));
    // Cuts the four characters of "/xml", turning "ABC/xml" into the id "ABC".
    if (xml) id.chop(4);
    auto achado = m_documentos.find(id);
    if (achado == m_documentos.end()) return FakeResponse::withStatus(404, "");
    if (r.method == "GET" && xml) {
        // The issuer name has accented letters, so the bytes must be UTF-8 as both the XML
        // declaration and the content type announce.
        FakeResponse f = FakeResponse::withStatus(
                200, (QStringLiteral("<?xml version=\"1.0\" "
                                     "encoding=\"UTF-8\"?><nfeProc><NFe><infNFe Id=\"NFe") +
                      achado->chave +
                      QStringLiteral(
                              "\"><emit><xNome>ÓTICA AÇAÍ</xNome></emit></infNFe></NFe></nfeProc>"))
                             .toUtf8());
        f.header("Content-Type", "application/xml; charset=utf-8");
        return f;
    }
    if (r.method == "GET") return json(documentoJson(id, *achado));
    if (r.method == "DELETE") {
        // Any status except "Cancelada" can be cancelled, including a pending one; a second DELETE
        // gets the error object.
        if (achado->status == QLatin1String("Cancelada"))
            return json(erroCodigoObjeto(QStringLiteral("3"), QStringLiteral("Nota já cancelada")),
                        400);
        // Changes the stored entry in place. Number and key remain, so the reply and later reads
        // still carry them.
        achado->status = QStringLiteral("Cancelada");
        achado->motivo = QStringLiteral("Cancelamento homologado");
        return json(documentoJson(id, *achado));
    }
    // Other methods on a known document end here; for an unknown id the 404 above came first.
    return FakeResponse::withStatus(405, "");
}

} // namespace fakes
