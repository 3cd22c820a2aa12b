#pragma once
#include <QString>

namespace net {

// One ICMP echo to `host` with a receive limit in milliseconds, through an
// unprivileged datagram ICMP socket. Any failure (name not resolved, socket not
// allowed, no reply in time) counts as unreachable.
bool ping(const QString& host, int timeoutMs, const QByteArray& payload = {});

} // namespace net
