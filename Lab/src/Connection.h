// One accepted connection of the raw server: sniffs TLS, reads requests one after another,
// records them, hands them to the handler and writes what it scripted. Lives on the server's
// I/O thread; every pending operation holds it alive, so stopping the I/O context ends it.
#pragma once

#include "ChunkedDecoder.h"
#include "RequestHeadParser.h"
#include "lumetra/lab/BodyPlan.h"
#include "lumetra/lab/RecordedRequest.h"
#include "lumetra/lab/Response.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

class ServerState;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, ServerState& server, std::uint64_t serial);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Serves the connection; it counts towards the server's connection limit until it ends.
    void start();
    // Answers 503 and closes: the server is at its connection limit and every connection is
    // busy with a request.
    void refuseBusy();
    // Closes at once: it waits for a request's head while the server needs its place, or
    // while the server stops.
    void evict();

private:
    using ErrorCode = boost::system::error_code;

    void onFirstByte(const ErrorCode& error, std::size_t size);
    void nextRequest();
    void waitForRequest();
    void readHead();
    bool scanHead();
    void onHead(std::string_view head);
    void sendContinue();
    void consumeBody();
    bool takeBuffered();
    bool takeBody(std::string_view piece);
    bool bodyDone() const;
    void finishRequest();
    void recordIncomplete();
    void answer(Response response);
    void releaseRequest();
    void respond();
    void writeResponse();
    void writeNext();
    void dripNext();
    void responseWritten();
    void releaseResponse();
    void reject(int status, std::string reason, std::string detail);
    void holdSilently();
    void closeGracefully();
    void drain();
    void close();
    // Closes the connection unless something happens within `limit`; replaces the previous one.
    void arm(std::chrono::milliseconds limit);
    void waitForHead();
    void headArrived();
    void disarm();
    boost::asio::mutable_buffer readBuffer();

    template <class Buffers, class Then> void readSome(const Buffers& buffers, Then&& then);
    template <class Buffers, class Then> void writeAll(const Buffers& buffers, Then&& then);
    boost::asio::ip::tcp::socket& tcpSocket();

    ServerState& server_;
    const std::uint64_t serial_;
    boost::asio::any_io_executor executor_;
    boost::asio::ip::tcp::socket socket_;
    std::optional<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> tls_;
    boost::asio::steady_timer timer_;
    boost::asio::steady_timer deadline_;
    std::string peer_;
    bool counted_ = false;
    std::uint64_t headTicket_ = 0; // in the server's head waiters while not 0
    std::uint64_t served_ = 0;     // requests whose head arrived
    bool headStarted_ = false;
    std::array<unsigned char, 1> firstByte_{};
    std::vector<char> chunk_; // allocated while reading, released while idle
    std::string buffer_;      // received, not yet taken: the rest of a head, body, a next request
    std::size_t scanFrom_ = 0;

    // The request being read.
    std::shared_ptr<RecordedRequest> request_;
    RequestFraming framing_;
    BodyPlan plan_;
    ChunkedDecoder chunks_;
    std::string decoded_;
    std::uint64_t lengthLeft_ = 0;
    bool headRequest_ = false;
    bool recorded_ = false;

    // The response being written.
    Response response_;
    std::string head_;
    std::string_view block_;  // the body, or several copies of a short one
    std::string blockCopies_; // owns block_ when it holds copies
    std::uint64_t blocksLeft_ = 0;
    std::string tail_; // copies of a short body that make up the rest
    std::shared_ptr<BodyFile> file_;
    std::uint64_t fileSent_ = 0;
    std::string filePiece_;
    bool headSent_ = false;
    bool tailSent_ = false;
    std::uint64_t sent_ = 0;
    std::uint64_t limit_ = 0;
    std::string_view dripLeft_; // the rest of a body piece that goes out byte by byte
};

} // namespace lumetra::lab
