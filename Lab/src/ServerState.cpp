#include "ServerState.h"

#include <openssl/ssl.h>

namespace lumetra::lab {

ServerState::ServerState(RawServer::Handler handler, const RawServerOptions& options)
    : maxHeaderBytes(options.maxHeaderBytes), maxBodyBytes(options.maxBodyBytes),
      maxBodyInMemory(options.maxBodyInMemory), tls(boost::asio::ssl::context::tls_server),
      handler_(std::move(handler)), hook_(options.onHeaders) {
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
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
