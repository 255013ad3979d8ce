// Password hashing and checking through a small pool: each Argon2id run takes tens of
// megabytes, so only a few run at once and the rest wait their turn, for a while. Repeated
// failures lock the account name and the client's address out for a while (LoginThrottle);
// a locked-out attempt is refused without running a check, even with the right password.
#pragma once

#include "LoginThrottle.h"
#include "PasswordHasher.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

// No place in the pool came free in time: the lab is too busy to answer now.
class ServiceBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PasswordChecks {
public:
    struct Limits {
        std::size_t concurrent = 2;
        std::chrono::milliseconds wait = std::chrono::seconds(30);
        LoginThrottle::Limits perAccount;
        LoginThrottle::Limits perAddress;
    };

    struct Outcome {
        bool accepted = false;
        // How long to hold the answer back: the lock-out this attempt met or started.
        std::chrono::milliseconds delay{0};
    };

    PasswordChecks(bool fastHashing, Limits limits);

    // Checks `password` against `hash` (nothing: the account does not exist) for an attempt
    // on `account` from `address`. Throws ServiceBusy.
    Outcome verify(std::string_view account, std::string_view address,
                   const std::optional<std::string>& hash, std::string_view password);
    // A new hash for `password`. Throws ServiceBusy, or std::runtime_error from the hasher.
    std::string hash(std::string_view password);
    // How long `account` stays locked out from now, whatever the address.
    std::chrono::milliseconds accountLockedFor(std::string_view account) const;
    // Checks running now, for tests.
    std::size_t running() const;

private:
    class Slot;

    std::chrono::milliseconds lockedFor(std::string_view account, std::string_view address,
                                        std::int64_t nowMs) const;

    const PasswordHasher hasher_;
    const Limits limits_;
    LoginThrottle accounts_;
    LoginThrottle addresses_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
};

} // namespace lumetra::lab::demo
