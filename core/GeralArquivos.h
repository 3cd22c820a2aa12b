#pragma once
// TGeral's files, folders, uploads, downloads and FTP.
#include "platform/db/StringList.h"
#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetOptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace net {
struct SmtpAccount;
}

class TGeral;

class TGeralArquivos {
public:
    TGeralArquivos();
    ~TGeralArquivos();

    // ------------------------------------------------------ folders and names
    // The executable's folder, always ending with the path separator.
    static QString DiretorioAplicacao();
    // The user's desktop folder, or "Desktop não encontrado.".
    static QString GetDesktopFolder();
    // Creates the folder when missing; only one level (the parent must exist).
    static void CriaDiretorio(const QString& Caminho);
    // Empties and removes the folder when it exists.
    static void ApagaDiretorio(const QString& Caminho);
    // Deletes every file (read-only ones too) and sub-folder, then the folder;
    // false when it did not exist. Links are removed, never followed.
    static bool DeleteRecursivo(const QString& Diretorio);
    // A new GUID: 36 upper-case characters 8-4-4-4-12, no braces.
    static QString GerarGuid();
    // The folder chooser: true with Dir = the chosen folder; false (Dir as it was) when cancelled.
    bool SelectDirectory(const QString& Title, const QString& Root, QString& Dir);

    // ------------------------------------------------------ portal and HTTP
    // Uploads each file, in order, to the portal's admin upload page
    // (File, nmArquivo without accents, dsCaminho = Destino, sgOperacao =
    // Operacao). An error status shows the error and raises "Falha ao anexar
    // arquivos! ..."; later files are not sent. True when a request was sent.
    bool AnexarArquivo(const QStringList& Arquivo, const QString& Operacao, const QString& Destino);
    // One file to the portal's admin upload page under the name the caller
    // derives (never the local file's), over HTTPS only and with the portal
    // account of the settings (PortalUser, PortalPassword). Fails as AnexarArquivo.
    bool AnexarArquivoAutenticado(const QString& Arquivo, const QString& Nome,
                                  const QString& Operacao, const QString& Destino);
    // The same with the bytes already read (what was checked is what is sent).
    bool AnexarDadosAutenticado(const QByteArray& Dados, const QString& Nome,
                                const QString& Operacao, const QString& Destino);
    // One upload to the protocol upload page; fails as AnexarArquivo.
    bool EnviarArquivo(const QString& DiretorioArquivo, const QString& DiretorioDestino,
                       const QString& NomeArquivo, const QString& Operacao);
    // Removes a file from the portal; an error status is shown and gives false.
    bool ApagaArquivo(const QString& DiretorioDestino, const QString& NomeArquivo);
    // GET into the file (replaced only when the whole file arrived); any
    // failure is shown (information box) and gives false.
    bool BaixarArquivo(const QString& URLOrigem, const QString& ArquivoDestino);
    // Whether the address answers a GET with success; no message.
    bool VerificaArquivo(const QString& URLOrigem);
    // Whether the address holds a file: true on success, false only when the
    // server answers that it is not there (404 or 410); any other answer and
    // a failed transfer raise, so a caller never takes "could not ask" for
    // "not there".
    bool ExisteArquivo(const QString& URLOrigem);

    // ------------------------------------------------------ FTP
    void FTP_Conectar();
    void FTP_Desconectar();
    // Puts every file into Pasta under the name nmArquivo (each replacing the
    // previous one). Servidor may carry a port ("host:2121"). Errors are shown.
    bool FTPAnexar(const QStringList& OPD, const QString& nmArquivo, const QString& Servidor,
                   const QString& Username, const QString& Password, const QString& Pasta);
    bool FTPBaixar(const QString& ArquivoOrigem, const QString& ArquivoDestino,
                   const QString& Servidor, const QString& Username, const QString& Password,
                   const QString& Pasta);
    bool FTPDeletar(const QString& Servidor, const QString& Username, const QString& Password,
                    const QString& Pasta, const QString& nmArquivo);

    // ------------------------------------------------------ machine
    // Adds the upper-cased MAC address (and description) of every active
    // network adapter; empty text, or "ERRO: " + message.
    QString GetMAC(StringList& MAC);
    QString GetMAC(StringList& MAC, StringList& Desc);
    QString GetComputerName();

    // ------------------------------------------------------ for every peer
    // Limits and trusted certificates of the installation (settings).
    static net::Options OpcoesRede();
    // The same for the maker's portal: plain http only when the settings allow it.
    static net::Options OpcoesPortal();
    // The maker's portal address (setting WebServer), without a trailing "/".
    static QString EnderecoPortal();
    // The release download server's account (settings Ftp*).
    static net::FtpAccount ContaFTP();
    // A mailbox from three settings: its server as host[:port] (587 unless
    // given), upgraded with STARTTLS; its user; its password, a secret.
    static net::SmtpAccount ContaSMTP(const QString& ChaveServidor, const QString& ChaveUsuario,
                                      const QString& ChaveSenha);
    // A bare file name that stays in its folder: not empty, no "/", "\",
    // "..", drive letter or control character.
    static bool NomeArquivoSeguro(const QString& Nome);
    // The one way a file name from a user, a peer or the database becomes a
    // name the program stores, downloads into or sends: readable letters,
    // digits, blanks and punctuation kept; control, direction and other
    // invisible characters dropped; path separators and the characters
    // Windows refuses (< > : " / \ | ? *) turned into blanks; ".." reduced to ".";
    // no leading or trailing dot or blank; a Windows device name (CON, PRN,
    // AUX, NUL, COM0-9, LPT0-9, with or without an extension) prefixed with
    // "_"; at most Maximo characters and 255 bytes in UTF-8, the extension
    // kept; Padrao when nothing is left.
    static QString NomeArquivoLimpo(const QString& Nome, int Maximo = 120,
                                    const QString& Padrao = QStringLiteral("arquivo"));
    // Pasta + Nome for a name from the database or a peer; raises when the
    // name would leave the folder.
    static QString CaminhoSeguro(const QString& Pasta, const QString& Nome);
    // The public address of an attachment: DiretorioAnexos + the name (which
    // may hold sub-folders such as "NFE_ENTRADA/x.xml"), each part
    // percent-encoded; raises for "..", "\" or an absolute name.
    QString URLAnexo(const QString& Nome) const;

protected:
    TGeral& geral();
    const TGeral& geral() const;

private:
    QString FTPHost, FTPUsername, FTPPassword, FTPPasta;
    std::unique_ptr<net::FtpClient> IdFTP1;
    void LembraFTP(const QString& Servidor, const QString& Username, const QString& Password,
                   const QString& Pasta);
    void MostraErroFTP(const std::exception& e);
    // One operation on the server remembered: connected, run, disconnected
    // whatever happens; a failure shown and false.
    bool SessaoFTP(const std::function<void()>& operacao);
    // The admin upload page with the portal account, HTTPS only.
    bool enviaAutenticado(const QList<net::FormPart>& Partes, const QString& Nome,
                          const QString& Destino);
};
