/*
 * Loads libcurl at run time and gives the network clients a common way to set up, run and judge a
 * transfer. A client resets its handle, applies the shared options, adds its own, and then runs
 * the transfer through runWatched, which hands it to runBlocking. On the application's thread the
 * transfer moves to a worker while a local event loop turns; the two sides meet only in the
 * atomics of Progress, where curl's callbacks write the counters and read the abort flag. The
 * resulting code then goes to throwOnError, which picks the exception type and the text for the
 * user.
 */
#include "CurlSupport.h"
#include "Espera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include "LibCurl.h"
#include "platform/os/BibliotecaDinamica.h"
#include <exception>
#include <mutex>
#include <thread>

namespace net::detail {

namespace {

// Holds either a usable table or the reason there is none; curl() looks at erro before it hands
// the table out.
struct CurlCarregada {
    CurlApi api{};
    QString erro;
};

const CurlCarregada& carregaCurl() {
    // A static local is initialized once even when several threads arrive together. A failed load
    // is kept too: it is not tried again, and each later call of curl() throws the same text.
    static const CurlCarregada c = [] {
        CurlCarregada r;
        os::BibliotecaDinamica lib("libcurl.so.4", "libcurl4");
        CurlApi& a = r.api;
        lib.resolve(a.global_init, "curl_global_init");
        lib.resolve(a.easy_init, "curl_easy_init");
        lib.resolve(a.easy_cleanup, "curl_easy_cleanup");
        lib.resolve(a.easy_reset, "curl_easy_reset");
        lib.resolve(a.easy_setopt, "curl_easy_setopt");
        lib.resolve(a.easy_getinfo, "curl_easy_getinfo");
        lib.resolve(a.easy_perform, "curl_easy_perform");
        lib.resolve(a.easy_strerror, "curl_easy_strerror");
        lib.resolve(a.version_info, "curl_version_info");
        lib.resolve(a.slist_append, "curl_slist_append");
        lib.resolve(a.slist_free_all, "curl_slist_free_all");
        lib.resolve(a.mime_init, "curl_mime_init");
        lib.resolve(a.mime_free, "curl_mime_free");
        lib.resolve(a.mime_addpart, "curl_mime_addpart");
        lib.resolve(a.mime_name, "curl_mime_name");
        lib.resolve(a.mime_data, "curl_mime_data");
        lib.resolve(a.mime_filedata, "curl_mime_filedata");
        lib.resolve(a.mime_filename, "curl_mime_filename");
        lib.resolve(a.mime_type, "curl_mime_type");
        r.erro = lib.erro();
        // Once per process, before any handle, as curl asks.
        if (r.erro.isEmpty()) a.global_init(CURL_GLOBAL_DEFAULT);
        return r;
    }();
    return c;
}

// The system's trusted certificates followed by the extra file, read once per file.
QByteArray caBundleWith(const QString& extraFile) {
    // Guards the two cached values below, since transfers may run on several threads. Only the
    // last file asked for is kept, so alternating between two files reads the disk every time.
    static QMutex mutex;
    static QString cachedFile;
    static QByteArray cached;
    QMutexLocker lock(&mutex);
    if (extraFile == cachedFile && !cached.isEmpty()) return cached;
    QByteArray bundle;
    QStringList systemFiles;
    if (const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW); v && v->cainfo)
        systemFiles << QString::fromLocal8Bit(v->cainfo);
    systemFiles << QStringLiteral("/etc/ssl/certs/ca-certificates.crt")
                << QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt");
    // The first file that opens wins, with curl's own default ahead of the usual Linux paths. If
    // none opens, the bundle holds the extra file alone.
    for (const QString& f : systemFiles) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly)) {
            bundle = file.readAll();
            break;
        }
    }
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw TransferError(
                TransferError::Kind::Local,
                QStringLiteral("Não foi possível ler o arquivo de certificados %1").arg(extraFile));
    // Keeps the two files apart when the first lacks a final line break; otherwise its last END
    // line and the next BEGIN line would run together.
    bundle += '\n';
    bundle += extra.readAll();
    cachedFile = extraFile;
    cached = bundle;
    return bundle;
}

// Curl calls this just before the request goes out. From then on runWatched refuses to stop a call
// that changes something on the peer.
int prereq(void* data, char*, char*, int, int) {
    static_cast<Progress*>(data)->sent = true;
    return CURL_PREREQFUNC_OK;
}

// Curl reports both directions at once, and p->upload decides which pair is kept. An upload with
// 300 of 1000 bytes gone gives done 300 and total 1000. A nonzero return makes curl end the
// transfer with CURLE_ABORTED_BY_CALLBACK, which throwOnError turns into Kind::Aborted.
int xferInfo(void* data, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
             curl_off_t ulnow) {
    auto* p = static_cast<Progress*>(data);
    if (ulnow > 0) p->sent = true;
    if (p->upload) {
        p->done = ulnow;
        p->total = ultotal;
    } else {
        p->done = dlnow;
        p->total = dltotal;
    }
    if (p->onTransferThread) p->onTransferThread();
    return p->abort ? 1 : 0;
}

