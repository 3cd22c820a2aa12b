/*
 * Sends one ICMP echo request to the first IPv4 address of a host and waits for an echo reply
 * until the time limit runs out.
 */
#include "Pinger.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

namespace net {

bool ping(const QString& host, int timeoutMs, const QByteArray& payload) {
    if (host.trimmed().isEmpty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.trimmed().toUtf8().constData(), nullptr, &hints, &res) != 0 || !res)
        return false;
    sockaddr_in addr{};
    std::memcpy(&addr, res->ai_addr, sizeof(addr));
    freeaddrinfo(res);

    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    QByteArray packet(static_cast<int>(sizeof(icmphdr)), '\0');
    // The cap keeps the packet at 1408 bytes with its 8-byte header, below the usual 1500-byte
    // Ethernet limit.
    packet += payload.left(1400);
    // Taken after the payload is appended, since appending may move the buffer. Linux fills in the
    // identifier and checksum for this socket type.
    auto* hdr = reinterpret_cast<icmphdr*>(packet.data());
    hdr->type = ICMP_ECHO;
    hdr->code = 0;
    hdr->un.echo.sequence = htons(1);
    if (sendto(fd, packet.constData(), static_cast<size_t>(packet.size()), 0,
               reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) < 0)
        return false;

    QElapsedTimer t;
    t.start();
    while (true) {
        // Recomputed each round, so other ICMP messages do not extend the wait: after 300 of 1000
        // ms, 700 remain.
        const int left = timeoutMs - static_cast<int>(t.elapsed());
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, left);
        if (r <= 0) return false;
        char buf[2048];
        const ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n >= static_cast<ssize_t>(sizeof(icmphdr))) {
            auto* reply = reinterpret_cast<icmphdr*>(buf);
            if (reply->type == ICMP_ECHOREPLY) return true;
        }
    }
}

} // namespace net
