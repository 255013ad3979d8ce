// The connections that wait for a request's head or are still receiving it, oldest first. At
// the connection limit the oldest of them is closed to make room: a flood of half-sent heads
// then costs its sender its own oldest connections, not every newcomer its place.
// Used on the server's I/O thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace lumetra::lab {

class Connection;

class HeadWaiters {
public:
    // A ticket for leave(); never 0.
    std::uint64_t enter(std::weak_ptr<Connection> connection) {
        waiting_.emplace(++last_, std::move(connection));
        return last_;
    }
    void leave(std::uint64_t ticket) {
        if (ticket != 0) {
            waiting_.erase(ticket);
        }
    }
    // The one that has waited longest and is still there, taken out; none when none waits.
    std::shared_ptr<Connection> takeOldest() {
        while (!waiting_.empty()) {
            std::shared_ptr<Connection> oldest = waiting_.begin()->second.lock();
            waiting_.erase(waiting_.begin());
            if (oldest) {
                return oldest;
            }
        }
        return {};
    }

private:
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, std::weak_ptr<Connection>> waiting_;
};

} // namespace lumetra::lab
