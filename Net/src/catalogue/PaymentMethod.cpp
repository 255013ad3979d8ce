/*
 * Presents a payment element as an object that reads its name, id and type from the element at
 * each call. Nothing is cached, and creation does not check that the children are there.
 */
#include "catalogue/PaymentMethod.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraPaymentMethod final : public Object<CLumetraPaymentMethod, ILumetraPaymentMethod> {
public:
    explicit CLumetraPaymentMethod(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "Payname", true, name);
    }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Payid", id); }
    HRESULT get_Type(LONG* type) override { return LongProperty(element_, "PaymentType", type); }

private:
    XmlNode element_;
};

} // namespace

HRESULT CreatePaymentMethod(const XmlNode& element, ILumetraPaymentMethod** method) {
    return CreateObject<CLumetraPaymentMethod>(method, element);
}

} // namespace lumetra::net
