#include "Connection.h"

#include "HttpText.h"
#include "ResponseHead.h"
#include "ServerState.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <exception>
#include <limits>

namespace lumetra::lab {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Short bodies sent many times go out in blocks of at least this size.
constexpr std::size_t kBlockSize = 64 * 1024;
// How long a closing connection waits for the client to finish sending, so that closing with
// unread bytes does not reset the connection before the client has read the answer.
constexpr std::chrono::seconds kLinger{2};
// No HTTP method can begin with this control character, so the first byte alone tells TLS from
// plain HTTP on the same port.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

// The text of the exception being handled.
std::string CurrentExceptionText() {
    // Rethrowing works only while a catch block is handling an exception; called anywhere else,
    // this would end the process through std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

Response CallHandler(const RawServer::Handler& handler, const RecordedRequest& request) {
    if (!handler) {
        return Response::text(404, "Not Found", "no handler\n");
    }
    try {
        return handler(request);
    } catch (...) {
        return Response::text(500, "Internal Server Error", CurrentExceptionText() + "\n");
    }
}

bool AsksToClose(const Response& response) {
    for (const Header& h : response.headers) {
        if (http::EqualsNoCase(h.name, "Connection") && http::ListContains(h.value, "close")) {
            return true;
        }
    }
    return false;
}

std::string Repeat(std::string_view text, std::uint64_t times) {
    std::string result;
    result.reserve(text.size() * times);
    for (std::uint64_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

} // namespace

// executor_ is declared before socket_ and so is initialized first: it must be read before the
// socket is moved from.
Connection::Connection(tcp::socket socket, ServerState& server, std::uint64_t serial)
    : server_(server), serial_(serial), executor_(socket.get_executor()),
      socket_(std::move(socket)), timer_(executor_), deadline_(executor_) {
}

Connection::~Connection() {
    server_.headWaiters.leave(headTicket_);
    if (counted_) {
        --server_.openConnections;
    }
}

// The head, body, hold and drain reads share this one buffer, so only one read may be pending at a
// time.
asio::mutable_buffer Connection::readBuffer() {
    if (chunk_.empty()) {
        chunk_.resize(kReadChunk);
    }
    return asio::buffer(chunk_);
}

// Moving the expiry cancels the previous wait, so one deadline is in force at a time.
void Connection::arm(std::chrono::milliseconds limit) {
    deadline_.expires_after(limit);
    deadline_.async_wait([self = shared_from_this()](const ErrorCode& error) {
        // A wait that had already ended when the deadline moved must not count.
        if (!error && self->deadline_.expiry() <= std::chrono::steady_clock::now()) {
            self->close();
        }
    });
}

// A connection keeps its place in the queue from its start to its first head: a TLS
// handshake or a first byte does not make it younger.
void Connection::waitForHead() {
    if (headTicket_ == 0) {
        headTicket_ = server_.headWaiters.enter(weak_from_this());
    }
}

void Connection::headArrived() {
    server_.headWaiters.leave(headTicket_);
    headTicket_ = 0;
}

void Connection::evict() {
    headArrived();
    close();
}

void Connection::disarm() {
    deadline_.cancel();
}

template <class Buffers, class Then>
void Connection::readSome(const Buffers& buffers, Then&& then) {
    if (tls_) {
        tls_->async_read_some(buffers, std::forward<Then>(then));
    } else {
        socket_.async_read_some(buffers, std::forward<Then>(then));
    }
}

// Asio does not copy the bytes, so callers must write from members or static data that outlive the
// operation.
template <class Buffers, class Then>
void Connection::writeAll(const Buffers& buffers, Then&& then) {
    if (tls_) {
        asio::async_write(*tls_, buffers, std::forward<Then>(then));
    } else {
        asio::async_write(socket_, buffers, std::forward<Then>(then));
    }
}

// Once TLS starts, socket_ has been moved into tls_, so the raw socket must be reached through
// here.
tcp::socket& Connection::tcpSocket() {
    return tls_ ? tls_->next_layer() : socket_;
}

void Connection::start() {
    counted_ = true;
    ++server_.openConnections;
    ErrorCode error;
    tcp::endpoint remote = socket_.remote_endpoint(error);
    peer_ = error ? std::string() : remote.address().to_string();
    arm(server_.headTimeout);
    waitForHead();
    socket_.async_receive(asio::buffer(firstByte_), tcp::socket::message_peek,
                          [self = shared_from_this()](const ErrorCode& error, std::size_t size) {
                              self->onFirstByte(error, size);
                          });
}

// No head was parsed, so framing_ and headRequest_ are set by hand; responseWritten() then closes
// instead of waiting for a request.
void Connection::refuseBusy() {
    response_ = Response::text(503, "Service Unavailable", "too many connections\n");
    response_.headers.push_back({"Retry-After", "1"});
    response_.headers.push_back({"Connection", "close"});
    framing_.keepAlive = false;
    headRequest_ = false;
    writeResponse();
}

void Connection::onFirstByte(const ErrorCode& error, std::size_t size) {
    if (error || size == 0) {
        return close();
    }
    if (firstByte_[0] != kTlsHandshakeRecord) {
        return nextRequest();
    }
    tls_.emplace(std::move(socket_), server_.tls);
    arm(server_.handshakeTimeout);
    tls_->async_handshake(asio::ssl::stream_base::server,
                          [self = shared_from_this()](const ErrorCode& handshakeError) {
                              if (handshakeError) {
                                  return self->close();
                              }
                              self->nextRequest();
                          });
}

void Connection::nextRequest() {
    if (server_.draining) {
        return close();
    }
    waitForHead();
    request_.reset();
    recorded_ = false;
    scanFrom_ = 0;
    headStarted_ = served_ == 0;
    arm(served_ == 0 ? server_.headTimeout : server_.idleTimeout);
    if (!buffer_.empty()) {
        return readHead();
    }
    waitForRequest();
}

// Waits for the next request without holding read buffers: an idle connection costs little.
void Connection::waitForRequest() {
    std::vector<char>().swap(chunk_);
    std::string().swap(buffer_);
    if (tls_) {
        // Decrypted or still encrypted bytes may wait inside the TLS layer, where the socket's
        // readiness does not show them.
        return readHead();
    }
    tcpSocket().async_wait(tcp::socket::wait_read,
                           [self = shared_from_this()](const ErrorCode& error) {
                               if (error) {
                                   return self->close();
                               }
                               self->readHead();
                           });
}

void Connection::readHead() {
    // Switches from the idle to the head timeout once, at the first byte. Later reads do not
    // extend it, so a head sent in small pieces must still be complete within one headTimeout.
    if (!headStarted_ && !buffer_.empty()) {
        headStarted_ = true;
        arm(server_.headTimeout);
    }
    if (scanHead()) {
        return;
    }
    readSome(readBuffer(), [self = shared_from_this()](const ErrorCode& error, std::size_t size) {
        if (error) {
            // Between requests this is the client closing a kept-alive connection; within
            // a head there is nobody left to answer.
            return self->close();
        }
        self->buffer_.append(self->chunk_.data(), size);
        self->readHead();
    });
}

// True when the head was dealt with (parsed, or refused); false when more bytes are needed.
bool Connection::scanHead() {
    if (scanFrom_ == 0) {
        // Empty lines before a request line are to be ignored (RFC 9112, 2.2).
        std::size_t blank = 0;
        while (buffer_.compare(blank, 2, "\r\n") == 0) {
            blank += 2;
        }
        buffer_.erase(0, blank);
    }
    // Restarts three bytes back because the terminator may be split between reads. If 100 bytes
    // ending in CR LF CR were scanned, the search resumes at 97 and finds the terminator when the
    // last LF arrives.
    std::size_t end = buffer_.find("\r\n\r\n", scanFrom_ >= 3 ? scanFrom_ - 3 : 0);
    std::size_t scanned = end == std::string::npos ? buffer_.size() : end + 4;
    for (std::size_t i = scanFrom_; i < scanned; ++i) {
        if (buffer_[i] == '\n' && (i == 0 || buffer_[i - 1] != '\r')) {
            reject(400, "Bad Request", "bare LF in the head");
            return true;
        }
    }
    scanFrom_ = scanned;
    // Applies to unfinished heads too, so buffer_ cannot keep growing for a client that never
    // sends the terminator. The count includes the terminator's four bytes.
    if (scanned > server_.maxHeaderBytes) {
        reject(431, "Request Header Fields Too Large", "the head is too large");
        return true;
    }
    if (end == std::string::npos) {
        return false;
    }
    // Copied out because the erase below and the body steps started from onHead() change buffer_,
    // which a view would point into.
    std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);
    onHead(head);
    return true;
}

void Connection::onHead(std::string_view head) {
    headArrived();
    request_ = std::make_shared<RecordedRequest>();
    request_->tls = tls_.has_value();
    request_->connection = serial_;
    request_->peer = peer_;
    ++served_;
    std::optional<HeadError> error = RequestHeadParser::Parse(head, request_.get(), &framing_);
    if (!error && server_.requireHost) {
        error = RequestHeadParser::CheckHost(*request_);
    }
    if (error) {
        request_.reset();
        return reject(error->status, std::move(error->reason), std::move(error->detail));
    }
    arm(server_.stallTimeout);
    headRequest_ = request_->method == "HEAD";
    plan_ = {};
    if (auto hook = server_.headersHook()) {
        try {
            plan_ = hook(*request_);
        } catch (...) {
            recordIncomplete();
            return reject(500, "Internal Server Error", CurrentExceptionText());
        }
    }
    if (framing_.body == RequestFraming::Body::Length && framing_.length > server_.maxBodyBytes) {
        recordIncomplete();
        return reject(413, "Content Too Large", "the body is too large");
    }
    chunks_ = ChunkedDecoder();
    lengthLeft_ = framing_.length;
    if (framing_.body == RequestFraming::Body::Length && !plan_.sink) {
        request_->body.reserve(
            static_cast<std::size_t>(std::min(framing_.length, server_.maxBodyInMemory)));
    }
    if (plan_.dropAfterBodyBytes == 0u) {
        request_->complete = bodyDone();
        recordIncomplete();
        return close();
    }
    if (framing_.expectContinue && framing_.body != RequestFraming::Body::None) {
        return sendContinue();
    }
    consumeBody();
}

void Connection::sendContinue() {
    // Static, so the bytes outlive the asynchronous write.
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    writeAll(asio::buffer(kContinue.data(), kContinue.size()),
             [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                 if (error) {
                     self->recordIncomplete();
                     return self->close();
                 }
                 self->consumeBody();
             });
}

// Uses up buffered bytes before reading more. A false from takeBuffered() means a response or a
// close is already under way, so nothing else may be started here.
void Connection::consumeBody() {
    while (!bodyDone()) {
        if (buffer_.empty()) {
            readSome(readBuffer(),
                     [self = shared_from_this()](const ErrorCode& error, std::size_t size) {
                         if (error) {
                             self->recordIncomplete();
                             return self->close();
                         }
                         self->arm(self->server_.stallTimeout);
                         self->buffer_.append(self->chunk_.data(), size);
                         self->consumeBody();
                     });
            return;
        }
        if (!takeBuffered()) {
            return;
        }
    }
    finishRequest();
}

// Moves buffered body bytes into the request; false when that ended the connection.
bool Connection::takeBuffered() {
    if (framing_.body == RequestFraming::Body::Length) {
        // With 10 bytes left and 25 buffered, 10 go to takeBody() and 15 stay for the next
        // request. The erase must come last, as takeBody() gets a view into buffer_.
        auto size = static_cast<std::size_t>(std::min<std::uint64_t>(lengthLeft_, buffer_.size()));
        lengthLeft_ -= size;
        bool kept = takeBody(std::string_view(buffer_).substr(0, size));
        buffer_.erase(0, size);
        return kept;
    }
    decoded_.clear();
    std::size_t used = chunks_.feed(buffer_, &decoded_);
    buffer_.erase(0, used);
    if (!decoded_.empty() && !takeBody(decoded_)) {
        return false;
    }
    if (chunks_.failed()) {
        recordIncomplete();
        reject(400, "Bad Request", chunks_.error());
        return false;
    }
    request_->trailers = chunks_.trailers();
    return true;
}

// Keeps (or sinks) one piece of the body; false when that ended the connection.
bool Connection::takeBody(std::string_view piece) {
    RecordedRequest& request = *request_;
    bool cut = false;
    // With a limit of 10 and 6 bytes already taken, a piece of 8 is cut to 4. The subtraction
    // cannot wrap, as reaching the limit closes the connection below.
    if (plan_.dropAfterBodyBytes && piece.size() > *plan_.dropAfterBodyBytes - request.bodySize) {
        piece = piece.substr(0, *plan_.dropAfterBodyBytes - request.bodySize);
        cut = true;
    }
    // bodySize never exceeds maxBodyBytes, since a piece that would cross it is refused whole; the
    // difference therefore cannot wrap.
    if (piece.size() > server_.maxBodyBytes - request.bodySize) {
        recordIncomplete();
        reject(413, "Content Too Large", "the body is too large");
        return false;
    }
    request.bodySize += piece.size();
    if (plan_.sink) {
        try {
            plan_.sink(piece);
        } catch (...) {
            recordIncomplete();
            reject(500, "Internal Server Error", CurrentExceptionText());
            return false;
        }
    } else {
        // With a memory limit of 1000 and 900 bytes kept, a piece of 300 adds only 100; bodySize
        // still grows to 1200 and bodyTruncated becomes true.
        std::uint64_t room = server_.maxBodyInMemory -
                             std::min<std::uint64_t>(server_.maxBodyInMemory, request.body.size());
        request.body.append(
            piece.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(room, piece.size()))));
    }
    request.bodyTruncated = request.body.size() < request.bodySize;
    if (plan_.dropAfterBodyBytes && request.bodySize >= *plan_.dropAfterBodyBytes) {
        // lengthLeft_ was already lowered by the whole piece, so bodyDone() alone would call a cut
        // body complete.
        request.complete = !cut && bodyDone();
        recordIncomplete();
        close();
        return false;
    }
    return true;
}

