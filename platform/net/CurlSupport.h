#pragma once
// What the HTTP, FTP and SMTP clients share: the curl handle, the limits and
// TLS settings of every call, the mapping of curl's failures to our errors, and
// the way a call made on the main thread waits without freezing the window.
#include "NetError.h"
#include "NetOptions.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

typedef void CURL;

namespace net::detail {

// A curl easy handle owned by one client; used by one thread at a time.
class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return m_h; }
    // Back to a clean state for the next request; the connection cache stays.
    void reset();
    char* errorBuffer() { return m_err; }

private:
    CURL* m_h = nullptr;
    char m_err[256 + 1] = {};
};

// Limits, TLS verification and the extra CA of every call.
void applyOptions(CurlHandle& h, const Options& o);

// Turns a curl result into our exception (does nothing on success).
void throwOnError(int curlCode, const char* errorBuffer, const QString& what);

// Progress of a running transfer, written by the worker and read by the caller.
struct Progress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> abort{false};
    // The request has gone out (the transfer began, or a byte of the body left).
    std::atomic<bool> sent{false};
    CURL* handle = nullptr;
    bool upload = false;
    // Run by the transfer itself (about once a second, and at each block of
    // data) when the transfer runs on the caller's own thread, which then has
    // no other moment to look at a cancel.
    std::function<void()> onTransferThread;
};
// Installs a transfer-info callback that keeps `p` current and stops the
// transfer once p.abort is set. `p` must outlive the transfer.
void trackProgress(CurlHandle& h, Progress& p, bool upload);

// A wait the user may watch and stop (Espera.h): what is awaited, how to
// stop it, and whether stopping is still safe.
struct Wait {
    QString what;
    std::function<void()> cancel;
    std::function<bool()> canCancel;
};

// Runs `work` to its end. On the main thread the work runs on a worker thread
// while a local event loop keeps painting (user input waits until the call
// ends, except for the wait indicator once it shows); `tick` then runs on the
// caller's thread every 100 ms. Anywhere else the work runs right here.
// Exceptions of `work` reach the caller.
void runBlocking(const std::function<void()>& work, const std::function<void()>& tick = {},
                 const Wait* wait = nullptr);

// runBlocking for a transfer of `h` tracked by `p` (trackProgress), shown to
// the user as `what` once it lasts; a call that only reads may be stopped
// at any moment, any other until it has been sent. True when the user stopped it.
bool runWatched(Progress& p, const QString& what, bool readOnly, const std::function<void()>& work,
                const std::function<void()>& tick = {});
// Whether runBlocking runs its work right here (off the main thread).
bool runsInline();

// "scheme://host[:port]" part of an address for messages (never user or password).
QString hostPart(const QString& url);

} // namespace net::detail
