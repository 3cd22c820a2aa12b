/*
 * Builds the manager's plain-text replies and its ways of failing, and puts a failure in the
 * one-shot queue of the agent's or the cloud's server. Both falha methods turn the operation into
 * a path with caminho() and the failure into a reply with resposta(). The success bodies are only
 * returned as bytes, for the test to script on either server.
 */
#include "FakeManager.h"
#include "TestCertificates.h"

namespace fakes {

FakeManager::FakeManager() : m_nuvem(TestCertificates::instance()) {}

QString FakeManager::caminho(const QString& operacao) {
    return QStringLiteral("/ManagerAPIWeb/") + operacao;
}

FakeResponse FakeManager::resposta(Falha falha, const QString& mensagem, int atrasoMs) {
    switch (falha) {
    case Falha::Excecao: return FakeResponse::text(excecao(mensagem));
    case Falha::ExcecaoHttp500: return FakeResponse::text(excecao(mensagem), 500);
    case Falha::Http502:
        return FakeResponse::withStatus(502, "<html><body><h1>502 Bad Gateway</h1></body></html>")
                .header("Content-Type", "text/html");
    // The reply itself is complete, only late, so the client's time-out must be shorter than
    // atrasoMs for this to count as a failure.
    case Falha::TempoEsgotado: {
        FakeResponse r = FakeResponse::text(excecao(mensagem));
        r.delayMs = atrasoMs;
        return r;
    }
    case Falha::CorpoCortado: {
        FakeResponse r =
                FakeResponse::text("06000,07000," + mensagem.toUtf8() + QByteArray(200, 'x'));
        // The first 12 bytes are exactly "06000,07000,". The client thus sees both success codes
        // in a body shorter than its Content-Length, and must not take it for a success.
        r.dropAfterBodyBytes = 12;
        return r;
    }
    }
    // Reached only with a value outside the enum.
    return FakeResponse::withStatus(500);
}

void FakeManager::falhaAgente(const QByteArray& metodo, const QString& operacao, Falha falha,
                              const QString& mensagem) {
    m_agente.enqueue(metodo, caminho(operacao), resposta(falha, mensagem));
}

void FakeManager::falhaNuvem(const QByteArray& metodo, const QString& operacao, Falha falha,
                             const QString& mensagem) {
    m_nuvem.enqueue(metodo, caminho(operacao), resposta(falha, mensagem));
}

QByteArray FakeManager::excecao(const QString& mensagem, const QByteArray& classe) {
    return "EXCEPTION," + classe + "," + mensagem.toUtf8();
}

// The fiscal module's answer as the agent relays it: session number, key,
// then the module's code and text.
QByteArray FakeManager::cfeEmitido(const QString& chave) {
    return "914275," + chave.toLatin1() + ",06000,0000,Emitido com sucesso";
}

QByteArray FakeManager::cfeCancelado(const QString& chave) {
    return "914276," + chave.toLatin1() + ",07000,0000,Cupom cancelado";
}

QByteArray FakeManager::nfceRecebida(const QString& chave) {
    // Holds neither 06000 nor 07000, unlike the two coupon replies above.
    return "6101," + chave.toLatin1() + ",Lote recebido com sucesso";
}

} // namespace fakes