bool Connection::bodyDone() const {
    switch (framing_.body) {
    case RequestFraming::Body::Length:
        return lengthLeft_ == 0;
    case RequestFraming::Body::Chunked:
        return chunks_.done();
    default:
        return true;
    }
}

void Connection::finishRequest() {
    // However long the handler takes, the client is not at fault.
    disarm();
    // Must be set before the record is logged: from then on other threads may read it, so it is
    // handed on as const.
    request_->complete = true;
    std::shared_ptr<const RecordedRequest> request = request_;
    server_.log.add(request);
    recorded_ = true;
    server_.workers.run([self = shared_from_this(), request, handler = server_.handler()] {
        Response response = CallHandler(handler, *request);
        // The handler runs on a worker thread, so its answer is posted back; that way the
        // connection's members are changed only on its executor and need no lock.
        asio::post(self->executor_, [self, response = std::move(response)]() mutable {
            self->answer(std::move(response));
        });
    });
}

// Records the request as it stands when its connection ends before the body is in.
void Connection::recordIncomplete() {
    if (request_ && !recorded_) {
        server_.log.add(request_);
        recorded_ = true;
    }
}

void Connection::answer(Response response) {
    // framing_ and headRequest_ stay set: writeResponse() and responseWritten() still need them.
    releaseRequest();
    response_ = std::move(response);
    if (!ResponseHead::BodyLength(response_)) {
        response_ = Response::text(500, "Internal Server Error", "scripted body too large\n");
    }
    if (response_.delay <= std::chrono::milliseconds::zero()) {
        return respond();
    }
    // deadline_ has been off since finishRequest(), so a scripted delay may be longer than the
    // timeouts.
    timer_.expires_after(response_.delay);
    timer_.async_wait([self = shared_from_this()](const ErrorCode& error) {
        if (!error) {
            self->respond();
        }
    });
}

