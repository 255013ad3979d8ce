#include "app/PathHandover.h"

#include "lumetra/WholeTransfer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orbisend {

using lumetra::TransferWhole;

namespace {

constexpr char kAnswer[] = "OK";

bool Address(const std::filesystem::path& file, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const std::string name = file.string();
    // A name as long as sun_path is refused, so the zeroed buffer always keeps a closing zero
    // byte: with 108 bytes of room, 107 fit.
    if (name.empty() || name.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, name.data(), name.size());
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    return TransferWhole(size, [&](std::size_t done, std::size_t left) {
        return ::send(fd, data + done, left, MSG_NOSIGNAL);
    });
}

// The peer runs as this user: the folder is private already, this makes sure.
bool SameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

bool PathHandover::Send(const std::filesystem::path& folder, const std::vector<std::string>& paths,
                        int timeoutMs) {
    sockaddr_un address;
    if (folder.empty() || !Address(folder / kFileName, &address))
        return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid() ||
        ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !SameUser(fd.Get()))
        return false;
    std::string message;
    // "/a" and "/b" become six bytes, each path closed by its own zero. An empty list sends no
    // bytes and is still answered.
    for (const std::string& path : paths) {
        message += path;
        message += '\0';
    }
    // Read() takes the message as complete only at the end of the stream, so without this shutdown
    // no answer would come.
    if (!WriteAll(fd.Get(), message.data(), message.size()) || ::shutdown(fd.Get(), SHUT_WR) != 0)
        return false;
    std::string answer;
    pollfd wait{fd.Get(), POLLIN, 0};
    // A stream may deliver "O" and "K" separately, so this collects until both bytes are there.
    // The timeout applies to each wait.
    while (answer.size() < sizeof kAnswer - 1) {
        int ready = ::poll(&wait, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[8];
        ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        // Zero means the receiver hung up without an answer, as Read() does with a message over
        // kMaxBytes.
        if (n <= 0)
            return false;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer.compare(0, sizeof kAnswer - 1, kAnswer) == 0;
}

PathHandover::PathHandover(const std::filesystem::path& folder, QObject* parent) : QObject(parent) {
    sockaddr_un address;
    if (folder.empty() || !Address(folder / kFileName, &address))
        return;
    socketPath_ = folder / kFileName;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return;
    ::unlink(socketPath_.c_str());
    // Only this user may connect, whatever the folder allows.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::listen(fd.Get(), 8) != 0)
        return;
    // Set only after bind and listen succeeded: Listening() reports it, and the destructor removes
    // the socket file only when it is valid.
    listener_ = std::move(fd);
    accepting_ = std::make_unique<QSocketNotifier>(listener_.Get(), QSocketNotifier::Read);
    connect(accepting_.get(), &QSocketNotifier::activated, this, &PathHandover::Accept);
}

PathHandover::~PathHandover() {
    // The notifiers go before the descriptors they watch.
    accepting_.reset();
    peers_.clear();
    if (listener_.Valid())
        ::unlink(socketPath_.c_str());
}

void PathHandover::Accept() {
    for (;;) {
        // One activation may stand for several waiting connections. The listener does not block,
        // so the loop ends when accept4 has none left.
        UniqueFd fd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.Valid())
            return;
        if (!SameUser(fd.Get()))
            continue;
        // Taken before the move below empties fd. The lambda captures this number, not the Peer,
        // so Read() can look up whether the entry still exists.
        const int key = fd.Get();
        Peer& peer = peers_[key];
        peer.fd = std::move(fd);
        peer.notifier = std::make_unique<QSocketNotifier>(key, QSocketNotifier::Read);
        connect(peer.notifier.get(), &QSocketNotifier::activated, this, [this, key] { Read(key); });
    }
}

void PathHandover::Read(int key) {
    auto it = peers_.find(key);
    if (it == peers_.end())
        return;
    Peer& peer = it->second;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::recv(key, buffer, sizeof buffer, 0);
        if (n > 0) {
            peer.bytes.append(buffer, static_cast<std::size_t>(n));
            if (peer.bytes.size() > kMaxBytes) {
                peers_.erase(it);
                return;
            }
            continue;
        }
        // Nothing more for now: the bytes so far stay in the peer until the next activation.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n == 0)
            break; // the end of the message
        peers_.erase(it);
        return;
    }
    std::vector<std::string> paths = Split(peer.bytes);
    // The answer goes out and the peer is erased before the signal, so the sender does not wait
    // for the slots and they find no finished entry in peers_.
    WriteAll(key, kAnswer, sizeof kAnswer - 1);
    peers_.erase(it);
    emit PathsReceived(paths);
}

std::vector<std::string> PathHandover::Split(const std::string& bytes) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    // "a", zero, zero, "b", zero, "c" gives "a" and "b": the empty piece is skipped, and "c" is
    // dropped because no zero closes it.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        if (end > start)
            paths.push_back(bytes.substr(start, end - start));
    }
    return paths;
}

} // namespace orbisend
