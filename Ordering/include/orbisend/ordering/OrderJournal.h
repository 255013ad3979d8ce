// What a checkout writes into the order history about its order: the order once the service
// has started it (read from the order object and its items), each image the image server
// took, and how the order ended. Plain C++ shared by the checkout wizard and the headless
// client. A history that cannot be written costs a warning, never the order.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderHistory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace orbisend {

// The history's time now: milliseconds since 1970.
std::int64_t HistoryNowMs();

class OrderJournal {
public:
    // `warn` hears, once, that the history could not be opened or written.
    explicit OrderJournal(std::function<void(const std::string&)> warn,
                          std::filesystem::path file = OrderHistory::DefaultFile());

    OrderHistory& history() { return history_; }

    // Empty when the history can record `order` (its photos as they are now), which is
    // not yet started; else why not, without a full stop. The order may not be started then:
    // one the history does not hold cannot be resumed or cancelled after a failure.
    std::string recordProblem(lumetra::net::ILumetraOrder* order);

    // The order the service has just started: its number, items and price, and its
    // connection's service. `root` names the root server the connection was opened with;
    // `customerUser` the customer account the user signs in to (empty for a guest, whose
    // account only the session that made it can use).
    // `originals` names the user's file behind each working copy an item reads;
    // `customerSecret` is the sealed password of an account the checkout created (see
    // OrderRecord::customerSecret).
    void begin(lumetra::net::ILumetraOrder* order, const std::string& root,
               const std::string& customerUser,
               const std::map<std::string, std::string>& originals = {},
               const std::string& customerSecret = {});
    // Goes on writing about an order already in the history.
    void attach(std::int64_t id);
    std::int64_t id() const;
    // The image server took this item's image. Safe from the upload's threads.
    void acknowledge(lumetra::net::ILumetraItem* item);
    void finish(OrderState state);

private:
    void check(bool ok);

    OrderHistory history_;
    std::function<void(const std::string&)> warn_;
    mutable std::mutex mutex_;
    std::int64_t id_ = 0;
    bool warned_ = false;
};

// The record of a started order as the order object tells it.
lumetra::HRESULT ReadOrderRecord(lumetra::net::ILumetraOrder* order, const std::string& root,
                                 const std::string& customerUser, OrderRecord* record);

} // namespace orbisend
