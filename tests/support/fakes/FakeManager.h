#pragma once
// The fiscal-document manager as its two peers answer: the agent on the
// workstation (plain HTTP) and the cloud (TLS, Basic authentication). Replies
// are plain text as the manager writes them: the success code of an
// operation ("06000", "07000") is somewhere in the reply, not necessarily in
// its first field; an error is an "EXCEPTION" body whose third field is the
// message, sent with a status 200 or 500. A test puts one of the ways a peer
// fails on the wire in front of the next call of an operation.
#include "FakeHttpServer.h"

#include <QString>

namespace fakes {

class FakeManager {
public:
    FakeManager(); // the agent over HTTP, the cloud over TLS with the test certificate

    FakeHttpServer& agente() { return m_agente; }
    FakeHttpServer& nuvem() { return m_nuvem; }
    // "/ManagerAPIWeb/" + operation ("nfce/envia").
    static QString caminho(const QString& operacao);

    // The ways a call can fail.
    enum class Falha {
        Excecao,        // 200 with an EXCEPTION body
        ExcecaoHttp500, // 500 with an EXCEPTION body
        Http502,        // 502 with a page of a proxy, no reply of the manager
        TempoEsgotado,  // no answer within the client's time-out
        CorpoCortado,   // the connection drops halfway through the body
    };
    static FakeResponse resposta(Falha falha, const QString& mensagem, int atrasoMs = 3000);
    void falhaAgente(const QByteArray& metodo, const QString& operacao, Falha falha,
                     const QString& mensagem);
    void falhaNuvem(const QByteArray& metodo, const QString& operacao, Falha falha,
                    const QString& mensagem);

    // Replies of the Parts, the code where the manager puts it.
    static QByteArray excecao(const QString& mensagem,
                              const QByteArray& classe = "EspdManValidacaoException");
    static QByteArray cfeEmitido(const QString& chave);   // agent nfce/envia of a coupon
    static QByteArray cfeCancelado(const QString& chave); // agent nfce/cancela
    static QByteArray nfceRecebida(const QString& chave); // cloud nfce/envia

private:
    FakeHttpServer m_agente;
    FakeHttpServer m_nuvem;
};

} // namespace fakes