// An empty result means there is no wording of our own for the code, and throwOnError then keeps
// curl's text.
QString textoFalha(CURLcode cc) {
    switch (cc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral(
                "endereço não encontrado (verifique o nome do servidor e a conexão com a rede)");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral(
                "não foi possível conectar (o serviço está fora do ar ou a rede o bloqueia)");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor não respondeu no tempo limite");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("transferência cancelada");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("não foi possível estabelecer a conexão segura");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("o certificado do servidor não é confiável");
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("o certificado do cliente não pôde ser usado");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return QStringLiteral("a conexão caiu antes do fim da resposta");
    default: return {};
    }
}

} // namespace

} // namespace net::detail

namespace net {
bool ProtocolError::loginRefused() const {
    return m_curlCode == CURLE_LOGIN_DENIED || m_curlCode == CURLE_AUTH_ERROR;
}
} // namespace net

namespace net::detail {

// Throws here and not while loading, so a machine without the library fails only when a network
// call is made.
const CurlApi& curl() {
    const CurlCarregada& c = carregaCurl();
    if (!c.erro.isEmpty())
        throw TransferError(TransferError::Kind::Local,
                            QStringLiteral("Falha ao iniciar o cliente de rede. ") + c.erro);
    return c.api;
}

CurlHandle::CurlHandle() {
    m_h = curl_easy_init();
    if (!m_h)
        throw TransferError(TransferError::Kind::Local,
                            QStringLiteral("Falha ao iniciar o cliente de rede"));
}

CurlHandle::~CurlHandle() {
    if (m_h) curl_easy_cleanup(m_h);
}

void CurlHandle::reset() {
    curl_easy_reset(m_h);
    // Without this, a failure that writes no text of its own would be reported with the message of
    // the previous request.
    m_err[0] = 0;
}

// Must run after each CurlHandle::reset, which puts every option back to curl's defaults, the
// error buffer included.
void applyOptions(CurlHandle& h, const Options& o) {
    CURL* c = h.get();
    // Transfers run on worker threads, where curl must not use signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h.errorBuffer());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(o.connectTimeoutMs > 0 ? o.connectTimeoutMs : 15000));
    // Zero means no limit on the whole transfer, so a long one is ended only by the stall limit
    // below, if that is set.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.timeoutMs > 0 ? o.timeoutMs : 0));
    if (o.stallTimeoutMs > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Curl counts whole seconds here: 2500 ms becomes 2, and 500 ms becomes 1 instead of 0,
        // which would turn the check off.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::max(1, o.stallTimeoutMs / 1000)));
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.extraCaFile.isEmpty()) {
        const QByteArray bundle = caBundleWith(o.extraCaFile);
        curl_blob blob;
        blob.data = const_cast<char*>(bundle.constData());
        blob.len = static_cast<size_t>(bundle.size());
        // Curl takes its own copy, because bundle is gone when this block ends.
        blob.flags = CURL_BLOB_COPY;
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
}

void trackProgress(CurlHandle& h, Progress& p, bool upload) {
    p.upload = upload;
    p.handle = h.get();
    curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, xferInfo);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, &p);
    // The moment the request is about to leave (connected, TLS done): from
    // here on the peer may act on it.
    curl_easy_setopt(h.get(), CURLOPT_PREREQFUNCTION, prereq);
    curl_easy_setopt(h.get(), CURLOPT_PREREQDATA, &p);
    // Curl leaves the transfer-info callback uncalled while NOPROGRESS is at its default of 1, and
    // an abort would then go unseen.
    curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);
}

