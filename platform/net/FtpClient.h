#pragma once
#include <functional>
// FTP transfers into one folder of one server: upload (replacing or refusing
// an existing file), download, delete and listing. The account's password is
// handed to the transfer only; it never appears in addresses or messages.
#include "NetError.h"
#include "NetOptions.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace net {

namespace detail {
class CurlHandle;
}

enum class FtpTls {
    None,     // plain FTP
    Try,      // AUTH TLS when the server offers it, plain otherwise
    Required, // fails unless the control and data connections are encrypted
};

struct FtpAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString folder; // relative to the login folder; a leading "/" makes it absolute
    FtpTls tls = FtpTls::Try;
};

enum class FtpExisting { Replace, Refuse };

class FtpClient {
public:
    explicit FtpClient(FtpAccount account, Options options = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in and changes to the folder; later calls reuse the connection.
    void connect();
    bool connected() const { return m_connected; }
    // Closes the connection (QUIT) when one is open.
    void disconnect();

    // Stores a local file in the folder as `remoteName`. With Refuse an
    // existing file of that name makes it fail (ProtocolError) and stay as it was.
    void upload(const QString& localFile, const QString& remoteName,
                FtpExisting existing = FtpExisting::Replace);
    // Fetches `remoteName` into `localFile` (replaced only when the whole file arrived).
    void download(const QString& remoteName, const QString& localFile);
    void remove(const QString& remoteName);
    // Names in the folder.
    QStringList list();
    bool exists(const QString& remoteName);

    // A bare file name: no folder separators, no "." or "..", no control characters.
    static bool isPlainName(const QString& name);

private:
    QString folderUrl() const;
    QString fileUrl(const QString& name) const;
    void prepare(const QString& url);
    // Runs a transfer the user may watch and stop (Espera.h).
    void espera(bool escreve, bool envia, const std::function<void()>& work);

    std::unique_ptr<detail::CurlHandle> m_handle;
    FtpAccount m_account;
    Options m_options;
    bool m_connected = false;
};

} // namespace net
