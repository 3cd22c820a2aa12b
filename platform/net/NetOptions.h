#pragma once
#include <QString>

namespace net {

// How a call reaches its peer. Every call has limits: a connect time-out, a
// time-out for the whole call and a stall time-out (no byte moved).
struct Options {
    int connectTimeoutMs = 15000;
    int timeoutMs =
            120000; // whole call; 0 = no overall limit (large downloads rely on the stall limit)
    int stallTimeoutMs = 60000; // aborts when less than one byte per second moves for this long
    // A PEM file with further trusted certificates (a private CA, the tests'
    // CA); the system's trusted certificates stay trusted as well.
    QString extraCaFile;
    // Whether http:// (no TLS) addresses may be used. Callers set it from the
    // installation's settings for the peers that allow it.
    bool allowPlainHttp = true;
    bool followRedirects = true;
    int maxRedirects = 5;
};

} // namespace net
