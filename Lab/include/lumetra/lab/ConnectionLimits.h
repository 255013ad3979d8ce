// How long a server waits for a client at each step, and how many connections it serves at
// once: idle or stalled clients must not hold connections for ever. A connection is closed,
// without an answer, when a time-out passes. The defaults suit a slow client on a loaded
// machine; tests set small ones.
#pragma once

#include <chrono>
#include <cstddef>

namespace lumetra::lab {

struct ConnectionLimits {
    // The TLS handshake, from its first byte to its end.
    std::chrono::milliseconds handshakeTimeout = std::chrono::seconds(30);
    // A request's head, from the connection's start (first request) or from the head's first
    // byte (later requests) to its end: dribbling the head does not extend it.
    std::chrono::milliseconds headTimeout = std::chrono::seconds(30);
    // A kept-alive connection between an answer and the next request's first byte.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    // A body that stops arriving, or an answer the client stops reading: this long without
    // progress.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(60);
    // Connections served at once. At the limit, the connection that has waited longest for a
    // request's head (or to finish sending one) is closed to make room for a newcomer, so that
    // a flood of half-sent heads cannot lock every client out; only when every connection is
    // busy with a request is a newcomer answered 503 and closed right away. Never more than
    // the process's descriptor limit allows, less a reserve for files and the database.
    std::size_t maxConnections = 4096;
};

} // namespace lumetra::lab
