/*
 * Sends and receives exact bytes over a blocking TCP socket on the loopback address. Whatever is
 * received is appended to `pending_` and never removed, so a read returns the whole conversation
 * so far, and a marker that arrived earlier is found without another recv(). A time-out, an error
 * and a close all end a read alike; closedByPeer() tells a close from a time-out.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace lumetra::lab::test {

RawClient::RawClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::runtime_error("socket failed");
    }
    timeval timeout{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        throw std::runtime_error(std::string("connect failed: ") + std::strerror(errno));
    }
}

RawClient::~RawClient() {
    ::close(fd_);
}

bool RawClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // May take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that ends the process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string RawClient::readUntil(std::string_view marker) {
    char buffer[16 * 1024];
    // An empty marker would be found at once in any text; testing for it first makes readAll() run
    // until the close.
    while (marker.empty() || pending_.find(marker) == std::string::npos) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    return pending_;
}

std::string RawClient::readAll() {
    return readUntil({});
}

bool RawClient::closedByPeer() {
    char buffer[16 * 1024];
    // Data still unread is drained first, since the close shows only behind it.
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            return true;
        }
        if (n < 0) {
            return false; // time-out
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace lumetra::lab::test
