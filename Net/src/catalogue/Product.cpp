/*
 * Answers for one product from its element and computes its price for a quantity. Plain properties
 * are read at each call, while the id is kept after the first successful read. Prices follow two
 * paths into UnitPriceForQuantity: the indicative price uses the quantity it is given, and the
 * prices in an order use the total the order reports for this product's id. The product group and
 * the quantity levels are built or looked up on request, the group through the connection.
 */
#include "catalogue/Product.h"

#include "catalogue/CatalogueProperty.h"
#include "catalogue/PriceQuantityBreaksCollection.h"
#include "catalogue/ProductInternal.h"
#include "order/OrderInternal.h"

#include <cstdlib>

namespace lumetra::net {

namespace {

class CLumetraProduct final
    : public Object<CLumetraProduct, ILumetraProduct, ILumetraProductInternal> {
public:
    CLumetraProduct(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "Pname", true, name);
    }

    HRESULT get_ID(LONG* id) override {
        if (!id)
            return E_INVALIDARG;
        // Only a successful read is remembered; after a failure the next call reads the element
        // again. The separate flag is needed because 0 could also be a real id.
        if (!idRead_) {
            HRESULT hr = LongProperty(element_, "Pid", &id_);
            if (Failed(hr)) {
                *id = 0;
                return hr;
            }
            idRead_ = true;
        }
        *id = id_;
        return S_OK;
    }

    HRESULT get_UnitPrice(Money* price) override {
        if (!price)
            return E_INVALIDARG;
        *price = Money{};
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] { return ReadHundredths(element_, "Price", price); });
    }

    HRESULT get_PriceQuantityBreaks(ILumetraPriceQuantityBreaksCollection** breaks) override {
        if (!breaks)
            return E_INVALIDARG;
        *breaks = nullptr;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            std::optional<XmlNode> container = element_.selectSingleNode("QuantityDiscount");
            // A missing container is reported as an error, but a container without levels is not:
            // the collection is then created over an empty list.
            if (!container) {
                ReportMissingNode("QuantityDiscount");
                return E_UNEXPECTED;
            }
            // Both the level list and its container are passed on, because the collection falls
            // back to the container's Price when no level applies.
            HRESULT hr = CreateObject<CLumetraPriceQuantityBreaksCollection>(
                breaks, CatalogueSource{element_.selectNodes("QuantityDiscount/Level"), *container,
                                        connection_});
            // Only the error text is added here; the code itself is returned unchanged below.
            if (hr == E_OUTOFMEMORY)
                SetErrorInfoFromResource(MSG_OUT_OF_MEMORY);
            return hr;
        });
    }

    HRESULT get_MinXRes(LONG* v) override { return LongProperty(element_, "MinXRes", v); }
    HRESULT get_MinYRes(LONG* v) override { return LongProperty(element_, "MinYRes", v); }
    // The service names the two sides crosswise.
    HRESULT get_Width(LONG* v) override { return LongProperty(element_, "Height", v); }
    HRESULT get_Height(LONG* v) override { return LongProperty(element_, "Width", v); }
    HRESULT get_WidthHiRes(LONG* v) override { return LongProperty(element_, "HeightHiRes", v); }
    HRESULT get_HeightHiRes(LONG* v) override { return LongProperty(element_, "WidthHiRes", v); }
    HRESULT get_OptimalDPI(LONG* v) override { return LongProperty(element_, "OptimalDpi", v); }

    HRESULT get_HasVariableWidth(VARIANT_BOOL* value) override {
        if (!value)
            return E_INVALIDARG;
        *value = VARIANT_FALSE;
        LONG n = 0;
        // The element holds a number, and any value other than 0 counts as true.
        HRESULT hr = LongProperty(element_, "VariableLength", &n);
        if (Succeeded(hr))
            *value = ToVariantBool(n != 0);
        return hr;
    }

    HRESULT get_MinAspectRatio(double* v) override { return DoubleProperty("MinAspectRatio", v); }
    HRESULT get_MaxAspectRatio(double* v) override { return DoubleProperty("MaxAspectRatio", v); }
    HRESULT get_SortOrder(LONG* v) override { return LongProperty(element_, "Ranking", v); }

    // Looked up in the connection's product groups each time it is asked for.
    HRESULT get_ProductGroup(ILumetraProductGroup** group) override {
        if (!group)
            return E_INVALIDARG;
        *group = nullptr;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            LONG id = 0;
            // The product stores just the id of its group, and the group just the id of its
            // default product, so neither object holds a pointer to the other.
            HRESULT hr = ReadNodeLong(element_, "GroupId", true, &id);
            if (Failed(hr))
                return hr;
            ComPtr<ILumetraConnection> connection;
            if (Failed(Lock(connection_).As(&connection)))
                return E_UNEXPECTED;
            ComPtr<ILumetraProductGroupsCollection> groups;
            hr = connection->get_ProductGroups(groups.GetAddressOf());
            if (Failed(hr))
                return hr;
            // Success without a collection is turned into an error before the pointer is used.
            if (!groups)
                return E_UNEXPECTED;
            hr = groups->Find(id, group);
            if (Failed(hr))
                return hr;
            // Keeps the promise that S_OK comes with a group.
            return *group ? S_OK : E_UNEXPECTED;
        });
    }

    HRESULT get_IsDefault(VARIANT_BOOL* value) override {
        return YesProperty(element_, "Default", value);
    }

    HRESULT get_IndicativeQuantityPrice(LONG quantity, Money* price) override {
        if (!price)
            return E_INVALIDARG;
        *price = Money{};
        if (element_.isNull())
            return E_UNEXPECTED;
        // No order is involved, so quantities of the same product in other items have no influence
        // on this price.
        return Guarded([&] { return UnitPriceForQuantity(element_, quantity, price); });
    }

    // ILumetraProductInternal
    HRESULT get_QuantityPrice(LONG itemQuantity, ILumetraOrder* order, Money* price) override {
        if (!price)
            return E_INVALIDARG;
        *price = Money{};
        if (!order)
            return E_INVALIDARG;
        return Guarded([&] {
            Money unit;
            // The unit price follows from the product's total in the order, but is multiplied by
            // this item's quantity alone. With a level of 0.80 from 10 prints on, items of 6 and 4
            // total 10, and the item of 6 costs 4.80.
            HRESULT hr = UnitPriceInOrder(order, &unit);
            if (Failed(hr))
                return hr;
            return MoneyMul(unit, itemQuantity, price);
        });
    }

    HRESULT get_UnitPriceInOrder(ILumetraOrder* order, Money* price) override {
        if (!price)
            return E_INVALIDARG;
        *price = Money{};
        if (!order)
            return E_INVALIDARG;
        return Guarded([&] { return UnitPriceInOrder(order, price); });
    }

