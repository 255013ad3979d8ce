// The user's order history: one SQLite file under the user's data folder, shared by the
// desktop program and the headless client (each process opens its own connection; WAL lets
// one write while others read). Every change is one transaction. A file that cannot be read
// (damaged, or written by a newer version) is renamed aside and a new one started; notice()
// says so. No member throws.
#pragma once

#include "orbisend/ordering/OrderRecord.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::sqlite {
class SqliteDatabase;
}

namespace orbisend {

// A place in the list of orders, newest first: that of the last order of a page, after which
// the next page goes on.
struct OrderListPlace {
    std::int64_t placedMs = 0;
    std::int64_t id = 0;
};

class OrderHistory {
public:
    // $XDG_DATA_HOME/Lumetra/Client/1.0/OrderHistory.sqlite (~/.local/share when unset);
    // empty when neither that nor HOME is an absolute path.
    static std::filesystem::path DefaultFile();

    explicit OrderHistory(std::filesystem::path file);
    ~OrderHistory();
    OrderHistory(const OrderHistory&) = delete;
    OrderHistory& operator=(const OrderHistory&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    // One sentence for the user when the history could not be opened, or an unreadable file
    // was set aside; empty when all went well.
    const std::string& notice() const { return notice_; }
    // The last failure of a member, for a log line or a warning.
    std::string error() const;

    // Adds the order with its photos; its id on success, 0 on failure.
    std::int64_t add(const OrderRecord& order);
    // Whether a record like `like` can be written now: it is written and taken back in one
    // committed transaction, which leaves the history's orders as they were.
    bool canRecord(const OrderRecord& like);
    // The image server took the photo named `clientImageId` of order `orderId`.
    bool acknowledge(std::int64_t orderId, const std::string& clientImageId,
                     const std::string& serverImageName, std::int64_t whenMs);
    bool setState(std::int64_t orderId, OrderState state);

    // Readers: each a consistent view, with the orders' photos. A failure reads as no order,
    // but for ordersAfter, which says so (error() tells why).
    std::vector<OrderRecord> orders() const; // newest first
    // A page of the list: up to `count` orders, newest first, after `after` (from the
    // newest when none); an empty page ends the list.
    std::optional<std::vector<OrderRecord>> ordersAfter(std::optional<OrderListPlace> after,
                                                        std::size_t count) const;
    std::optional<OrderRecord> order(std::int64_t id) const;
    // The newest order with this service number.
    std::optional<OrderRecord> find(const std::string& number) const;
    // The unfinished orders placed from `computer`, and those kept before the history named
    // computers; newest first.
    std::vector<OrderRecord> unfinishedOf(const std::string& computer) const;

private:
    bool open();
    // Inside write(): the order and its photos; the order's id.
    std::int64_t insert(const OrderRecord& order);
    void setAside(const char* why);
    template <class Work> bool write(Work&& work);
    template <class Bind>
    std::optional<std::vector<OrderRecord>> pick(const char* where, Bind&& bind) const;
    template <class Bind>
    void readPhotos(const std::string& picked, Bind&& bind, std::vector<OrderRecord>& list) const;

    std::filesystem::path file_;
    std::string notice_;
    mutable std::string error_;
    mutable std::mutex mutex_;
    std::unique_ptr<lumetra::sqlite::SqliteDatabase> db_;
};

} // namespace orbisend
