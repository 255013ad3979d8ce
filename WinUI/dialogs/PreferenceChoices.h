// The lists the preferences offer from the service: its products in their
// sort order and its payment methods, and which entry a stored id selects.
// Plain values, so the pages need no connection and tests fill them by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::net {
class ILumetraConnection;
}

namespace orbisend {

struct ProductChoice {
    std::int32_t id = 0;
    std::string name;
    std::int32_t sortOrder = 0;
    bool isDefault = false;
    bool variableWidth = false;
};

struct PaymentChoice {
    std::int32_t id = 0;
    std::string name;
};

struct PreferenceChoices {
    std::vector<ProductChoice> products; // ordered by sortOrder
    std::vector<PaymentChoice> paymentMethods;

    // Empty lists without a connection or when the service sends none.
    static PreferenceChoices FromConnection(lumetra::net::ILumetraConnection* connection);

    // Before the first entry with a greater sort order: equal values keep
    // the order they came in.
    static void InsertBySortOrder(std::vector<ProductChoice>& list, ProductChoice product);
    // The product with `storedId`, else the first default one, else the
    // first; -1 for an empty list.
    static int ProductIndex(const std::vector<ProductChoice>& list, std::int32_t storedId);
    // The method with `storedId`, else the first; -1 for an empty list.
    static int PaymentIndex(const std::vector<PaymentChoice>& list, std::int32_t storedId);
};

} // namespace orbisend