private:
    // Both callers have checked the pointers and reset the price, and run this inside Guarded.
    HRESULT UnitPriceInOrder(ILumetraOrder* order, Money* price) {
        if (element_.isNull())
            return E_UNEXPECTED;
        ComPtr<ILumetraOrderInternal> internal;
        // An order object that does not offer the internal interface cannot report its quantities,
        // so it is refused as a wrong argument.
        if (Failed(ComPtr<ILumetraOrder>(order).As(&internal)))
            return E_INVALIDARG;
        LONG id = 0;
        HRESULT hr = get_ID(&id);
        if (Failed(hr))
            return hr;
        LONG total = 0;
        // The order is asked by product id, so an unreadable id stops the calculation before this
        // point.
        hr = internal->GetProductQuantity(id, &total);
        if (Failed(hr))
            return hr;
        return UnitPriceForQuantity(element_, total, price);
    }

    // Follows the same order of checks as the shared property readers, for the two aspect ratios.
    HRESULT DoubleProperty(const char* path, double* value) {
        if (!value)
            return E_INVALIDARG;
        *value = 0;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] { return ReadNodeDouble(element_, path, true, value); });
    }

    XmlNode element_;
    ConnectionRef connection_;
    LONG id_ = 0;
    bool idRead_ = false;
};

} // namespace

HRESULT CreateProduct(const XmlNode& element, ConnectionRef connection, ILumetraProduct** product) {
    return CreateObject<CLumetraProduct>(product, element, std::move(connection));
}

// Expects a valid price pointer and runs no Guarded of its own. The result is a unit price, not
// yet multiplied by the quantity.
HRESULT UnitPriceForQuantity(const XmlNode& product, LONG quantity, Money* price) {
    *price = Money{};
    // Returns before anything is read, so a quantity of 0 gives a zero price even when the product
    // has no Price.
    if (quantity == 0)
        return S_OK;
    // The absolute value in 64 bits: the most negative quantity has no 32-bit one.
    std::int64_t wanted = std::llabs(static_cast<std::int64_t>(quantity));
    Money unit;
    // The product's own price applies when no level is reached. It is read first and must be
    // readable even if a level replaces it later.
    HRESULT hr = ReadHundredths(product, "Price", &unit);
    if (Failed(hr))
        return hr;
    XmlNodeList levels = product.selectNodes("QuantityDiscount/Level");
    // Walks from the last level down, which relies on ascending MinQty. With a Price of 100 and
    // levels of 90 from 10 and 80 from 50, a quantity of 12 passes over 50 and takes 90, or 0.90;
    // a quantity of 5 keeps 1.00. A quantity of -12 is priced like 12.
    for (long i = levels.length() - 1; i >= 0; --i) {
        XmlNode level = *levels.item(i);
        LONG minimum = 0;
        hr = ReadNodeLong(level, "MinQty", true, &minimum);
        // An unreadable minimum fails the whole calculation, but levels below the matching one are
        // not looked at.
        if (Failed(hr))
            return hr;
        if (wanted < minimum)
            continue;
        // The level's price goes into the local first, so if this read fails the caller's price
        // stays zero.
        hr = ReadHundredths(level, "Price", &unit);
        if (Failed(hr))
            return hr;
        break;
    }
    *price = unit;
    return S_OK;
}

} // namespace lumetra::net
