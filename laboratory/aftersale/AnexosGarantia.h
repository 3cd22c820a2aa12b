#pragma once
// The attachments of a warranty request: files kept on the maker's portal,
// one row each in comArquivoSolicitacaoGarantia.
//
// The portal's upload page takes whatever folder and name a client sends,
// so this side decides both: the folder is fixed, the stored name is built
// only from the sanitised base name of the chosen file, and a deletion names
// only a file whose row belongs to the request. The portal is reached over
// https only, with the installation's portal account when one is configured.
// The portal and the database are kept in step: a file whose row cannot be
// written is deleted from the portal again, and a row goes only after the
// portal deleted its file.
#include "Garantias.h"
#include "platform/db/Connection.h"
#include "platform/net/HttpClient.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace garantias::anexos {

// The portal's folder of these files, as the upload page's field names it.
inline const QString PastaPortal =
        QStringLiteral("ArquivosAnexados/Dexmora/SolicitacaoGarantiaAnexos/");

// ------------------------------------------------------------------ names and texts
// A local file's name as the portal keeps it: the base name only (no
// folders), special characters replaced or dropped, letters, digits, ".",
// "-" left, then bounded as every name is (TGeralArquivos::NomeArquivoLimpo):
// never empty, never starting with a dot, at most `maximo` characters with
// the extension kept.
QString NomeLimpo(const QString& nome, int maximo = 200);
// "yyMMddhhmmsszzz-" followed by the cleaned base name of the chosen file.
QString NomeArmazenado(const QDateTime& quando, const QString& arquivoLocal);
// The size as the list shows it: "#.## GB" above 1 GiB, "#.## MB" above
// 1 MiB, "#.## KB" above 1 KiB, else "#.## bytes"; up to two decimals with a
// decimal comma, trailing zeros dropped, nothing before the comma below 1.
QString TextoTamanho(qint64 bytes);
// The size of a file on disk as that text ("-1 bytes" when it is not there).
QString TextoTamanhoArquivo(const QString& caminho);

// ------------------------------------------------------------------ addresses
// The portal's address (setting WebServer) without the trailing "/".
QString EnderecoPortal();
QString PaginaUpload();
// The public folder of these files, ending with "/".
QString PastaPublica();
// Where a stored attachment is read from: a whole "https" address as it is
// (refused when it is not one; viewing and downloading then refuse any host
// but the portal's), otherwise the public folder followed by the name
// percent-encoded (refused when the name is not a bare file name).
QString EnderecoArquivo(const QString& nmArquivo);
// Whether the address is an https address on the portal's own host and port.
bool NoPortal(const QString& url);

// ------------------------------------------------------------------ what may be attached
// The kind of file the first bytes show: "pdf", "jpg", "png", "gif", "bmp",
// "webp", or empty.
QString TipoDoConteudo(const QByteArray& inicio);
// The largest file accepted, in bytes (setting AttachmentMaxMegabytes, 10 MB
// when unset).
qint64 TamanhoMaximo();
// Why a chosen file is not accepted (missing, empty, too large, not a
// picture or a PDF by its extension and its content), or nothing.
std::optional<QString> Recusa(const QString& caminho);

// ------------------------------------------------------------------ the portal
class Portal {
public:
    // https only, limits and trusted certificates of the settings.
    Portal();
    explicit Portal(const net::Options& opcoes);

    // Multipart POST to the upload page: "File", "nmArquivo", "dsCaminho",
    // "sgOperacao" "I". Raises on a transfer failure or an error status.
    void Envia(const QString& caminho, const QString& nome, const net::ProgressFn& progresso = {});
    // The same page with "sgOperacao" "D" and no file.
    void Exclui(const QString& nome);
    // GET into the file (written only when the whole body arrived); only from
    // the portal's own host, and without following a redirect elsewhere.
    void Baixa(const QString& url, const QString& destino, const net::ProgressFn& progresso = {});
    // GET into memory (the viewer); only from the portal's own host, and
    // without following a redirect elsewhere.
    QByteArray Le(const QString& url, const net::ProgressFn& progresso = {});

private:
    net::HttpRequest formulario(const QString& nome, const QString& operacao) const;
    net::Options m_opcoes;
};

// ------------------------------------------------------------------ rows
struct Anexo {
    int idArquivo = 0;
    QString nmArquivo;
    QString dsTamanho;
    QDate dtEnviado;
    QString nmLogin;
};

// The request's attachments, in the order they were sent.
QList<Anexo> Lista(db::Connection& conn, int idSolicitacao);
// One attachment of the request, or nothing when the key is not one of its own.
std::optional<Anexo> Le(db::Connection& conn, int idSolicitacao, int idArquivo);

// ------------------------------------------------------------------ actions
struct Envio {
    int idArquivo = 0;
    QString nome;
    QString tamanho;
};

// Sends the chosen file and records it; `a.quando` (the server's clock)
// names it. A refused file is never sent; a file whose row cannot be written
// is deleted from the portal again. Raises with the reason.
Envio Anexa(db::Connection& conn, Portal& portal, const Agente& a, int idSolicitacao,
            const QString& caminho, const net::ProgressFn& progresso = {});
// Deletes the request's attachment on the portal, then its row (needs
// OpExcluir). A whole address kept as the name is no file of the portal's
// folder: only its row goes. Raises with the reason; the row stays when the
// portal refused.
void Exclui(db::Connection& conn, Portal& portal, const Agente& a, int idSolicitacao,
            int idArquivo);
// Downloads the attachment into `pasta`: a stored name under its own cleaned
// name (TGeralArquivos::NomeArquivoLimpo), a whole address of the portal
// under the time (`quando`) and the extension of what arrived. A file of that
// name already there is replaced only when `substitui` (asked with its path)
// says so; otherwise nothing is written and the result is empty. Returns the
// file written; never writes outside `pasta`.
QString Baixa(Portal& portal, const QString& nmArquivo, const QString& pasta,
              const QDateTime& quando, const std::function<bool(const QString&)>& substitui,
              const net::ProgressFn& progresso = {});

} // namespace garantias::anexos
