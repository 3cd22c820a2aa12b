/*
 * Moves files between this machine, the web portal and an FTP server, and holds the rules for the
 * names and paths used on the way. Names and folders are checked before anything is sent: the
 * verifica helpers refuse a bad one, while NomeArquivoLimpo turns arbitrary text into a usable
 * one. Portal calls build a form with the file, its name, the target folder and an operation code,
 * then judge the HTTP status. FTP calls first remember the account in members, connect from those,
 * do their work and disconnect. Failures differ by method: some throw, others show a message and
 * return false, so callers must look at the one they use.
 */
#include "GeralArquivos.h"
#include "BuildSettings.h"
#include "DialogSeam.h"
#include "Geral.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SmtpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

// The cast holds only because the object is the base part of a TGeral; on a TGeralArquivos
// standing alone it would be undefined behaviour. Do not call it from this class's constructor or
// destructor, when the TGeral around it does not exist.
TGeral& TGeralArquivos::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralArquivos::geral() const { return static_cast<const TGeral&>(*this); }

TGeralArquivos::TGeralArquivos() = default;
TGeralArquivos::~TGeralArquivos() = default;

namespace {

const QString kFalhaAnexar =
        QStringLiteral("Falha ao anexar arquivos! Verifique o tamanho dos mesmos, máximo de 5Mb!");

// True for ASCII control characters, line breaks and tabs among them, and for DEL.
bool temControle(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// A folder of the portal ("/ArquivosAnexados/Dexmora/NFE_ENTRADA"): plain
// segments separated by "/".
void verificaPastaPortal(const QString& pasta) {
    if (pasta.contains(QLatin1Char('\\')) || temControle(pasta))
        throw ivelo::Exception(QStringLiteral("Pasta de destino inválida: %1").arg(pasta));
    // Empty segments are skipped, so a leading or doubled slash and even an empty folder pass.
    // "/A/../B" is refused, while a folder called "..x" is accepted because only whole segments
    // are compared.
    for (const QString& s : pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (s == QLatin1String("..") || s == QLatin1String("."))
            throw ivelo::Exception(QStringLiteral("Pasta de destino inválida: %1").arg(pasta));
}

void verificaNome(const QString& nome) {
    if (!TGeralArquivos::NomeArquivoSeguro(nome))
        throw ivelo::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(nome));
}

// An address whose path climbs out of its folder is never one of ours.
bool enderecoSobe(const QString& url) {
    // Decoded before the split, so that "%2e%2e" is recognised as ".." and an encoded slash as a
    // separator.
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    for (const QString& s : path.split(QLatin1Char('/')))
        if (s == QLatin1String("..") || s == QLatin1String(".")) return true;
    return path.contains(QLatin1Char('\\'));
}

QString paginaAdmin() {
    return TGeralArquivos::EnderecoPortal() + QStringLiteral("/adm/Upload.aspx");
}
QString paginaProtocolo() {
    return TGeralArquivos::EnderecoPortal() + QStringLiteral("/protocolo/Arquivos/Upload.aspx");
}

// An upload the portal refused: its error shown, then the failure with the size hint.
void confereEnvio(TGeral& g, const net::HttpResponse& r) {
    // Sees only answers the portal gave. An error while sending is thrown by the client before
    // this is called and reaches the caller unchanged.
    try {
        r.raiseForStatus();
    } catch (const net::HttpError& e) {
        g.MSG_ERRO(e);
        throw ivelo::Exception(kFalhaAnexar);
    }
}

// A null arquivo leaves out the File part, for a deletion or for content added by the caller.
// Otherwise arquivo is the local path, and nome is the name sent to the portal both with the file
// and as a field.
QList<net::FormPart> partes(const QString* arquivo, const QString& nome, const QString& caminho,
                            const QString& operacao) {
    QList<net::FormPart> parts;
    if (arquivo)
        parts << net::FormPart::fromFile("File", *arquivo, nome, "application/octet-stream");
    parts << net::FormPart::field("nmArquivo", nome) << net::FormPart::field("dsCaminho", caminho)
          << net::FormPart::field("sgOperacao", operacao);
    return parts;
}

net::FtpTls ftpTls() {
    const QString v =
            BuildSettings::value(BuildSettings::FtpTls, QStringLiteral("try")).trimmed().toLower();
    if (v == QLatin1String("none")) return net::FtpTls::None;
    if (v == QLatin1String("required")) return net::FtpTls::Required;
    // An unknown value, a misspelt one included, counts as "try".
    return net::FtpTls::Try;
}

// "host" or "host:port".
void separaServidor(const QString& servidor, QString& host, int& port, int portaPadrao = 21) {
    host = servidor.trimmed();
    port = portaPadrao;
    // "srv:2121" gives host "srv" and port 2121. When the part after the colon is no valid port,
    // the text stays whole as the host with the default port; so does one with "]", as in a
    // bracketed IPv6 address.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseSensitive)) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            port = p;
            host = host.left(colon);
        }
    }
}

} // namespace