void Connection::respond() {
    if (response_.neverAnswer) {
        return holdSilently();
    }
    writeResponse();
}

void Connection::writeResponse() {
    ResponseHead head = ResponseHead::Build(response_, headRequest_);
    head_ = std::move(head.text);
    std::string_view body = response_.body;
    // An empty body gives zero repeats, which also keeps the division below away from a zero size.
    std::uint64_t repeat = head.hasBody && !body.empty() ? response_.bodyRepeat : 0;
    std::uint64_t perBlock = 1;
    if (body.size() < kBlockSize && repeat > 1) {
        // A 10-byte body repeated 20000 times gives 65536 / 10 + 1 = 6554 copies a block; 3 blocks
        // hold 19662 copies and the tail the other 338, 200000 bytes in all.
        perBlock = std::min<std::uint64_t>(repeat, kBlockSize / body.size() + 1);
    }
    blockCopies_ = perBlock > 1 ? Repeat(body, perBlock) : std::string();
    block_ = perBlock > 1 ? std::string_view(blockCopies_) : body;
    blocksLeft_ = repeat / perBlock;
    tail_ = Repeat(body, repeat % perBlock);
    file_ = head.hasBody ? response_.file : nullptr;
    fileSent_ = 0;
    headSent_ = false;
    tailSent_ = false;
    sent_ = 0;
    limit_ = response_.dropAfterBytes.value_or(std::numeric_limits<std::uint64_t>::max());
    writeNext();
}

