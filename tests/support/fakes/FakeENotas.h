#pragma once
// The eNotas gateway, faked over TLS on 127.0.0.1 for one company: it keeps
// the NFC-e and NF-e documents posted to it by their id and answers the resources of
// the gateway from them (send, consult, cancel, XML, number-range void, the
// DANFE as a tiny PDF). A test scripts the outcome of the next send, moves a
// document to another status later, or puts a one-shot error reply in front
// of any resource (the three error-body shapes, 404, plain-text 500). A
// document without what the gateway requires (environment, items with CFOP,
// code, description and quantity, referenced keys with their check digit) is
// refused as the gateway does: 400 with the list shape for an NFC-e, the
// object shape for a coupon or an NF-e.
#include "FakeHttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <deque>

namespace fakes {

class FakeENotas {
public:
    explicit FakeENotas(QString empresaId = QStringLiteral("EMPRESA-TESTE-1"));

    // The base address (https://127.0.0.1:port) and the CA file that verifies it.
    QString endereco() const { return m_server.baseUrl(); }
    static QString arquivoCA();
    // A credential of the gateway's form (48 Base64 characters).
    static QString credencial() {
        return QStringLiteral("ZmFrZS1lbm90YXMtY3JlZGVuY2lhbC10ZXN0ZToxMjM0NTY3");
    }
    // An https address where nothing listens (a refused connection).
    static QString enderecoRecusado();
    const QString& empresaId() const { return m_empresa; }
    // The path of a resource of the company: "/v2/empresas/<id>" + recurso.
    QString caminho(const QString& recurso) const;

    // The outcome of the next sends (in order; "Autorizada" when none is queued).
    struct Desfecho {
        QString status = QStringLiteral("Autorizada");
        QString motivo = QStringLiteral("Autorizado o uso da NF-e");
        bool comChave = true;
    };
    void proximoEnvio(const Desfecho& d);
    // Changes a document's status (a processing document authorised later...).
    void mudaStatus(const QString& id, const QString& status, const QString& motivo = {});
    // A document the gateway holds without a send through this fake (its
    // answer was lost on the way).
    void registra(const QString& id, const QString& status);
    // One-shot reply to the next request of that method and resource.
    void falhaUmaVez(const QByteArray& metodo, const QString& recurso,
                     const FakeResponse& resposta);

    // What the fake holds.
    bool temDocumento(const QString& id) const;
    QString statusDe(const QString& id) const;
    int envios() const;    // POSTs of documents that it took
    int recusados() const; // POSTs of documents refused for their content
    QString chaveDe(const QString& id) const;
    QString numeroDe(const QString& id) const;
    QList<QByteArray> cartas() const; // NF-e correction letters taken, as posted

    FakeHttpServer& servidor() { return m_server; }
    QList<HttpRequestRecord> pedidos() const { return m_server.requests(); }

    // Canned bodies.
    static QByteArray erroMensagem(const QString& chave,
                                   const QString& mensagem); // {"message": ...}
    static QByteArray erroCodigoObjeto(const QString& codigo,
                                       const QString& mensagem); // {"codigo","mensagem"}
    static QByteArray erroCodigoLista(const QString& codigo,
                                      const QString& mensagem); // [{"codigo","mensagem"}]
    static QByteArray pdfMinimo();
    // An access key of an NFC-e (model 65) whose number is `numero`.
    static QString chaveNFCe(int numero);
    // The check digit of the first 43 digits of a key, and a whole key's check.
    static QString digitoChave(const QString& base43);
    static bool chaveValida(const QString& chave);
    // Why the gateway would refuse a posted document; empty when it takes it.
    static QString recusaDocumento(const QJsonObject& documento);

private:
    struct Documento {
        QString status, motivo, chave, numero, serie;
        QDateTime emissao, autorizacao;
        QByteArray corpo;
    };
    FakeResponse responde(const HttpRequestRecord& r);
    QByteArray documentoJson(const QString& id, const Documento& d) const;

    QString m_empresa;
    FakeHttpServer m_server;
    mutable QMutex m_mutex;
    QHash<QString, Documento> m_documentos;
    std::deque<Desfecho> m_proximos;
    QList<QByteArray> m_cartas;
    int m_envios = 0;
    int m_recusados = 0;
    int m_numero = 100;
};

} // namespace fakes
