/*
 * Keeps files in a map from path to bytes, which an upload page fills and empties and GET requests
 * read back. Requests arrive in atende() through the handler set in the constructor, while tests
 * script and inspect the same state through the other methods. Files, operation log and scripted
 * settings are all guarded by m_mutex.
 */
#include "FakePortal.h"
#include "TestCertificates.h"

#include <QMutexLocker>

namespace fakes {

namespace {
const QString PaginaUpload = QStringLiteral("/adm/Upload.aspx");
}

FakePortal::FakePortal() : m_server(TestCertificates::instance()) {
    m_server.setHandler([this](const HttpRequestRecord& r) { return atende(r); });
}

bool FakePortal::ok() const { return TestCertificates::instance().ok() && m_server.listening(); }
QString FakePortal::error() const {
    return TestCertificates::instance().ok() ? m_server.error()
                                             : TestCertificates::instance().error;
}
QString FakePortal::baseUrl() const { return m_server.baseUrl(); }
QString FakePortal::caFile() { return TestCertificates::instance().caFile; }

QMap<QString, QByteArray> FakePortal::arquivos() const {
    QMutexLocker l(&m_mutex);
    return m_arquivos;
}

void FakePortal::publica(const QString& caminho, const QByteArray& dados) {
    QMutexLocker l(&m_mutex);
    m_arquivos.insert(caminho, dados);
}

void FakePortal::exigeConta(const QString& usuario, const QString& senha) {
    QMutexLocker l(&m_mutex);
    // Holds the whole expected header value, so atende() only compares bytes: user "a" with
    // password "b" gives "Basic YTpi".
    m_autorizacao = "Basic " + (usuario + QLatin1Char(':') + senha).toUtf8().toBase64();
}

void FakePortal::falha(int status, int vezes) {
    QMutexLocker l(&m_mutex);
    m_falhaStatus = status;
    m_falhas = vezes;
}

void FakePortal::demora(int ms) {
    QMutexLocker l(&m_mutex);
    m_demoraMs = ms;
}

QStringList FakePortal::operacoes() const {
    QMutexLocker l(&m_mutex);
    return m_operacoes;
}

// The upload checks run in order: account, scripted failure, required parts. So a 401 uses up no
// scripted failure, a malformed upload does, and only calls that pass all three enter the log.
FakeResponse FakePortal::atende(const HttpRequestRecord& r) {
    QMutexLocker l(&m_mutex);
    FakeResponse resposta = FakeResponse::withStatus(404);
    if (r.method == "POST" && r.path == PaginaUpload) {
        const HttpPart* nome = r.part("nmArquivo");
        const HttpPart* pasta = r.part("dsCaminho");
        const HttpPart* operacao = r.part("sgOperacao");
        if (!m_autorizacao.isEmpty() && r.header("Authorization") != m_autorizacao) {
            resposta = FakeResponse::withStatus(401);
        } else if (m_falhas > 0) {
            --m_falhas;
            resposta = FakeResponse::withStatus(m_falhaStatus, "Erro no servidor");
        } else if (!nome || !pasta || !operacao) {
            resposta = FakeResponse::withStatus(400);
        } else {
            // Nothing is put between the two, so the folder must bring its own final slash:
            // "docs/" and "a.pdf" give "docs/a.pdf".
            const QString caminho = pasta->text() + nome->text();
            m_operacoes << operacao->text() + QLatin1Char(' ') + caminho;
            if (operacao->text() == QLatin1String("I")) {
                const HttpPart* arquivo = r.part("File");
                // An upload without a "File" part is stored as an empty file, not refused.
                m_arquivos.insert(caminho, arquivo ? arquivo->data : QByteArray());
            } else if (operacao->text() == QLatin1String("D")) {
                m_arquivos.remove(caminho);
            }
            resposta = FakeResponse::text("OK");
        }
    } else if (r.method == "GET") {
        // Drops the leading slash to match the stored keys: "/docs/a.pdf" looks up "docs/a.pdf".
        const QString caminho = r.path.mid(1);
        if (m_arquivos.contains(caminho)) resposta = FakeResponse::text(m_arquivos.value(caminho));
    }
    resposta.delayMs = m_demoraMs;
    return resposta;
}

} // namespace fakes
