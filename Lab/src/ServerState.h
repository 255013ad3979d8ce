// What the connections of one raw server share: limits, the TLS context, the record of
// requests, the handler and the threads that call it.
#pragma once

#include "HeadWaiters.h"
#include "RequestLog.h"
#include "WorkerThreads.h"
#include "lumetra/lab/RawServer.h"

#include <atomic>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <mutex>

namespace lumetra::lab {

class ServerState {
public:
    ServerState(RawServer::Handler handler, const RawServerOptions& options);

    RawServer::Handler handler() const;
    void setHandler(RawServer::Handler handler);
    RawServer::HeadersHook headersHook() const;
    void setHeadersHook(RawServer::HeadersHook hook);

    const std::size_t maxHeaderBytes;
    const std::uint64_t maxBodyBytes;
    const std::uint64_t maxBodyInMemory;
    const std::chrono::milliseconds handshakeTimeout;
    const std::chrono::milliseconds headTimeout;
    const std::chrono::milliseconds idleTimeout;
    const std::chrono::milliseconds stallTimeout;
    const std::size_t maxConnections; // already within the descriptor limit
    const bool requireHost;
    // Connections being served (not those refused for being over the limit).
    std::atomic<std::size_t> openConnections{0};
    // I/O thread only: the connections to close first at the limit, and whether the server is
    // stopping (no new requests on kept-alive connections).
    HeadWaiters headWaiters;
    bool draining = false;
    boost::asio::ssl::context tls;
    RequestLog log;
    WorkerThreads workers;

private:
    mutable std::mutex mutex_;
    RawServer::Handler handler_;
    RawServer::HeadersHook hook_;
};

} // namespace lumetra::lab
