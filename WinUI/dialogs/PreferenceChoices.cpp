/*
 * Copies a connection's products and payment methods into plain lists and finds the entry that a
 * stored id selects. FromConnection reads both collections independently, so a failure in one
 * leaves the other list intact; products pass through InsertBySortOrder, while payment methods
 * keep the order of the collection. ProductIndex and PaymentIndex then work on the finished lists
 * alone.
 */
#include "dialogs/PreferenceChoices.h"

#include <algorithm>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

PreferenceChoices PreferenceChoices::FromConnection(ILumetraConnection* connection) {
    PreferenceChoices choices;
    if (!connection)
        return choices;
    ComPtr<ILumetraProductsCollection> products;
    LONG count = 0;
    if (Succeeded(connection->get_Products(products.GetAddressOf())) && products &&
        Succeeded(products->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<ILumetraProduct> product;
            if (Failed(products->get_Item(i, product.GetAddressOf())) || !product)
                continue;
            ProductChoice choice;
            LONG value = 0;
            VARIANT_BOOL flag = VARIANT_FALSE;
            product->get_Name(&choice.name);
            // Each property is taken over only if its getter succeeds; otherwise the default from
            // ProductChoice stays, such as id 0.
            if (Succeeded(product->get_ID(&value)))
                choice.id = value;
            if (Succeeded(product->get_SortOrder(&value)))
                choice.sortOrder = value;
            if (Succeeded(product->get_IsDefault(&flag)))
                choice.isDefault = flag != VARIANT_FALSE;
            // Cleared so that the answer for the default flag cannot carry over into the width
            // flag.
            flag = VARIANT_FALSE;
            if (Succeeded(product->get_HasVariableWidth(&flag)))
                choice.variableWidth = flag != VARIANT_FALSE;
            InsertBySortOrder(choices.products, std::move(choice));
        }
    }
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    count = 0;
    if (Succeeded(connection->get_PaymentMethods(methods.GetAddressOf())) && methods &&
        Succeeded(methods->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<ILumetraPaymentMethod> method;
            if (Failed(methods->get_Item(i, method.GetAddressOf())) || !method)
                continue;
            PaymentChoice choice;
            LONG id = 0;
            method->get_Name(&choice.name);
            if (Succeeded(method->get_ID(&id)))
                choice.id = id;
            choices.paymentMethods.push_back(std::move(choice));
        }
    }
    return choices;
}

// With orders 1, 3, 3 in the list, a product of order 2 goes in at index 1 and another of order 3
// at the end. This relies on the list being sorted already.
void PreferenceChoices::InsertBySortOrder(std::vector<ProductChoice>& list, ProductChoice product) {
    auto at = std::find_if(list.begin(), list.end(), [&](const ProductChoice& entry) {
        return entry.sortOrder > product.sortOrder;
    });
    list.insert(at, std::move(product));
}

int PreferenceChoices::ProductIndex(const std::vector<ProductChoice>& list, std::int32_t storedId) {
    if (list.empty())
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == storedId)
            return int(i);
    // A second pass, so that a default product early in the list cannot win over a later one with
    // the stored id.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isDefault)
            return int(i);
    return 0;
}

int PreferenceChoices::PaymentIndex(const std::vector<PaymentChoice>& list, std::int32_t storedId) {
    if (list.empty())
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == storedId)
            return int(i);
    return 0;
}

} // namespace orbisend
