// The lab's state in SQLite under its data folder: customers, sessions, orders with their
// items, and uploads. One connection behind one lock: every member is safe to call from any
// thread and each is atomic.
#pragma once

#include "StoreRecords.h"
#include "lumetra/sqlite/SqliteDatabase.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::sqlite {
class SqliteStatement;
}

namespace lumetra::lab::demo {

using sqlite::SqliteDatabase;
using sqlite::SqliteStatement;

class Store {
public:
    // Opens (creating when missing) the database; `uploadsFolder` is where upload files lie.
    Store(const std::string& databaseFile, std::string uploadsFolder);

    const std::string& databaseFile() const { return databaseFile_; }
    const std::string& uploadsFolder() const { return uploadsFolder_; }

    // Sessions, by the digest of their identifier.
    void createSession(const SessionRecord& session);
    std::optional<SessionRecord> session(const std::string& digest) const;
    void touchSession(const std::string& digest, std::int64_t expiresMs);
    void closeSession(const std::string& digest);
    std::size_t openSessions(std::int64_t nowMs) const;
    // A customer found, created or updated in a session may order in it.
    void signIn(const std::string& digest, std::int64_t customerId);
    bool signedIn(const std::string& digest, std::int64_t customerId) const;

    // Customers. createCustomer gives an empty user name one of its own ("lab" and the row
    // number) and fills in the id; nothing when the user name is taken.
    std::optional<std::int64_t> createCustomer(CustomerRecord* customer);
    std::optional<CustomerRecord> customer(const std::string& userName) const;
    std::optional<CustomerRecord> customer(std::int64_t id) const;
    void updateCustomer(std::int64_t id, const StoredCustomer& data);
    std::vector<StoredCustomer> customers() const;

    // Orders and their items.
    std::int64_t createOrder(const OrderRow& order);
    std::optional<OrderRow> order(std::int64_t id) const;
    std::vector<OrderRow> orders() const; // newest first
    // Appends after the items already there; false (and nothing added) when an image name
    // repeats one of the order's.
    bool addItems(std::int64_t orderId, const std::vector<StoredItem>& items);
    void setDelivery(std::int64_t orderId, int deliveryId);
    // A new payment method forgets the card verified for the old one.
    void setPayment(std::int64_t orderId, int paymentId);
    void setPromotion(std::int64_t orderId, const std::string& code);
    void setCard(std::int64_t orderId, const std::string& last4, const std::string& expiry,
                 const std::string& holder, bool verified);
    // Removes the items and their uploads; gives the upload files, for the caller to delete.
    std::vector<std::string> clearItems(std::int64_t orderId);
    void close(std::int64_t orderId, const std::string& state, std::uint64_t originalBytes,
               std::uint64_t uploadedBytes, std::uint64_t uploadMs, std::int64_t nowMs);

    // Uploads. The item of an open or closed order of this session (or of a customer signed
    // in to it) whose image has this client name; the newest order wins.
    std::optional<ImageTarget> imageTarget(const std::string& digest,
                                           const std::string& clientImageId) const;
    // Records the upload of an item's image; gives the file it replaces, if any.
    std::optional<std::string> recordUpload(const ImageTarget& target, const StoredUpload& upload,
                                            std::int64_t nowMs);
    std::optional<StoredUpload> upload(const std::string& imgId) const;

private:
    void createSchema();
    std::vector<StoredItem> itemsOf(std::int64_t orderId) const;
    OrderRow readOrder(const SqliteStatement& row) const;

    std::string databaseFile_;
    std::string uploadsFolder_;
    mutable std::mutex mutex_;
    SqliteDatabase db_;
};

} // namespace lumetra::lab::demo