// ------------------------------------------------------------ folders and names

QString TGeralArquivos::DiretorioAplicacao() {
    QString dir = QCoreApplication::applicationDirPath();
    // Callers can append a file name directly; the test avoids a double slash when the program
    // lies in the root folder.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString TGeralArquivos::GetDesktopFolder() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without a desktop folder the result is a message for the user, not a path.
    return d.isEmpty() ? QStringLiteral("Desktop não encontrado.") : d;
}

void TGeralArquivos::CriaDiretorio(const QString& Caminho) {
    if (Caminho.isEmpty() || QDir(Caminho).exists()) return;
    // Creates one level only: the parent folder must exist, and a failure is not reported.
    QDir().mkdir(Caminho);
}

void TGeralArquivos::ApagaDiretorio(const QString& Caminho) {
    // The outcome is dropped here; call DeleteRecursivo directly to learn whether the folder is
    // gone.
    if (!Caminho.isEmpty() && QDir(Caminho).exists()) DeleteRecursivo(Caminho);
}

bool TGeralArquivos::DeleteRecursivo(const QString& Diretorio) {
    const QFileInfo root(Diretorio);
    // A link given as the root is refused, so the folder it points to keeps its contents.
    if (Diretorio.isEmpty() || !root.isDir() || root.isSymLink()) return false;
    const QFileDevice::Permissions rwx =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Listing a folder and removing its entries need these rights on the folder itself; they are
    // added to those it has.
    QFile::setPermissions(Diretorio, QFile::permissions(Diretorio) | rwx);
    QDir dir(Diretorio);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                    QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        // Tested before isDir, which is also true for a link to a folder. Only the link is
        // removed, so the deletion never leaves the tree.
        if (e.isSymLink()) {
            QFile::remove(e.absoluteFilePath());
        } else if (e.isDir()) {
            DeleteRecursivo(e.absoluteFilePath());
        } else {
            // Read-only files go too.
            QFile::setPermissions(e.absoluteFilePath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(e.absoluteFilePath());
        }
    }
    // rmdir works on an empty folder only, so a single entry that could not be deleted, at any
    // depth, makes the result false.
    return QDir().rmdir(Diretorio);
}

