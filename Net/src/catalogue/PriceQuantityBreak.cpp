/*
 * Presents one quantity level as an object: the smallest quantity it applies to and its unit
 * price.
 */
#include "catalogue/PriceQuantityBreak.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraPriceQuantityBreak final
    : public Object<CLumetraPriceQuantityBreak, ILumetraPriceQuantityBreak> {
public:
    explicit CLumetraPriceQuantityBreak(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Break(LONG* minimum) override { return LongProperty(element_, "MinQty", minimum); }
    // Goes through the 64-bit reader, not MoneyProperty, so a price beyond the LONG range can
    // still be read. That reader checks nothing itself, hence the tests here.
    HRESULT get_Price(Money* price) override {
        if (!price)
            return E_INVALIDARG;
        *price = Money{};
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] { return ReadHundredths(element_, "Price", price); });
    }

private:
    XmlNode element_;
};

} // namespace

HRESULT CreatePriceQuantityBreak(const XmlNode& element, ILumetraPriceQuantityBreak** item) {
    return CreateObject<CLumetraPriceQuantityBreak>(item, element);
}

} // namespace lumetra::net
