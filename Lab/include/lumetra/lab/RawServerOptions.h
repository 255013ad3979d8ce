// Settings of a raw server, fixed when it starts.
#pragma once

#include "lumetra/lab/BodyPlan.h"
#include "lumetra/lab/ConnectionLimits.h"
#include "lumetra/lab/RecordedRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lumetra::lab {

struct RawServerOptions {
    // Port on 127.0.0.1; 0 takes a free one (see RawServer::port()).
    std::uint16_t port = 0;
    // TLS certificate chain and key (PEM files) and the CA that clients should trust. When
    // certFile and keyFile are empty the server makes a fresh CA and certificate in a temporary
    // folder that it removes when it stops.
    std::string certFile;
    std::string keyFile;
    std::string caFile;
    // Request line and headers together; a longer head is answered with 431.
    std::size_t maxHeaderBytes = 64 * 1024;
    // A longer body is answered with 413 and the connection closed.
    std::uint64_t maxBodyBytes = std::uint64_t{1} << 30;
    // Body bytes beyond this are counted but not kept (RecordedRequest::bodyTruncated).
    std::uint64_t maxBodyInMemory = std::uint64_t{256} << 20;
    // Time-outs and the limit on connections.
    ConnectionLimits connections;
    // A request without a Host header (HTTP/1.1), or with more than one, is answered 400.
    bool requireHost = true;
    // Keep the requests in the server's record (RawServer::requests()). A server whose handler
    // keeps its own record turns this off so that bodies are not held a second time.
    bool recordRequests = true;
    // Called on the I/O thread when the headers of a request have arrived (body not yet read);
    // may be empty. Keep it quick.
    std::function<BodyPlan(const RecordedRequest&)> onHeaders;
};

} // namespace lumetra::lab
