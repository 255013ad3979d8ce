// The memory that form bodies being received take together. Their text parts stay in memory
// until the request is answered; a body that would take the total beyond the budget is refused
// as busy rather than let the lab grow. What large bodies held is handed back to the system
// once enough of it was freed: the allocator would otherwise keep it for good.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace lumetra::lab::demo {

class BodyMemory : public std::enable_shared_from_this<BodyMemory> {
public:
    // Bytes one request took from the budget; they go back when it goes. One without a budget
    // takes whatever it asks for.
    class Hold {
    public:
        Hold() = default;
        explicit Hold(std::shared_ptr<BodyMemory> budget) : budget_(std::move(budget)) {}
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // False, taking nothing, when the budget has no room for `bytes` more.
        bool take(std::size_t bytes);
        std::size_t bytes() const { return bytes_; }
        void release();

    private:
        std::shared_ptr<BodyMemory> budget_;
        std::size_t bytes_ = 0;
    };

    // `limit`: the bytes all holds may take together. Freed memory goes back to the system
    // each time `returnAfter` bytes were given back.
    BodyMemory(std::size_t limit, std::size_t returnAfter)
        : limit_(limit), returnAfter_(returnAfter) {}

    Hold hold() { return Hold(shared_from_this()); }
    std::size_t inUse() const { return inUse_.load(); }
    // Hands freed memory back to the system when enough was given back since the last time.
    // Takes a few milliseconds then: call it where a client does not wait on it.
    void returnFreed();

private:
    bool take(std::size_t bytes);
    void give(std::size_t bytes);

    const std::size_t limit_;
    const std::size_t returnAfter_;
    std::atomic<std::size_t> inUse_{0};
    std::atomic<std::size_t> given_{0}; // given back since memory last went to the system
    std::mutex returning_;
};

} // namespace lumetra::lab::demo