// The text and the exception type are chosen separately. CURLE_RECV_ERROR, for example, gets the
// text about a dropped connection but ends as Kind::Other, while CURLE_LOGIN_DENIED keeps curl's
// words and becomes a ProtocolError.
void throwOnError(int code, const char* errorBuffer, const QString& what) {
    if (code == CURLE_OK) return;
    const auto cc = static_cast<CURLcode>(code);
    // The user reads these: what went wrong in Portuguese, the peer's
    // address, and curl's own words only where no plainer text fits.
    QString detail = errorBuffer && *errorBuffer ? QString::fromUtf8(errorBuffer)
                                                 : QString::fromUtf8(curl_easy_strerror(cc));
    if (const QString texto = textoFalha(cc); !texto.isEmpty()) detail = texto;
    const QString message = what.isEmpty() ? detail : what + QStringLiteral(": ") + detail;
    using K = TransferError::Kind;
    // The codes that only break here are sorted by the two tests below; those that match neither
    // end as Kind::Other.
    switch (cc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: throw TransferError(K::Resolve, message, code);
    case CURLE_COULDNT_CONNECT: throw TransferError(K::Connect, message, code);
    case CURLE_OPERATION_TIMEDOUT: throw TransferError(K::Timeout, message, code);
    case CURLE_ABORTED_BY_CALLBACK: throw TransferError(K::Aborted, message, code);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED: throw TransferError(K::Tls, message, code);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    default: break;
    }
    if (cc == CURLE_LOGIN_DENIED || cc == CURLE_REMOTE_ACCESS_DENIED ||
        cc == CURLE_REMOTE_FILE_NOT_FOUND || cc == CURLE_QUOTE_ERROR || cc == CURLE_UPLOAD_FAILED ||
        cc == CURLE_UNSUPPORTED_PROTOCOL || cc == CURLE_URL_MALFORMAT ||
        cc == CURLE_FTP_COULDNT_RETR_FILE || cc == CURLE_FTP_ACCEPT_FAILED ||
        cc == CURLE_AUTH_ERROR)
        throw ProtocolError(message, code);
    if (cc == CURLE_WRITE_ERROR || cc == CURLE_READ_ERROR || cc == CURLE_OUT_OF_MEMORY ||
        cc == CURLE_FILESIZE_EXCEEDED)
        throw TransferError(K::Local, message, code);
    throw TransferError(K::Other, message, code);
}

} // namespace net::detail

namespace net {

namespace {
// Both values are plain globals without a lock. runBlocking reads them only on the application's
// thread, so they should be set there too.
IndicadorEspera* g_indicador = nullptr;
int g_atrasoMs = 1000;
} // namespace

void instalaIndicadorEspera(IndicadorEspera* indicador) { g_indicador = indicador; }
IndicadorEspera* indicadorEspera() { return g_indicador; }
// A negative delay counts as 0, which shows the indicator at the first turn of the waiting loop
// that finds the call still running.
void setAtrasoIndicadorMs(int ms) { g_atrasoMs = ms < 0 ? 0 : ms; }
int atrasoIndicadorMs() { return g_atrasoMs; }

} // namespace net

namespace net::detail {

// Without an application object there is no event loop to keep alive, so the work counts as inline
// then too.
bool runsInline() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() != app->thread();
}

// In the inline case neither tick nor wait is used, so a cancel can reach the work only by other
// means, such as Progress::onTransferThread.
void runBlocking(const std::function<void()>& work, const std::function<void()>& tick,
                 const Wait* wait) {
    if (runsInline()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // over and thrown again after the join.
            failure = std::current_exception();
        }
        // Set after failure is stored and before the wake-up, so that the loop finds it true when
        // the quit event arrives.
        done = true;
        // Wakes the loop below.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (tick) tick();
    });
    // Besides running tick, the timer wakes the loop below, which otherwise sleeps until some
    // event comes and could miss the moment to show the indicator.
    ticker.start(100);
    IndicadorEspera* indicador = wait ? indicadorEspera() : nullptr;
    QElapsedTimer relogio;
    relogio.start();
    bool mostrado = false;
    while (!done) {
        // The user's input waits for the call, except what goes to the
        // indicator once it shows (it is modal: nothing else takes input).
        loop.processEvents((mostrado ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                           QEventLoop::WaitForMoreEvents);
        // The call may have ended during processEvents; the indicator must not appear for a call
        // that is over.
        if (done) break;
        if (indicador && !mostrado && relogio.elapsed() >= atrasoIndicadorMs()) {
            mostrado = true;
            indicador->mostra(wait->what, wait->cancel);
        }
        if (mostrado) indicador->atualiza(!wait->canCancel || wait->canCancel());
    }
    // The worker uses the locals of this function by reference, so nothing may leave it before the
    // join.
    worker.join();
    ticker.stop();
    // Hidden before the failure is thrown again, so the indicator goes away on both outcomes. The
    // last tick lets the caller see the final counters.
    if (mostrado) indicador->esconde();
    if (tick) tick();
    if (failure) std::rethrow_exception(failure);
}

// Off the application's thread no indicator is shown, so the cancel below is never called and the
// result is false.
bool runWatched(Progress& p, const QString& what, bool readOnly, const std::function<void()>& work,
                const std::function<void()>& tick) {
    std::atomic<bool> stopped{false};
    const Wait wait{what,
                    [&] {
                        // Asked from the indicator on the caller's thread; the
                        // transfer sees it at its next progress call.
                        if (!readOnly && p.sent) return;
                        stopped = true;
                        p.abort = true;
                    },
                    [&] { return readOnly || !p.sent; }};
    runBlocking(work, tick, &wait);
    return stopped;
}

QString hostPart(const QString& url) {
    const QUrl u(url);
    QString s = u.scheme() + QStringLiteral("://") + u.host();
    // QUrl gives -1 when the address names no port, and the suffix is then left out.
    if (u.port() > 0) s += QLatin1Char(':') + QString::number(u.port());
    return s;
}

} // namespace net::detail
