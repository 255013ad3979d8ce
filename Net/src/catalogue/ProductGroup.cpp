/*
 * Serves a product group's properties straight from its XML element, reading the node anew on each
 * call and caching nothing. The default product is not part of that element: only its id is read
 * there, and the connection's products collection turns the id into an object. The class stays
 * local to the file, so other code gets it through the factory at the end, as an interface
 * pointer.
 */
#include "catalogue/ProductGroup.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraProductGroup final : public Object<CLumetraProductGroup, ILumetraProductGroup> {
public:
    CLumetraProductGroup(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "Name", true, name);
    }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "GroupId", id); }
    HRESULT get_Description(std::string* text) override {
        return TextProperty(element_, "Description", true, text);
    }

    // The group's default product is looked up in the connection's product
    // catalogue each time it is asked for.
    HRESULT get_DefaultProduct(ILumetraProduct** product) override {
        if (!product)
            return E_INVALIDARG;
        *product = nullptr;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            LONG id = 0;
            // The node is required, so a group without it fails here and no lookup is made.
            HRESULT hr = ReadNodeLong(element_, "DefaultProductId", true, &id);
            if (Failed(hr))
                return hr;
            ComPtr<ILumetraConnection> connection;
            // The lookup needs the public interface. The local pointer keeps the connection alive
            // until the product is found.
            if (Failed(Lock(connection_).As(&connection)))
                return E_UNEXPECTED;
            ComPtr<ILumetraProductsCollection> products;
            hr = connection->get_Products(products.GetAddressOf());
            if (Failed(hr))
                return hr;
            if (!products)
                return E_UNEXPECTED;
            hr = products->Find(id, product);
            if (Failed(hr))
                return hr;
            // A Find that succeeds without giving a product is turned into a failure, so S_OK
            // means that *product is set.
            return *product ? S_OK : E_UNEXPECTED;
        });
    }

private:
    XmlNode element_;
    ConnectionRef connection_;
};

} // namespace

HRESULT CreateProductGroup(const XmlNode& element, ConnectionRef connection,
                           ILumetraProductGroup** group) {
    return CreateObject<CLumetraProductGroup>(group, element, std::move(connection));
}

} // namespace lumetra::net
