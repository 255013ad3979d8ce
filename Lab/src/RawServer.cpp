#include "lumetra/lab/RawServer.h"

#include "Connection.h"
#include "ServerState.h"
#include "TempFolder.h"
#include "lumetra/lab/TestCertificates.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <thread>

namespace lumetra::lab {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class RawServer::Impl {
public:
    Impl(Handler handler, RawServerOptions options);
    ~Impl();

    std::uint16_t port() const { return port_; }
    const std::string& caFile() const { return caFile_; }
    ServerState& state() { return state_; }
    void drain(std::chrono::milliseconds limit);

private:
    void loadCertificate(const RawServerOptions& options);
    void listen(std::uint16_t port);
    void accept();
    void run();

    TempFolder certificateFolder_;
    std::string caFile_;
    ServerState state_;
    // Destroyed before state_: ending the I/O context ends every connection, which refer to it.
    asio::io_context io_;
    // Keeps io_.run() from returning while no operation is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    std::uint64_t connections_ = 0;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

RawServer::Impl::Impl(Handler handler, RawServerOptions options)
    : state_(std::move(handler), options), work_(io_.get_executor()), acceptor_(io_),
      acceptRetry_(io_) {
    // The certificate is loaded before a client can connect. The thread comes last, so setup needs
    // no locking, and an exception from an earlier step leaves no running thread behind.
    loadCertificate(options);
    listen(options.port);
    accept();
    thread_ = std::thread([this] { run(); });
}

RawServer::Impl::~Impl() {
    // Without the stop, join() would wait forever, as work_ and the pending accept keep run()
    // going.
    io_.stop();
    thread_.join();
    // Handlers still running post their answers to the stopped context, which drops them.
    state_.workers.joinAll();
}

void RawServer::Impl::drain(std::chrono::milliseconds limit) {
    std::promise<void> stopped;
    asio::post(io_, [this, &stopped] {
        state_.draining = true;
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        acceptRetry_.cancel();
        while (std::shared_ptr<Connection> waiting = state_.headWaiters.takeOldest()) {
            waiting->evict();
        }
        stopped.set_value();
    });
    stopped.get_future().wait();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (state_.openConnections.load() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RawServer::Impl::loadCertificate(const RawServerOptions& options) {
    // Only one of the two being empty is an error. With both empty a certificate is generated
    // below, and its CA file replaces options.caFile.
    if (options.certFile.empty() != options.keyFile.empty()) {
        throw std::invalid_argument("raw server: certFile and keyFile go together");
    }
    std::string certFile = options.certFile;
    std::string keyFile = options.keyFile;
    caFile_ = options.caFile;
    if (certFile.empty()) {
        certificateFolder_ = TempFolder("lumetra-rawserver");
        CertificateFiles files = TestCertificates::Generate(certificateFolder_.path());
        certFile = files.certFile;
        keyFile = files.keyFile;
        caFile_ = files.caFile;
    }
    state_.tls.use_certificate_chain_file(certFile);
    state_.tls.use_private_key_file(keyFile, asio::ssl::context::pem);
}

void RawServer::Impl::listen(std::uint16_t port) {
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    // Port 0 lets the system pick a free port, so the real number is read back after binding.
    port_ = acceptor_.local_endpoint().port();
}

void RawServer::Impl::accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            // Out of descriptors and the like: try again shortly rather than spin.
            acceptRetry_.expires_after(std::chrono::milliseconds(50));
            acceptRetry_.async_wait([this](const boost::system::error_code& waitError) {
                if (!waitError) {
                    accept();
                }
            });
            return;
        }
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto connection = std::make_shared<Connection>(std::move(socket), state_, ++connections_);
        if (state_.openConnections.load() < state_.maxConnections) {
            connection->start();
        } else if (std::shared_ptr<Connection> oldest = state_.headWaiters.takeOldest()) {
            // Its place goes to the newcomer; its descriptor is closed already.
            oldest->evict();
            connection->start();
        } else {
            connection->refuseBusy();
        }
        accept();
    });
}

void RawServer::Impl::run() {
    for (;;) {
        try {
            // An exception leaves run() without stopping the context, so calling it again carries
            // on with the remaining work.
            io_.run();
            return;
        } catch (const std::exception& e) {
            // One connection's fault must not stop the others.
            std::fprintf(stderr, "raw server: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "raw server: unknown exception\n");
        }
    }
}

RawServer::RawServer(Handler handler, RawServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(options))) {
}

RawServer::~RawServer() = default;

std::uint16_t RawServer::port() const {
    return impl_->port();
}

std::string RawServer::hostPort() const {
    return "127.0.0.1:" + std::to_string(port());
}

std::string RawServer::httpUrl(std::string_view path) const {
    return "http://" + hostPort() + std::string(path);
}

// Shares the port with httpUrl(), as a connection detects TLS from its first byte. The path is
// appended as it is, so it should begin with a slash.
std::string RawServer::httpsUrl(std::string_view path) const {
    return "https://" + hostPort() + std::string(path);
}

const std::string& RawServer::caFile() const {
    return impl_->caFile();
}

// Includes requests that ended before their body was in; a head that failed to parse leaves no
// entry.
std::vector<RecordedRequest> RawServer::requests() const {
    return impl_->state().log.copy();
}

std::size_t RawServer::requestCount() const {
    return impl_->state().log.count();
}

bool RawServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->state().log.waitFor(count, timeout);
}

void RawServer::clearRequests() {
    impl_->state().log.clear();
}

void RawServer::drain(std::chrono::milliseconds limit) {
    impl_->drain(limit);
}

// A connection fetches the handler once a request's body is in, so a change also reaches
// connections that are already open.
void RawServer::setHandler(Handler handler) {
    impl_->state().setHandler(std::move(handler));
}

void RawServer::setHeadersHook(HeadersHook hook) {
    impl_->state().setHeadersHook(std::move(hook));
}

} // namespace lumetra::lab