QString TGeralArquivos::GerarGuid() {
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool TGeralArquivos::SelectDirectory(const QString& Title, const QString& Root, QString& Dir) {
    InputRequest r;
    r.kind = InputKind::Folder;
    r.title = Title;
    // Dir serves as the starting folder when Root is empty, and it is overwritten only when the
    // user picks something; cancelling leaves it as it was.
    r.initial = Root.isEmpty() ? Dir : Root;
    const std::optional<QString> chosen = DialogSeam::input(r);
    if (!chosen || chosen->isEmpty()) return false;
    Dir = *chosen;
    return true;
}

// ------------------------------------------------------------ settings

net::Options TGeralArquivos::OpcoesRede() {
    net::Options o;
    bool ok = false;
    const int connect = BuildSettings::value(BuildSettings::NetConnectTimeout).toInt(&ok);
    // The settings are in seconds: "10" becomes 10000 ms. An empty, non-numeric, zero or negative
    // value keeps the client's own default.
    if (ok && connect > 0) o.connectTimeoutMs = connect * 1000;
    const int total = BuildSettings::value(BuildSettings::NetTimeout).toInt(&ok);
    if (ok && total > 0) o.timeoutMs = total * 1000;
    o.extraCaFile = BuildSettings::value(BuildSettings::ExtraCaFile).trimmed();
    return o;
}

net::Options TGeralArquivos::OpcoesPortal() {
    net::Options o = OpcoesRede();
    // Unencrypted HTTP is allowed only when the setting is exactly "1".
    o.allowPlainHttp =
            BuildSettings::value(BuildSettings::AllowPlainHttp).trimmed() == QLatin1String("1");
    return o;
}

QString TGeralArquivos::EnderecoPortal() {
    // All trailing slashes go, because the page paths appended to this begin with one.
    QString base = BuildSettings::value(BuildSettings::WebServer).trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

// The account from the build settings. FTP_Conectar does not read it: it uses what LembraFTP
// stored, so a caller passes these values on.
net::FtpAccount TGeralArquivos::ContaFTP() {
    net::FtpAccount a;
    separaServidor(BuildSettings::value(BuildSettings::FtpHost), a.host, a.port);
    a.user = BuildSettings::value(BuildSettings::FtpUser);
    a.password = BuildSettings::secret(BuildSettings::FtpPassword);
    a.folder = BuildSettings::value(BuildSettings::FtpFolder);
    a.tls = ftpTls();
    return a;
}

net::SmtpAccount TGeralArquivos::ContaSMTP(const QString& ChaveServidor,
                                           const QString& ChaveUsuario, const QString& ChaveSenha) {
    net::SmtpAccount a;
    // Without a port in the server text, 587 is used, the submission port that goes with the
    // STARTTLS set below.
    separaServidor(BuildSettings::value(ChaveServidor), a.host, a.port, 587);
    a.security = net::SmtpSecurity::StartTls;
    a.user = BuildSettings::value(ChaveUsuario).trimmed();
    a.password = BuildSettings::secret(ChaveSenha);
    return a;
}

bool TGeralArquivos::NomeArquivoSeguro(const QString& Nome) {
    if (Nome.trimmed().isEmpty() || Nome == QLatin1String(".") || Nome == QLatin1String(".."))
        return false;
    if (Nome.contains(QLatin1Char('/')) || Nome.contains(QLatin1Char('\\')) || temControle(Nome))
        return false;
    // Refuses a drive prefix: on Windows "C:x" names a file on another drive, even without a
    // slash.
    if (Nome.size() >= 2 && Nome.at(1) == QLatin1Char(':')) return false;
    return true;
}

namespace {

// Shown as nothing, or able to turn the text around it: never part of a name.
bool invisivel(char32_t c) {
    // Works on whole code points, so a character outside the 16-bit range is judged by its own
    // category and not as two surrogates.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // direction marks and overrides, zero-width characters
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default:
        // Fillers and selectors that draw nothing.
        return c == 0x034f || (c >= 0x115f && c <= 0x1160) || c == 0x3164 || c == 0xffa0 ||
               (c >= 0xfe00 && c <= 0xfe0f) || c == 0x2800 || (c >= 0xe0100 && c <= 0xe01ef);
    }
}

bool nomeDeDispositivo(const QString& nome) {
    static const QStringList simples{QStringLiteral("CON"), QStringLiteral("PRN"),
                                     QStringLiteral("AUX"), QStringLiteral("NUL")};
    // Windows reads "CON.txt" and "con .tar.gz" as the device too.
    const QString base =
            nome.left(nome.indexOf(QLatin1Char('.')) < 0 ? nome.size()
                                                         : nome.indexOf(QLatin1Char('.')))
                    .trimmed()
                    .toUpper();
    if (simples.contains(base)) return true;
    // "com1.log" is reduced to "COM1" and counts as a device; "COM10" has five characters and does
    // not.
    if (base.size() != 4 ||
        !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    // Besides 0 to 9, the superscript digits one, two and three count, as Windows accepts them in
    // these names.
    const QChar n = base.at(3);
    return (n >= QLatin1Char('0') && n <= QLatin1Char('9')) || n == QChar(0x00b9) ||
           n == QChar(0x00b2) || n == QChar(0x00b3);
}

// At most `caracteres` characters and `bytes` bytes of UTF-8, never cut inside a surrogate pair.
QString corta(const QString& texto, qsizetype caracteres, qsizetype bytes) {
    // A negative count gives an empty text. The loop then drops one unit at a time: "aé" limited
    // to 2 bytes becomes "a", since "é" alone takes two.
    QString c = texto.left(std::max<qsizetype>(caracteres, 0));
    while (!c.isEmpty() && (c.toUtf8().size() > bytes || c.back().isHighSurrogate())) c.chop(1);
    return c;
}

// Windows drops dots and spaces at the end of a name, and a leading dot hides the file on Unix, so
// both ends are stripped.
QString semPontasSoltas(QString s) {
    while (!s.isEmpty() && (s.front() == QLatin1Char('.') || s.front() == QLatin1Char(' ')))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == QLatin1Char('.') || s.back() == QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

// Repairs where verificaNome would refuse. "NF: 10/2..pdf" loses the colon and the slash to
// spaces, has its spaces joined and its dots merged, and comes out as "NF 10 2.pdf".
QString TGeralArquivos::NomeArquivoLimpo(const QString& Nome, int Maximo, const QString& Padrao) {
    static const QString recusados = QStringLiteral("<>:\"/\\|?*");
    QString limpo;
    limpo.reserve(Nome.size());
    for (const char32_t c : Nome.toUcs4()) {
        // Refused characters become spaces rather than vanish, so the words on either side stay
        // apart; invisible ones are dropped without a trace.
        if (QChar::isSpace(c) || (c < 0x80 && recusados.contains(QChar(static_cast<char16_t>(c)))))
            limpo += QLatin1Char(' ');
        else if (!invisivel(c))
            limpo += QString::fromUcs4(&c, 1);
    }
    limpo = limpo.simplified();
    // One pass is not enough: "...." turns into ".." and only the second round makes it ".".
    while (limpo.contains(QLatin1String("..")))
        limpo.replace(QLatin1String(".."), QLatin1String("."));
    limpo = semPontasSoltas(limpo);
    // Padrao is not put through the steps above, so it should already be a valid name. If it is
    // empty too, the body becomes "arquivo" further down.
    if (limpo.isEmpty()) limpo = Padrao;
    // A long name is cut in its body: the extension stays (a very long one is no extension).
    const qsizetype maximo = std::max(Maximo, 8);
    const qsizetype ponto = limpo.lastIndexOf(QLatin1Char('.'));
    QString extensao = ponto > 0 && limpo.size() - ponto <= 16 && limpo.size() - ponto < maximo / 2
                               ? limpo.mid(ponto)
                               : QString();
    // With Maximo 20, "relatorio-de-vendas.pdf" has the extension ".pdf", which leaves 16
    // characters for the body: "relatorio-de-ven.pdf".
    const qsizetype cabe = maximo - extensao.size();
    // Many file systems limit a name to 255 bytes, not characters, so accented text can reach this
    // limit before the other.
    const qsizetype cabeBytes = 255 - extensao.toUtf8().size();
    QString corpo = limpo.left(limpo.size() - extensao.size());
    // Cutting can leave a space or dot at the new end, hence the second strip.
    if (corpo.size() > cabe || corpo.toUtf8().size() > cabeBytes)
        corpo = semPontasSoltas(corta(corpo, cabe, cabeBytes));
    if (corpo.isEmpty()) corpo = QStringLiteral("arquivo");
    // Checked last, because cutting may itself produce a device name. The underscore takes one
    // place, so the body gives up one: "CON.txt" becomes "_CON.txt".
    if (nomeDeDispositivo(corpo + extensao))
        corpo = QLatin1Char('_') + corta(corpo, cabe - 1, cabeBytes - 1);
    return corpo + extensao;
}

// Throws when Nome could lead out of the folder. Pasta is taken as given, and an empty one yields
// the bare name.
QString TGeralArquivos::CaminhoSeguro(const QString& Pasta, const QString& Nome) {
    verificaNome(Nome);
    QString p = Pasta;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p + Nome;
}

QString TGeralArquivos::URLAnexo(const QString& Nome) const {
    if (Nome.startsWith(QLatin1Char('/')))
        throw ivelo::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(Nome));
    // Nome may hold subfolders. Each segment is checked and encoded by itself so the slashes stay
    // separators; "a//b" fails because its middle segment is empty.
    const QStringList parts = Nome.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& p : parts) {
        verificaNome(p);
        encoded << net::encodePathSegment(p);
    }
    return geral().DiretorioAnexos + encoded.join(QLatin1Char('/'));
}

// ------------------------------------------------------------ portal and HTTP

bool TGeralArquivos::AnexarArquivo(const QStringList& Arquivo, const QString& Operacao,
                                   const QString& Destino) {
    // False means only that there was nothing to send; a bad name or a refused upload throws.
    // Files go one by one, so when the third is refused the first two are already on the portal.
    if (Arquivo.isEmpty()) return false;
    verificaPastaPortal(Destino);
    net::HttpClient http(OpcoesPortal());
    const QString pagina = paginaAdmin();
    for (const QString& arquivo : Arquivo) {
        // The accents are removed before the check, so the name that is checked is the one that is
        // sent.
        const QString nome = TGeral::RemoveAcento(QFileInfo(arquivo).fileName());
        verificaNome(nome);
        confereEnvio(geral(),
                     http.postMultipart(pagina, partes(&arquivo, nome, Destino, Operacao)));
    }
    return true;
}

bool TGeralArquivos::AnexarArquivoAutenticado(const QString& Arquivo, const QString& Nome,
                                              const QString& Operacao, const QString& Destino) {
    return enviaAutenticado(partes(&Arquivo, Nome, Destino, Operacao), Nome, Destino);
}

bool TGeralArquivos::AnexarDadosAutenticado(const QByteArray& Dados, const QString& Nome,
                                            const QString& Operacao, const QString& Destino) {
    QList<net::FormPart> p = partes(nullptr, Nome, Destino, Operacao);
    // Put first so the form has the same order as when partes adds the file from disk.
    p.prepend(net::FormPart::fromData("File", Dados, Nome));
    return enviaAutenticado(p, Nome, Destino);
}

// Both authenticated uploads end here, where name and folder are checked before anything is sent.
// It returns true or throws.
bool TGeralArquivos::enviaAutenticado(const QList<net::FormPart>& Partes, const QString& Nome,
                                      const QString& Destino) {
    verificaNome(Nome);
    verificaPastaPortal(Destino);
    net::Options o = OpcoesRede();
    // The request carries the portal's user and password, so it must be encrypted even where the
    // settings allow plain HTTP for other calls.
    o.allowPlainHttp = false;
    net::HttpClient http(o);
    net::HttpRequest req = net::HttpRequest::post(paginaAdmin());
    req.multipart = Partes;
    req.user = BuildSettings::value(BuildSettings::PortalUser);
    req.password = BuildSettings::secret(BuildSettings::PortalPassword);
    confereEnvio(geral(), http.send(req));
    return true;
}

bool TGeralArquivos::EnviarArquivo(const QString& DiretorioArquivo, const QString& DiretorioDestino,
                                   const QString& NomeArquivo, const QString& Operacao) {
    // Despite its name, DiretorioArquivo is the path of the local file itself; it is handed to
    // partes as the file to read.
    verificaNome(NomeArquivo);
    verificaPastaPortal(DiretorioDestino);
    net::HttpClient http(OpcoesPortal());
    confereEnvio(geral(),
                 http.postMultipart(paginaProtocolo(), partes(&DiretorioArquivo, NomeArquivo,
                                                              DiretorioDestino, Operacao)));
    return true;
}

// A deletion is the same form with operation "D" and no file. A refusal by the portal is shown and
// gives false, but an invalid name or an error while sending still throws.
bool TGeralArquivos::ApagaArquivo(const QString& DiretorioDestino, const QString& NomeArquivo) {
    verificaNome(NomeArquivo);
    verificaPastaPortal(DiretorioDestino);
    net::HttpClient http(OpcoesPortal());
    const net::HttpResponse r = http.postMultipart(
            paginaProtocolo(), partes(nullptr, NomeArquivo, DiretorioDestino, QStringLiteral("D")));
    try {
        r.raiseForStatus();
    } catch (const net::HttpError& e) {
        geral().MSG_ERRO(e);
        return false;
    }
    return true;
}

bool TGeralArquivos::BaixarArquivo(const QString& URLOrigem, const QString& ArquivoDestino) {
    // The checks throw inside the try on purpose of the flow: an invalid address, an invalid
    // target and a failed download all end as one message and false.
    try {
        if (enderecoSobe(URLOrigem))
            throw ivelo::Exception(QStringLiteral("Endereço inválido: %1").arg(URLOrigem));
        // Backslashes are turned into slashes on a copy, so "a\..\b" is caught as well; the path
        // used for the download stays as given.
        for (const QString& s : QString(ArquivoDestino)
                                        .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                        .split(QLatin1Char('/')))
            if (s == QLatin1String(".."))
                throw ivelo::Exception(
                        QStringLiteral("Nome de arquivo inválido: %1").arg(ArquivoDestino));
        net::HttpClient http(OpcoesPortal());
        http.download(URLOrigem, ArquivoDestino);
        return true;
    } catch (const std::exception& e) {
        geral().MSG_OK(ivelo::exceptionMessage(e));
        return false;
    }
}

// Answers false for every kind of failure and shows nothing, so false may also mean that the
// server was out of reach. Use ExisteArquivo where that difference matters.
bool TGeralArquivos::VerificaArquivo(const QString& URLOrigem) {
    try {
        if (enderecoSobe(URLOrigem)) return false;
        net::HttpClient http(OpcoesPortal());
        return http.get(URLOrigem).ok();
    } catch (const std::exception&) {
        return false;
    }
}

bool TGeralArquivos::ExisteArquivo(const QString& URLOrigem) {
    if (enderecoSobe(URLOrigem))
        throw ivelo::Exception(QStringLiteral("Endereço inválido: %1").arg(URLOrigem));
    net::HttpClient http(OpcoesPortal());
    const net::HttpResponse r = http.get(URLOrigem);
    // Only 404 and 410 prove that the file is absent. Any other error status raises, so a failing
    // server is not mistaken for a missing file.
    if (r.status == 404 || r.status == 410) return false;
    r.raiseForStatus();
    return true;
}

// ------------------------------------------------------------ FTP

void TGeralArquivos::LembraFTP(const QString& Servidor, const QString& Username,
                               const QString& Password, const QString& Pasta) {
    FTPHost = Servidor;
    FTPUsername = Username;
    FTPPassword = Password;
    FTPPasta = Pasta;
}

void TGeralArquivos::FTP_Conectar() {
    // An open session is kept as it is; newly remembered account data takes effect only at the
    // next real connect.
    if (IdFTP1 && IdFTP1->connected()) return;
    net::FtpAccount a;
    separaServidor(FTPHost, a.host, a.port);
    a.user = FTPUsername;
    a.password = FTPPassword;
    a.folder = FTPPasta;
    a.tls = ftpTls();
    IdFTP1 = std::make_unique<net::FtpClient>(a, OpcoesRede());
    IdFTP1->connect();
}

void TGeralArquivos::FTP_Desconectar() {
    if (IdFTP1 && IdFTP1->connected()) IdFTP1->disconnect();
}

void TGeralArquivos::MostraErroFTP(const std::exception& e) {
    geral().MSG_OK(QStringLiteral("Erro: ") + ivelo::exceptionClassName(e) + QStringLiteral("!") +
                   QChar(13) + QStringLiteral("Mensagem: ") + ivelo::exceptionMessage(e));
}

// Runs one operation in a session of its own. The operation may use IdFTP1 freely, since it is
// called only after the connect succeeded.
bool TGeralArquivos::SessaoFTP(const std::function<void()>& operacao) {
    try {
        FTP_Conectar();
        operacao();
        FTP_Desconectar();
        return true;
    } catch (const std::exception& e) {
        // Disconnects before the message, so the session does not stay open while the user reads
        // it.
        FTP_Desconectar();
        MostraErroFTP(e);
        return false;
    }
}

bool TGeralArquivos::FTPAnexar(const QStringList& OPD, const QString& nmArquivo,
                               const QString& Servidor, const QString& Username,
                               const QString& Password, const QString& Pasta) {
    // Follows the same connect, work and disconnect order as SessaoFTP, but reports a failure
    // through MSG_ERRO.
    LembraFTP(Servidor, Username, Password, Pasta);
    try {
        FTP_Conectar();
        for (const QString& arquivo : OPD)
            IdFTP1->upload(arquivo, nmArquivo, net::FtpExisting::Replace);
        FTP_Desconectar();
        return true;
    } catch (const std::exception& e) {
        FTP_Desconectar();
        geral().MSG_ERRO(e);
        return false;
    }
}

bool TGeralArquivos::FTPBaixar(const QString& ArquivoOrigem, const QString& ArquivoDestino,
                               const QString& Servidor, const QString& Username,
                               const QString& Password, const QString& Pasta) {
    LembraFTP(Servidor, Username, Password, Pasta);
    // Capturing by reference is fine because SessaoFTP calls the function before it returns and
    // does not keep it.
    return SessaoFTP([&] { IdFTP1->download(ArquivoOrigem, ArquivoDestino); });
}

bool TGeralArquivos::FTPDeletar(const QString& Servidor, const QString& Username,
                                const QString& Password, const QString& Pasta,
                                const QString& nmArquivo) {
    LembraFTP(Servidor, Username, Password, Pasta);
    return SessaoFTP([&] { IdFTP1->remove(nmArquivo); });
}

// ------------------------------------------------------------ machine

QString TGeralArquivos::GetMAC(StringList& MAC) {
    StringList desc;
    return GetMAC(MAC, desc);
}

QString TGeralArquivos::GetMAC(StringList& MAC, StringList& Desc) {
    // The lists are added to, not cleared. MAC and description are added together, so equal
    // positions belong to the same interface if both lists came in with equal length.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        // Interfaces that are down, loopback, or without an IP or hardware address are left out,
        // so the lists can stay empty.
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
        if (i.addressEntries().isEmpty() || i.hardwareAddress().isEmpty()) continue;
        MAC.Add(i.hardwareAddress().toUpper());
        Desc.Add(i.humanReadableName().toUpper());
    }
    return {};
}

QString TGeralArquivos::GetComputerName() {
    const QString name = QSysInfo::machineHostName();
    // An unknown host name yields an error text in its place, never an empty string.
    return name.isEmpty() ? QStringLiteral("ERRO: nome do computador indisponível") : name;
}