// Picks one piece per call, in the order head, blocks, tail, file, and is called again when that
// piece is written. Pieces are views into members, which must not change until then.
void Connection::writeNext() {
    if (!dripLeft_.empty()) {
        return dripNext();
    }
    std::string_view piece;
    // Read before headSent_ changes, so the head itself is never dripped.
    bool isBody = headSent_;
    if (!headSent_) {
        piece = head_;
        headSent_ = true;
    } else if (blocksLeft_ > 0) {
        piece = block_;
        --blocksLeft_;
    } else if (!tailSent_ && !tail_.empty()) {
        piece = tail_;
        tailSent_ = true;
    } else if (file_ && fileSent_ < file_->size()) {
        filePiece_.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(kBlockSize, file_->size() - fileSent_)));
        std::size_t got = file_->read(fileSent_, filePiece_.data(), filePiece_.size());
        if (got == 0) {
            // The file shrank: the announced length cannot be kept.
            return close();
        }
        fileSent_ += got;
        piece = std::string_view(filePiece_).substr(0, got);
    } else {
        return responseWritten();
    }
    // With dropAfterBytes at 100, an 80-byte head lets 20 body bytes out; the next piece is cut to
    // nothing, and responseWritten() closes. The subtraction cannot wrap, as sent_ grows only by
    // cut pieces.
    piece = piece.substr(
        0, static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit_ - sent_)));
    if (piece.empty()) {
        return responseWritten();
    }
    sent_ += piece.size();
    arm(server_.stallTimeout);
    if (isBody && response_.dripInterval > std::chrono::milliseconds::zero()) {
        dripLeft_ = piece;
        return dripNext();
    }
    writeAll(asio::buffer(piece.data(), piece.size()),
             [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                 if (error) {
                     return self->close();
                 }
                 self->writeNext();
             });
}

