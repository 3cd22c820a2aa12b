/*
 * Turns each FTP operation into one curl transfer on a handle kept between calls, so the login can
 * be reused. Each operation follows the same path: prepare clears the handle and sets address,
 * account and TLS mode, the method adds its own options, espera runs the transfer, and
 * throwOnError turns the code into an exception. m_connected becomes true only after a transfer
 * succeeded. Folder and file names are checked before they enter an address or a command.
 */
#include "FtpClient.h"
#include "CurlSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include "LibCurl.h"

namespace net {

namespace {

// A return of 0 tells curl that the file has ended, so a read error has to be reported as an abort
// instead.
size_t readFile(char* buffer, size_t size, size_t n, void* userdata) {
    auto* f = static_cast<QFile*>(userdata);
    const qint64 got = f->read(buffer, static_cast<qint64>(size * n));
    if (got < 0) return CURL_READFUNC_ABORT;
    return static_cast<size_t>(got);
}

// A count other than the one offered makes curl stop with CURLE_WRITE_ERROR, which reaches the
// caller as a local failure, for example when the disk is full.
size_t writeFile(char* ptr, size_t size, size_t n, void* userdata) {
    auto* f = static_cast<QSaveFile*>(userdata);
    const qint64 len = static_cast<qint64>(size * n);
    return f->write(ptr, len) == len ? static_cast<size_t>(len) : 0;
}

size_t writeBytes(char* ptr, size_t size, size_t n, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(ptr, static_cast<qsizetype>(size * n));
    return size * n;
}

struct Slist {
    curl_slist* list = nullptr;
    ~Slist() {
        if (list) curl_slist_free_all(list);
    }
    // The append call returns the head of the list, which has to be stored back; it copies the
    // text, so a temporary may be passed.
    void add(const QByteArray& s) { list = curl_slist_append(list, s.constData()); }
};

// A line break inside a name would end the FTP command it is part of and begin another one.
bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace

bool FtpClient::isPlainName(const QString& name) {
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    return !hasControl(name);
}

FtpClient::FtpClient(FtpAccount account, Options options)
    : m_account(std::move(account)), m_options(std::move(options)) {
    if (m_account.host.trimmed().isEmpty() || hasControl(m_account.host) ||
        m_account.host.contains(QLatin1Char('/')))
        throw ProtocolError(QStringLiteral("Servidor FTP não informado ou inválido"));
    // Empty parts are skipped, so "a//b/" is accepted and means the same as "a/b".
    const QStringList segments = m_account.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& s : segments)
        if (s == QLatin1String("..") || s == QLatin1String(".") || s.contains(QLatin1Char('\\')) ||
            hasControl(s))
            throw ProtocolError(QStringLiteral("Pasta FTP inválida: %1").arg(m_account.folder));
}

FtpClient::~FtpClient() = default;

// The slash at the end makes curl treat the address as a folder. "notas/2024" gives the path
// "notas/2024/", below the login folder; "/notas" gives "%2F/notas/", where the encoded slash
// makes curl change to the root first.
QString FtpClient::folderUrl() const {
    QString url = QStringLiteral("ftp://") + m_account.host + QLatin1Char(':') +
                  QString::number(m_account.port) + QLatin1Char('/');
    if (m_account.folder.startsWith(QLatin1Char('/'))) url += QStringLiteral("%2F/");
    for (const QString& s : m_account.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QString::fromLatin1(QUrl::toPercentEncoding(s)) + QLatin1Char('/');
    return url;
}

QString FtpClient::fileUrl(const QString& name) const {
    if (!isPlainName(name))
        throw ProtocolError(QStringLiteral("Nome de arquivo inválido: %1").arg(name));
    // Encoded because some characters have a meaning of their own in an address: "a#1.txt" becomes
    // "a%231.txt", where a bare # would cut the name short.
    return folderUrl() + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Has to come first in every operation. Options stay on a handle between transfers, so without the
// reset a listing after an upload would still carry the upload settings.
void FtpClient::prepare(const QString& url) {
    if (!m_handle) m_handle = std::make_unique<detail::CurlHandle>();
    m_handle->reset();
    detail::applyOptions(*m_handle, m_options);
    CURL* c = m_handle->get();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData()); // curl copies the string
    // Limits the handle to FTP, whatever else the loaded library supports.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    switch (m_account.tls) {
    case FtpTls::None:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    case FtpTls::Try:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
    case FtpTls::Required:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    }
    // Curl asks for a passive data connection with EPSV and falls back to PASV when the server
    // refuses it.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
}

void FtpClient::connect() {
    // Other operations set the flag as well, so a connect after a successful upload returns at
    // once.
    if (m_connected) return;
    prepare(folderUrl());
    CURL* c = m_handle->get();
    Slist quote;
    // Names travel as UTF-8; a server that does not know the command is fine too.
    quote.add("*OPTS UTF8 ON");
    curl_easy_setopt(c, CURLOPT_QUOTE, quote.list);
    // Only the login and the change of folder are wanted, so no listing is transferred.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    int code = CURLE_OK;
    espera(false, false, [&] { code = curl_easy_perform(c); });
    detail::throwOnError(code, m_handle->errorBuffer(),
                         QStringLiteral("FTP %1").arg(m_account.host));
    m_connected = true;
}

void FtpClient::disconnect() {
    m_handle.reset();
    m_connected = false;
}

void FtpClient::upload(const QString& localFile, const QString& remoteName, FtpExisting existing) {
    // The name and the local file are checked before the server is contacted.
    const QString url = fileUrl(remoteName);
    QFile f(localFile);
    if (!f.open(QIODevice::ReadOnly))
        throw TransferError(TransferError::Kind::Local,
                            QStringLiteral("Não foi possível abrir o arquivo %1").arg(localFile));
    // Must stay ahead of prepare: exists runs a listing on the same handle, and its settings would
    // replace those of the upload.
    if (existing == FtpExisting::Refuse && exists(remoteName))
        throw ProtocolError(QStringLiteral("O arquivo %1 já existe no servidor").arg(remoteName));
    prepare(url);
    CURL* c = m_handle->get();
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &f);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(f.size()));
    int code = CURLE_OK;
    espera(true, true, [&] { code = curl_easy_perform(c); });
    detail::throwOnError(code, m_handle->errorBuffer(),
                         QStringLiteral("FTP %1").arg(m_account.host));
    m_connected = true;
}

