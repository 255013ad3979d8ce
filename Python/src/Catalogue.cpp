#include "Catalogue.h"

#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/Walk.h"

#include <pybind11/stl.h>

namespace lumetra::python {

using namespace lumetra::net;
using orbisend::Check;
using orbisend::Get;
using orbisend::Walk;

namespace {

ProductRow ReadProduct(ILumetraProduct* p, ILumetraProductGroup* group) {
    ProductRow row;
    row.id = Get(p, &ILumetraProduct::get_ID, "a product id");
    row.name = Get(p, &ILumetraProduct::get_Name, "a product name");
    row.groupId = Get(group, &ILumetraProductGroup::get_ID, "a group id");
    row.group = Get(group, &ILumetraProductGroup::get_Name, "a group name");
    row.longSide = Get(p, &ILumetraProduct::get_WidthHiRes, "a print size");
    row.shortSide = Get(p, &ILumetraProduct::get_HeightHiRes, "a print size");
    row.optimalDpi = Get(p, &ILumetraProduct::get_OptimalDPI, "a resolution");
    row.variableWidth = Get(p, &ILumetraProduct::get_HasVariableWidth, "a product") != 0;
    row.unitPrice = Get(p, &ILumetraProduct::get_UnitPrice, "a price").int64;
    ComPtr<ILumetraPriceQuantityBreaksCollection> levels;
    if (Succeeded(p->get_PriceQuantityBreaks(levels.GetAddressOf())) && levels)
        Walk<ILumetraPriceQuantityBreaksCollection, ILumetraPriceQuantityBreak>(
            levels.Get(), [&](ILumetraPriceQuantityBreak* level) {
                row.breaks.emplace_back(
                    Get(level, &ILumetraPriceQuantityBreak::get_Break, "a quantity break"),
                    Get(level, &ILumetraPriceQuantityBreak::get_Price, "a quantity break").int64);
            });
    return row;
}

} // namespace

CatalogueRead ReadCatalogue(ILumetraConnection* connection, ILumetraService* service,
                            const std::string& currency) {
    CatalogueRead c;
    c.service = Get(service, &ILumetraService::get_Name, "the service name");
    c.currency = currency;
    ComPtr<ILumetraProductGroupsCollection> groups;
    Check(connection->get_ProductGroups(groups.GetAddressOf()), "no product groups", connection);
    ComPtr<ILumetraProductsCollection> products;
    Check(connection->get_Products(products.GetAddressOf()), "no products", connection);
    Walk<ILumetraProductGroupsCollection, ILumetraProductGroup>(
        groups.Get(), [&](ILumetraProductGroup* group) {
            Check(products->put_GroupFilter(group), "cannot filter the products");
            Walk<ILumetraProductsCollection, ILumetraProduct>(
                products.Get(),
                [&](ILumetraProduct* p) { c.products.push_back(ReadProduct(p, group)); });
        });
    ComPtr<ILumetraDeliveryMethodsCollection> delivery;
    Check(connection->get_DeliveryMethods(delivery.GetAddressOf()), "no delivery methods",
          connection);
    Walk<ILumetraDeliveryMethodsCollection, ILumetraDeliveryMethod>(
        delivery.Get(), [&](ILumetraDeliveryMethod* d) {
            c.delivery.push_back(
                {Get(d, &ILumetraDeliveryMethod::get_ID, "a delivery id"),
                 Get(d, &ILumetraDeliveryMethod::get_Name, "a delivery name"),
                 Get(d, &ILumetraDeliveryMethod::get_Price, "a delivery price").int64,
                 Get(d, &ILumetraDeliveryMethod::get_IsDefault, "a delivery method") != 0});
        });
    ComPtr<ILumetraPaymentMethodsCollection> payment;
    Check(connection->get_PaymentMethods(payment.GetAddressOf()), "no payment methods", connection);
    Walk<ILumetraPaymentMethodsCollection, ILumetraPaymentMethod>(
        payment.Get(), [&](ILumetraPaymentMethod* p) {
            c.payment.push_back({Get(p, &ILumetraPaymentMethod::get_ID, "a payment id"),
                                 Get(p, &ILumetraPaymentMethod::get_Name, "a payment name"),
                                 Get(p, &ILumetraPaymentMethod::get_Type, "a payment type") ==
                                     ZORV2_PAYMENT_TYPE_CREDIT_CARD});
        });
    return c;
}

std::vector<ServiceRow> ReadServices(ILumetraConnection* connection) {
    ComPtr<ILumetraServicesCollection> services;
    Check(connection->get_Services(services.GetAddressOf()), "no services", connection);
    std::vector<ServiceRow> rows;
    Walk<ILumetraServicesCollection, ILumetraService>(services.Get(), [&](ILumetraService* s) {
        ServiceRow row{Get(s, &ILumetraService::get_ID, "a service id"),
                       Get(s, &ILumetraService::get_Name, "a service name"),
                       Get(s, &ILumetraService::get_CountryCode, "a service country"),
                       {}};
        ComPtr<ILumetraServiceLanguagesCollection> languages;
        Check(s->get_Languages(languages.GetAddressOf()), "cannot read the languages");
        Walk<ILumetraServiceLanguagesCollection, ILumetraServiceLanguage>(
            languages.Get(), [&](ILumetraServiceLanguage* l) {
                row.languages.emplace_back(
                    Get(l, &ILumetraServiceLanguage::get_Code, "a language"),
                    Get(l, &ILumetraServiceLanguage::get_IsDefault, "a language") != 0);
            });
        rows.push_back(std::move(row));
    });
    return rows;
}

py::dict ToPython(const CatalogueRead& c) {
    py::list products, delivery, payment;
    for (const ProductRow& p : c.products)
        products.append(py::dict(
            py::arg("id") = p.id, py::arg("name") = p.name, py::arg("group_id") = p.groupId,
            py::arg("group") = p.group, py::arg("long_side") = p.longSide,
            py::arg("short_side") = p.shortSide, py::arg("optimal_dpi") = p.optimalDpi,
            py::arg("variable_width") = p.variableWidth, py::arg("unit_price") = p.unitPrice,
            py::arg("breaks") = p.breaks));
    for (const DeliveryRow& d : c.delivery)
        delivery.append(py::dict(py::arg("id") = d.id, py::arg("name") = d.name,
                                 py::arg("price") = d.price, py::arg("default") = d.isDefault));
    for (const PaymentRow& p : c.payment)
        payment.append(py::dict(py::arg("id") = p.id, py::arg("name") = p.name,
                                py::arg("kind") = p.card ? "card" : "invoice"));
    return py::dict(py::arg("service") = c.service, py::arg("currency") = c.currency,
                    py::arg("products") = products, py::arg("delivery") = delivery,
                    py::arg("payment") = payment);
}

py::list ToPython(const std::vector<ServiceRow>& services) {
    py::list list;
    for (const ServiceRow& s : services)
        list.append(py::dict(py::arg("id") = s.id, py::arg("name") = s.name,
                             py::arg("country") = s.country, py::arg("languages") = s.languages));
    return list;
}

} // namespace lumetra::python
