// A new order made ready on the service's objects: its items from the planned photos, its
// delivery, how it is paid and, by card, the card. Each step throws OrderFailure naming what
// the service or the object model would not take.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/PhotoPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace orbisend {

// The order interface's VerifyCC statuses for a card the service turned down.
inline constexpr long kVerifyDeclined = 40;
inline constexpr long kVerifyExpired = 50;

struct CardInput {
    std::string number;
    int expMonth = 0;
    int expYear = 0; // four digits
    std::string name;
};

enum class Payment { Invoice, Card };

void AddOrderItems(lumetra::net::ILumetraOrder* order, const std::vector<PhotoPlan>& plans);
// The delivery method `id`, else the service's default.
void ChooseDelivery(lumetra::net::ILumetraConnection* connection,
                    lumetra::net::ILumetraOrder* order, std::optional<lumetra::LONG> id);
// The service's first payment method of that kind.
void ChoosePayment(lumetra::net::ILumetraConnection* connection, lumetra::net::ILumetraOrder* order,
                   Payment payment);
void SetCard(lumetra::net::ILumetraOrder* order, const CardInput& card);
// Empty when the service verified the card; else why it refused it.
std::string VerifyCard(lumetra::net::ILumetraConnection* connection,
                       lumetra::net::ILumetraOrder* order);

} // namespace orbisend