// Sends one byte per interval. dripLeft_ views the current piece, which writeNext() does not
// replace while any of it is left.
void Connection::dripNext() {
    timer_.expires_after(response_.dripInterval);
    timer_.async_wait([self = shared_from_this()](const ErrorCode& error) {
        if (error) {
            return;
        }
        std::string_view byte = self->dripLeft_.substr(0, 1);
        self->dripLeft_.remove_prefix(1);
        self->arm(self->server_.stallTimeout);
        self->writeAll(asio::buffer(byte.data(), byte.size()),
                       [self](const ErrorCode& error, std::size_t) {
                           if (error) {
                               return self->close();
                           }
                           self->writeNext();
                       });
    });
}

void Connection::responseWritten() {
    // Both values must be read before releaseResponse() resets response_. A set dropAfterBytes
    // closes the connection even when the answer was shorter than the limit.
    bool drop = response_.dropAfterBytes.has_value();
    bool keep = framing_.keepAlive && !AsksToClose(response_);
    releaseResponse();
    if (drop) {
        return close();
    }
    if (!keep) {
        return closeGracefully();
    }
    nextRequest();
}

// The request is over once its answer is there: what its body plan and its record hold goes
// now, not when a kept-alive connection brings the next request (which may be never).
void Connection::releaseRequest() {
    plan_ = {};
    request_.reset();
    chunks_ = ChunkedDecoder();
    std::string().swap(decoded_);
}

// What the answer held goes before the connection waits for the next request, the file first.
void Connection::releaseResponse() {
    response_ = Response();
    file_.reset();
    std::string().swap(filePiece_);
    std::string().swap(head_);
    std::string().swap(blockCopies_);
    std::string().swap(tail_);
    // The view would otherwise point into the memory just given up.
    block_ = {};
}

// Answers a request the server cannot take, then closes the connection.
void Connection::reject(int status, std::string reason, std::string detail) {
    response_ = Response::text(status, std::move(reason), std::move(detail) + "\n");
    response_.headers.push_back({"Connection", "close"});
    framing_.keepAlive = false;
    headRequest_ = false;
    writeResponse();
}

// Reads and drops whatever comes, answering nothing, until the client or the server ends it.
void Connection::holdSilently() {
    disarm();
    readSome(readBuffer(), [self = shared_from_this()](const ErrorCode& error, std::size_t) {
        if (error) {
            return self->close();
        }
        self->holdSilently();
    });
}

void Connection::closeGracefully() {
    ErrorCode ignored;
    // Ending only the sending side shows the client the end of the answer while its own bytes can
    // still be read.
    tcpSocket().shutdown(tcp::socket::shutdown_send, ignored);
    disarm();
    timer_.expires_after(kLinger);
    timer_.async_wait([self = shared_from_this()](const ErrorCode& error) {
        if (!error) {
            self->close();
        }
    });
    drain();
}

void Connection::drain() {
    // Below TLS on purpose: what still comes is dropped unread.
    tcpSocket().async_read_some(readBuffer(),
                                [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                                    if (error) {
                                        return self->close();
                                    }
                                    self->drain();
                                });
}

void Connection::close() {
    headArrived();
    ErrorCode ignored;
    timer_.cancel();
    deadline_.cancel();
    tcpSocket().close(ignored);
}

} // namespace lumetra::lab
