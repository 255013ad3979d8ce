/*
 * Wraps group, payment and delivery elements in objects and looks them up in their collections. An
 * object keeps its element and reads a child at each property call, so a missing child is noticed
 * there and not at creation. The Find methods turn an id into an XPath query and leave the search
 * to findByPath. A product group also keeps a connection reference, because its element names the
 * default product only by id.
 */
#include "catalogue/Methods.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraProductGroup final : public Object<CLumetraProductGroup, ILumetraProductGroup> {
public:
    CLumetraProductGroup(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override { return TextProperty(element_, "Name", true, name); }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "GroupId", id); }
    HRESULT get_Description(std::string* text) override {
        return TextProperty(element_, "Description", true, text);
    }

    // The group's default product is looked up in the connection's product
    // catalogue each time it is asked for.
    HRESULT get_DefaultProduct(ILumetraProduct** product) override {
        if (!product) return E_INVALIDARG;
        *product = nullptr;
        if (element_.isNull()) return E_UNEXPECTED;
        return Guarded([&] {
            LONG id = 0;
            // The id is read before the connection is used, so an unreadable id returns the
            // reader's own error.
            HRESULT hr = ReadNodeLong(element_, "DefaultProductId", true, &id);
            if (Failed(hr)) return hr;
            ComPtr<ILumetraConnection> connection;
            // The lock gives the internal interface; get_Products is called on the public one, so
            // that is queried for here.
            if (Failed(Lock(connection_).As(&connection)))
                return E_UNEXPECTED;
            ComPtr<ILumetraProductsCollection> products;
            hr = connection->get_Products(products.GetAddressOf());
            if (Failed(hr)) return hr;
            // A success code without a collection counts as a failure, since Find would otherwise
            // be called through a null pointer.
            if (!products) return E_UNEXPECTED;
            hr = products->Find(id, product);
            if (Failed(hr)) return hr;
            // S_OK is returned only together with a product, so a caller that sees success can use
            // the pointer.
            return *product ? S_OK : E_UNEXPECTED;
        });
    }

private:
    XmlNode element_;
    ConnectionRef connection_;
};

class CLumetraPaymentMethod final : public Object<CLumetraPaymentMethod, ILumetraPaymentMethod> {
public:
    explicit CLumetraPaymentMethod(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Name(std::string* name) override { return TextProperty(element_, "Payname", true, name); }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Payid", id); }
    // The number is passed on as it stands in the element, with no check against known types.
    HRESULT get_Type(LONG* type) override { return LongProperty(element_, "PaymentType", type); }

private:
    XmlNode element_;
};

class CLumetraDeliveryMethod final : public Object<CLumetraDeliveryMethod, ILumetraDeliveryMethod> {
public:
    explicit CLumetraDeliveryMethod(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Name(std::string* name) override { return TextProperty(element_, "Dname", true, name); }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Did", id); }
    HRESULT get_Price(Money* price) override { return MoneyProperty(element_, "Dprice", price); }
    HRESULT get_IsDefault(VARIANT_BOOL* isDefault) override {
        return YesProperty(element_, "Default", isDefault);
    }

private:
    XmlNode element_;
};

} // namespace

// The connection is moved into the group, which uses it for its default product.
HRESULT CreateProductGroup(const XmlNode& element, ConnectionRef connection,
                           ILumetraProductGroup** group) {
    return CreateObject<CLumetraProductGroup>(group, element, std::move(connection));
}

HRESULT CreatePaymentMethod(const XmlNode& element, ILumetraPaymentMethod** method) {
    return CreateObject<CLumetraPaymentMethod>(method, element);
}

HRESULT CreateDeliveryMethod(const XmlNode& element, ILumetraDeliveryMethod** method) {
    return CreateObject<CLumetraDeliveryMethod>(method, element);
}

HRESULT CLumetraProductGroupsCollection::Find(LONG id, ILumetraProductGroup** item) {
    if (!item) return E_INVALIDARG;
    return Guarded([&] {
        // The quotes around the id make XPath compare text and not numbers, so 07 and 7 are
        // different ids.
        return findByPath("Group[GroupId=\"" + UnsignedId(id) + "\"]", MSG_PRODUCT_GROUP_NOT_FOUND, item);
    });
}

HRESULT CLumetraPaymentMethodsCollection::Find(LONG id, ILumetraPaymentMethod** item) {
    if (!item) return E_INVALIDARG;
    return Guarded([&] {
        return findByPath("Payment[Payid=\"" + UnsignedId(id) + "\"]", MSG_PAYMENT_NOT_FOUND, item);
    });
}

HRESULT CLumetraDeliveryMethodsCollection::get_Default(ILumetraDeliveryMethod** item) {
    if (!item) return E_INVALIDARG;
    return Guarded([&] {
        // This first query only decides which spelling of the flag to use; findByPath then runs
        // its own search. If neither spelling is present, the second call is the one that reports
        // the missing default.
        if (source().container.selectSingleNode("Delivery[Default=\"Y\"]"))
            return findByPath("Delivery[Default=\"Y\"]", MSG_NO_DEFAULT_DELIVERY, item);
        return findByPath("Delivery[Default=\"y\"]", MSG_NO_DEFAULT_DELIVERY, item);
    });
}

HRESULT CLumetraDeliveryMethodsCollection::Find(LONG id, ILumetraDeliveryMethod** item) {
    if (!item) return E_INVALIDARG;
    return Guarded([&] {
        // The id is matched against the same Did child that get_ID reads, so an id taken from a
        // delivery method can be used to find it again.
        return findByPath("Delivery[Did=\"" + UnsignedId(id) + "\"]", MSG_DELIVERY_NOT_FOUND, item);
    });
}

} // namespace lumetra::net
