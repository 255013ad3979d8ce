#include "ServerState.h"

#include <algorithm>
#include <openssl/ssl.h>
#include <sys/resource.h>

namespace lumetra::lab {

namespace {

// Descriptors kept for what is not a connection: the listener, files served and uploads being
// written, the database, and the refusals of connections over the limit.
constexpr std::size_t kReservedDescriptors = 64;

std::size_t ConnectionLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::max<std::size_t>(wanted, 1);
    }
    auto available = static_cast<std::size_t>(limit.rlim_cur);
    std::size_t room =
        available > 2 * kReservedDescriptors ? available - kReservedDescriptors : available / 2;
    return std::max<std::size_t>(std::min(wanted, room), 1);
}

} // namespace

ServerState::ServerState(RawServer::Handler handler, const RawServerOptions& options)
    : maxHeaderBytes(options.maxHeaderBytes), maxBodyBytes(options.maxBodyBytes),
      maxBodyInMemory(options.maxBodyInMemory),
      handshakeTimeout(options.connections.handshakeTimeout),
      headTimeout(options.connections.headTimeout), idleTimeout(options.connections.idleTimeout),
      stallTimeout(options.connections.stallTimeout),
      maxConnections(ConnectionLimit(options.connections.maxConnections)),
      requireHost(options.requireHost), tls(boost::asio::ssl::context::tls_server),
      log(options.recordRequests), handler_(std::move(handler)), hook_(options.onHeaders) {
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    // An idle TLS connection then holds no read and write buffers of its own.
    SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
}

RawServer::Handler ServerState::handler() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

void ServerState::setHandler(RawServer::Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

RawServer::HeadersHook ServerState::headersHook() const {
    std::lock_guard lock(mutex_);
    return hook_;
}

void ServerState::setHeadersHook(RawServer::HeadersHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

} // namespace lumetra::lab
