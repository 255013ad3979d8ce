#include "PasswordChecks.h"

#include "LabContext.h"

#include <algorithm>

namespace lumetra::lab::demo {

// A place in the pool, held while one hash runs.
class PasswordChecks::Slot {
public:
    explicit Slot(PasswordChecks& pool) : pool_(pool) {
        std::unique_lock lock(pool_.mutex_);
        // The predicate is tested under the lock, so a place seen free is taken before another
        // thread can look. A throw leaves the count as it was, since the destructor does not run
        // when the constructor threw.
        if (!pool_.freed_.wait_for(lock, pool_.limits_.wait,
                                   [&] { return pool_.running_ < pool_.limits_.concurrent; })) {
            throw ServiceBusy("too many password checks waiting");
        }
        ++pool_.running_;
    }
    ~Slot() {
        {
            std::lock_guard lock(pool_.mutex_);
            --pool_.running_;
        }
        pool_.freed_.notify_one();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    PasswordChecks& pool_;
};

PasswordChecks::PasswordChecks(bool fastHashing, Limits limits)
    : hasher_(fastHashing), limits_(std::move(limits)), accounts_(limits_.perAccount),
      addresses_(limits_.perAddress) {
}

std::chrono::milliseconds PasswordChecks::lockedFor(std::string_view account,
                                                    std::string_view address,
                                                    std::int64_t nowMs) const {
    return std::max(accounts_.lockedFor(account, nowMs), addresses_.lockedFor(address, nowMs));
}

PasswordChecks::Outcome PasswordChecks::verify(std::string_view account, std::string_view address,
                                               const std::optional<std::string>& hash,
                                               std::string_view password) {
    if (auto locked = lockedFor(account, address, NowMs()); locked.count() > 0) {
        return {false, locked};
    }
    bool accepted = false;
    if (hash) {
        Slot slot(*this);
        // Attempts that waited for their turn meet the lock-outs their forerunners started.
        if (auto locked = lockedFor(account, address, NowMs()); locked.count() > 0) {
            return {false, locked};
        }
        accepted = PasswordHasher::Verify(*hash, password);
    }
    if (accepted) {
        accounts_.succeeded(account);
        return {true, std::chrono::milliseconds::zero()};
    }
    // The clock is read again because the wait and the hash run may have taken seconds. An attempt
    // on an account that does not exist gets here too and counts as a failure.
    std::int64_t nowMs = NowMs();
    return {false, std::max(accounts_.failed(account, nowMs), addresses_.failed(address, nowMs))};
}

std::string PasswordChecks::hash(std::string_view password) {
    Slot slot(*this);
    return hasher_.hash(password);
}

std::chrono::milliseconds PasswordChecks::accountLockedFor(std::string_view account) const {
    return accounts_.lockedFor(account, NowMs());
}

std::size_t PasswordChecks::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace lumetra::lab::demo