void FtpClient::download(const QString& remoteName, const QString& localFile) {
    const QString url = fileUrl(remoteName);
    prepare(url);
    CURL* c = m_handle->get();
    int code = CURLE_OK;
    QString fileError;
    // The file lives inside the work, so it is opened, written and closed on the thread that runs
    // the transfer. When curl fails, commit is not reached, and QSaveFile drops what it wrote and
    // leaves the old file in place.
    espera(false, false, [&] {
        QSaveFile out(localFile);
        if (!out.open(QIODevice::WriteOnly)) {
            fileError = out.errorString();
            return;
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
        code = curl_easy_perform(c);
        if (code == CURLE_OK && !out.commit()) fileError = out.errorString();
    });
    // Looked at before the code, which is still CURLE_OK when the local file could not be opened
    // or committed.
    if (!fileError.isEmpty())
        throw TransferError(TransferError::Kind::Local,
                            QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                    .arg(localFile, fileError));
    detail::throwOnError(code, m_handle->errorBuffer(),
                         QStringLiteral("FTP %1").arg(m_account.host));
    m_connected = true;
}

void FtpClient::remove(const QString& remoteName) {
    // The name goes into the command as it is, without the encoding of fileUrl, so it is checked
    // here.
    if (!isPlainName(remoteName))
        throw ProtocolError(QStringLiteral("Nome de arquivo inválido: %1").arg(remoteName));
    prepare(folderUrl());
    CURL* c = m_handle->get();
    Slist post;
    post.add("DELE " + remoteName.toUtf8());
    // Sent after curl has changed to the folder; commands given through CURLOPT_QUOTE would go out
    // before that. There is no asterisk, so a refused DELE is an error.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, post.list);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    int code = CURLE_OK;
    espera(true, false, [&] { code = curl_easy_perform(c); });
    detail::throwOnError(code, m_handle->errorBuffer(),
                         QStringLiteral("FTP %1").arg(m_account.host));
    m_connected = true;
}

QStringList FtpClient::list() {
    prepare(folderUrl());
    CURL* c = m_handle->get();
    QByteArray out;
    // Asks for names only, one per line, instead of the long listing whose layout differs between
    // servers.
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    int code = CURLE_OK;
    espera(false, false, [&] { code = curl_easy_perform(c); });
    detail::throwOnError(code, m_handle->errorBuffer(),
                         QStringLiteral("FTP %1").arg(m_account.host));
    m_connected = true;
    QStringList names;
    for (const QByteArray& line : out.split('\n')) {
        // Lines end in CR LF, so the trim also removes the CR left by the split: "notas/a.txt"
        // with its CR ends as "a.txt".
        QString n = QString::fromUtf8(line).trimmed();
        if (n.isEmpty()) continue;
        // Some servers answer with the folder in front of each name.
        const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) n = n.mid(slash + 1);
        names << n;
    }
    return names;
}

// escreve limits when the user may stop the call, and envia picks the direction whose bytes are
// counted. p lives only for this call; the reset in prepare drops curl's pointer to it before the
// next transfer. A stop by the user throws here, before the caller looks at its code.
void FtpClient::espera(bool escreve, bool envia, const std::function<void()>& work) {
    detail::Progress p;
    detail::trackProgress(*m_handle, p, envia);
    // Reading (a list, a download) may be stopped at any moment; a change
    // on the server only until it has been asked for.
    if (detail::runWatched(
                p, QStringLiteral("Aguardando o servidor de arquivos %1...").arg(m_account.host),
                !escreve, work))
        throw TransferError(TransferError::Kind::Aborted,
                            QStringLiteral("FTP %1: transferência cancelada").arg(m_account.host));
}

// Fetches the whole listing on each call and compares names exactly, upper and lower case
// included.
bool FtpClient::exists(const QString& remoteName) { return list().contains(remoteName); }

} // namespace net
