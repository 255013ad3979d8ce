// A plain TCP client for tests that must put exact bytes on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra::lab::test {

class RawClient {
public:
    // Connects to 127.0.0.1:port; reads give up after 10 s of silence.
    explicit RawClient(std::uint16_t port);
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient();

    // False when the peer is gone.
    bool send(std::string_view bytes);
    // Everything until the server closes (or the time-out).
    std::string readAll();
    // Reads until `marker` has arrived (or the server closes); returns all read so far.
    std::string readUntil(std::string_view marker);
    // True when the server closed the connection (orderly or by reset) within the time-out.
    bool closedByPeer();

private:
    int fd_ = -1;
    std::string pending_;
};

} // namespace lumetra::lab::test
