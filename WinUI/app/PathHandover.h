// Hands the files of a second launch to the program already running: a
// local socket beside the start lock, private to the user. The running
// program adds the files to its first window and brings it to the front;
// the new process ends instead of waiting for the lock.
//
// On the wire: every path's bytes followed by a zero byte, then the end of
// the sender's stream; the receiver answers "OK" once it has taken them.
#pragma once

#include "lumetra/UniqueFd.h"

#include <QObject>
#include <QSocketNotifier>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orbisend {

using lumetra::UniqueFd;

class PathHandover : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "Lumetra.WinUI.100.socket";
    // More than any list of file names a file manager passes.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

    // Sends `paths` to the program listening in `folder`; true once it has
    // taken them. False at once when nobody listens, after `timeoutMs`
    // when the listener does not answer.
    static bool Send(const std::filesystem::path& folder, const std::vector<std::string>& paths,
                     int timeoutMs = 5000);

    // Listens in `folder` (the holder of the start lock only: an old socket
    // of a program that ended is replaced).
    explicit PathHandover(const std::filesystem::path& folder, QObject* parent = nullptr);
    ~PathHandover() override;
    bool Listening() const { return listener_.Valid(); }

    // The zero-separated paths of one message.
    static std::vector<std::string> Split(const std::string& bytes);

signals:
    void PathsReceived(const std::vector<std::string>& paths);

private:
    struct Peer {
        UniqueFd fd;
        std::unique_ptr<QSocketNotifier> notifier;
        std::string bytes;
    };

    void Accept();
    void Read(int fd);

    std::filesystem::path socketPath_;
    UniqueFd listener_;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::map<int, Peer> peers_;
};

} // namespace orbisend
