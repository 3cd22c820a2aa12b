#pragma once
// What every call to the eNotas gateway shares: the address of each
// resource under the company's id, the JSON headers and the account
// credential, the reading of replies (UTF-8 JSON as sent), the texts of the
// error replies per operation and status, and the general failure text.
//
// The credential and the base address are installation settings (the
// credential a secret: environment or the owner-only settings file). Calls
// go over verified TLS only. Neither the credential nor the documents'
// customer data ever reach a message or the diagnostic trace.
#include "platform/db/Exception.h"
#include "platform/net/NetOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace enotas {

// The status of an authorised document.
inline const QString StatusAutorizada = QStringLiteral("Autorizada");

// Settings keys.
inline const QString ChaveEndereco = QStringLiteral("ENotasAddress"); // https://host of the gateway
inline const QString ChaveCredencial =
        QStringLiteral("ENotasCredential"); // the account's Base64 credential (secret)
inline const QString ChaveDiagnostico =
        QStringLiteral("ENotasTrace"); // "1": a send may show its diagnostic trace

struct Configuracao {
    QString endereco;
    QString credencial;
    net::Options opcoes;
    // From the installation's settings; plain http is never allowed.
    static Configuracao Instalacao();
};

// Whether this installation lets a send show its diagnostic trace.
bool DiagnosticoLiberado();

// The operations, as the error table tells their replies apart.
enum class Operacao {
    EmissaoCupom,
    CancelamentoCupom,
    Consulta,
    EmissaoNFCe,
    CancelamentoNFCe,
    XmlNFCe,
    InutilizacaoNFCe,
    EmissaoNFe,
    ConsultaNFe,
    CartaCorrecaoNFe,
    CancelamentoNFe,
    InutilizacaoNFe
};

struct Resposta {
    int status = 0;
    QByteArray linhaStatus; // "HTTP/1.1 200 OK"
    QByteArray corpo;
    QString texto() const { return QString::fromUtf8(corpo); }
};

// A reply that has not the shape or the keys its reader expects.
class ErroResposta : public ivelo::Exception {
public:
    explicit ErroResposta(const QString& m) : ivelo::Exception(m, QStringLiteral("EJSONError")) {}
};

// The reply's JSON object (the body is UTF-8 and read as it is).
QJsonObject LeObjeto(const QByteArray& corpo);
// A key read as text; raises ErroResposta when missing or of another type.
QString LeTexto(const QJsonObject& o, const QString& chave);
// A key read as an ISO 8601 date-time; raises like LeTexto.
QDateTime LeDataHora(const QJsonObject& o, const QString& chave);

// The texts an error reply shows, in order (none for statuses the table
// leaves out). Raises ErroResposta when the body has not the shape the
// operation expects for that status (the caller then takes the general
// failure path).
QStringList MensagensErro(Operacao op, int status, const QByteArray& corpo);
// The code and message of the first error of an error list ([{"codigo",
// "mensagem"}]); raises ErroResposta for another shape.
QPair<QString, QString> PrimeiroErroLista(const QByteArray& corpo);
// "Erro: " + reply text + status line + the failure's message.
QString MensagemFalhaGeral(const Resposta& r, const QString& motivo);

// How a call ended, for callers that record what the gateway may hold.
enum class Desfecho {
    Sucesso, // 200 read to the end
    Recusa,  // a 4xx reply: the gateway took nothing
    Incerto  // 5xx, no reply, or a 200 that could not be read
};

struct Resultado {
    Desfecho desfecho = Desfecho::Incerto;
    int status = 0;
    bool ok() const { return desfecho == Desfecho::Sucesso; }
};

class Gateway {
public:
    using Aviso = std::function<void(const QString& texto)>; // an error box
    Gateway(QString empresaId, Configuracao config, Aviso aviso);

    // base + "/v2/empresas/" + company id + recurso.
    QString Endereco(const QString& recurso) const;

    // One call: headers, JSON body for a POST, then on 200 `em200` reads the
    // reply. Error replies show their texts; any failure (no connection, TLS,
    // a reply that is not what `em200` expects) shows the general failure
    // text. `aoResponder` runs on every reply before it is judged.
    Resultado Executa(Operacao op, const QByteArray& metodo, const QString& recurso,
                      const QByteArray& corpo, const std::function<void(const Resposta&)>& em200,
                      const std::function<void(const Resposta&)>& aoResponder = {});

    const QString& empresaId() const { return m_empresa; }

private:
    Resposta envia(const QByteArray& metodo, const QString& recurso, const QByteArray& corpo);

    QString m_empresa;
    Configuracao m_config;
    Aviso m_aviso;
};

} // namespace enotas

namespace db {
class Connection;
}

namespace enotas {

// A new document id: `prefixo` + the next number of SQ_NotaFiscal_e_CupomFiscal
// ("CFe-", "NFCe-", "NFe-"); empty when the database gave no number.
QString NovoIdDocumento(db::Connection& c, const QString& prefixo);
// A new id of an NFC-e number-range void: "Inut-" + five digits of its own sequence.
QString NovoIdInutilizacaoNFCe(db::Connection& c);

} // namespace enotas
