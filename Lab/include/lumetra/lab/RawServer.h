// An HTTP/1.1 server on 127.0.0.1 for tests: records every request exactly as it arrived and
// answers what the test's handler returns.
//
// http and https share one port: a connection whose first byte opens a TLS handshake record is
// served with TLS. Kept-alive connections carry any number of requests; pipelined requests are
// answered in order. A malformed request is answered with 400 (431 for an oversized head, 413
// for an oversized body, 501 for an unknown transfer coding) and its connection closed.
//
// Threads: one I/O thread serves every connection. Each handler call runs on a thread of its
// own, so handlers of concurrent requests (parallel uploads) run concurrently and may block;
// the handler must be safe to call from several threads at once. The destructor stops at once,
// even with connections held silent or responses waiting out a delay, but it waits for handler
// calls that are still running to return.
//
//     lumetra::lab::RawServer server([](const lumetra::lab::RecordedRequest& request) {
//         if (request.path() == "/GetServer.cpl") {
//             return lumetra::lab::Response::xml("<Server><Status>OK</Status></Server>");
//         }
//         return lumetra::lab::Response::text(404, "Not Found");
//     });
//     // ... point the client at server.httpUrl("/") or server.httpsUrl("/") with
//     // CURLOPT_CAINFO = server.caFile(), then check server.requests().
#pragma once

#include "lumetra/lab/BodyPlan.h"
#include "lumetra/lab/RawServerOptions.h"
#include "lumetra/lab/RecordedRequest.h"
#include "lumetra/lab/Response.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

class RawServer {
public:
    // A handler that throws is answered with 500 and the exception's text. Without a handler
    // every request gets 404.
    using Handler = std::function<Response(const RecordedRequest&)>;
    using HeadersHook = std::function<BodyPlan(const RecordedRequest&)>;

    // Listens and serves before it returns. Throws std::runtime_error (or boost::system's
    // system_error) when the port, the certificate or the key cannot be used.
    explicit RawServer(Handler handler, RawServerOptions options = {});
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::uint16_t port() const;
    std::string hostPort() const; // "127.0.0.1:PORT"
    // path should start with '/'; it is used as given.
    std::string httpUrl(std::string_view path = "/") const;
    std::string httpsUrl(std::string_view path = "/") const;
    // The CA file clients should trust for https (empty when certificate files were given
    // without one).
    const std::string& caFile() const;

    // Requests in the order they ended: a complete request is recorded before its handler
    // runs, one cut short when its connection ends. Copies: take care with huge bodies.
    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // True once at least `count` requests are recorded; false when the time-out passed first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    // Take effect for requests whose headers arrive afterwards.
    // Stops taking connections, closes those waiting for a request, and lets the requests
    // under way finish (each connection closes after its answer), for at most `limit`. For a
    // stop that loses no request in flight; the server serves nothing afterwards.
    void drain(std::chrono::milliseconds limit);

    void setHandler(Handler handler);
    void setHeadersHook(HeadersHook hook);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumetra::lab
