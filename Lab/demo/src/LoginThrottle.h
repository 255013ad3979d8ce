// Failed logins by key (an account name, a client address): after a few free failures each
// further one locks the key out for a time that doubles, up to a limit. Keys without a failure
// for a while are forgotten, and the table never grows past a bound. Safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumetra::lab::demo {

class LoginThrottle {
public:
    struct Limits {
        int freeFailures = 5;
        std::chrono::milliseconds firstDelay = std::chrono::seconds(1);
        std::chrono::milliseconds maxDelay = std::chrono::seconds(60);
        std::chrono::milliseconds forgetAfter = std::chrono::minutes(15);
    };

    static constexpr std::size_t kMaxKeys = 10000;

    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    // How long `key` stays locked out from `nowMs`; zero when it may try.
    std::chrono::milliseconds lockedFor(std::string_view key, std::int64_t nowMs) const;
    // Counts a failure; gives the lock-out it starts (zero while failures are free).
    std::chrono::milliseconds failed(std::string_view key, std::int64_t nowMs);
    void succeeded(std::string_view key);

private:
    struct Failures {
        int count = 0;
        std::int64_t lastMs = 0;
        std::int64_t lockedUntilMs = 0;
    };

    void makeRoom(std::int64_t nowMs);

    const Limits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Failures> keys_;
};

} // namespace lumetra::lab::demo
