#pragma once
// The maker's portal, faked over TLS on 127.0.0.1: its upload page
// ("/adm/Upload.aspx", a multipart POST with "File", "nmArquivo",
// "dsCaminho" and "sgOperacao" "I" to store or "D" to delete) and its
// public folders, which serve what was stored. It stores what it is sent as
// the real page does, whatever the folder and name, so tests see what a
// client asked of it. Scripted: an account it demands, an error status for
// the next calls, and slow answers.
#include "FakeHttpServer.h"

#include <QMap>
#include <QMutex>
#include <QString>

namespace fakes {

class FakePortal {
public:
    FakePortal();

    bool ok() const; // listening with the test certificate
    QString error() const;
    QString baseUrl() const; // "https://127.0.0.1:<port>"
    static QString caFile(); // what a client must trust

    // Files as the portal keeps them: "<dsCaminho><nmArquivo>" -> bytes.
    QMap<QString, QByteArray> arquivos() const;
    // Puts a file in a public folder ("ArquivosAnexados/.../nome.pdf").
    void publica(const QString& caminho, const QByteArray& dados);
    // The upload page answers 401 unless this basic-authentication account comes.
    void exigeConta(const QString& usuario, const QString& senha);
    // The next `vezes` calls of the upload page (any operation) answer `status`.
    void falha(int status, int vezes = 1);
    // Every answer waits this long first.
    void demora(int ms);

    // The upload page's calls: "I <folder><name>" or "D <folder><name>".
    QStringList operacoes() const;
    QList<HttpRequestRecord> pedidos() const { return m_server.requests(); }

private:
    FakeResponse atende(const HttpRequestRecord& r);
    FakeHttpServer m_server;
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_arquivos;
    QStringList m_operacoes;
    QByteArray m_autorizacao;
    int m_falhaStatus = 0;
    int m_falhas = 0;
    int m_demoraMs = 0;
};

} // namespace fakes
