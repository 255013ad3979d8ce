/*
 * Presents a delivery element as an object that keeps the element and reads a child at each
 * property call. A missing child is therefore noticed at that call, not at creation.
 */
#include "catalogue/DeliveryMethod.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraDeliveryMethod final : public Object<CLumetraDeliveryMethod, ILumetraDeliveryMethod> {
public:
    explicit CLumetraDeliveryMethod(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "Dname", true, name);
    }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Did", id); }
    // Dprice is a count of hundredths that must fit a LONG: 495 gives 4.95.
    HRESULT get_Price(Money* price) override { return MoneyProperty(element_, "Dprice", price); }
    HRESULT get_IsDefault(VARIANT_BOOL* isDefault) override {
        return YesProperty(element_, "Default", isDefault);
    }

private:
    XmlNode element_;
};

} // namespace

HRESULT CreateDeliveryMethod(const XmlNode& element, ILumetraDeliveryMethod** method) {
    return CreateObject<CLumetraDeliveryMethod>(method, element);
}

} // namespace lumetra::net
