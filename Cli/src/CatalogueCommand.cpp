// catalogue: a service's products, delivery and payment after login.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "Json.h"
#include "MoneyText.h"
#include "TextTable.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/Walk.h"

#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::Get;
using orbisend::Walk;

namespace {

// One centimetre is 1000 hundredths of a millimetre, so 15240 becomes "15.2".
std::string Centimetres(LONG hundredthsOfMm) {
    return Format("%.1f", hundredthsOfMm / 1000.0);
}

// One row of `table`, and a line under it with the quantity prices where there are any.
Json ProductJson(ILumetraProduct* p, const std::string& currency, TextTable& table) {
    LONG id = Get(p, &ILumetraProduct::get_ID, "a product id");
    std::string name = Get(p, &ILumetraProduct::get_Name, "a product name");
    LONG longSide = Get(p, &ILumetraProduct::get_WidthHiRes, "a print size");
    LONG shortSide = Get(p, &ILumetraProduct::get_HeightHiRes, "a print size");
    LONG dpi = Get(p, &ILumetraProduct::get_OptimalDPI, "a resolution");
    bool variable = Get(p, &ILumetraProduct::get_HasVariableWidth, "a product") != 0;
    Money unit = Get(p, &ILumetraProduct::get_UnitPrice, "a price");

    Json breaks = Json::array();
    std::string breakText;
    ComPtr<ILumetraPriceQuantityBreaksCollection> levels;
    if (Succeeded(p->get_PriceQuantityBreaks(levels.GetAddressOf())) && levels) {
        Walk<ILumetraPriceQuantityBreaksCollection, ILumetraPriceQuantityBreak>(
            levels.Get(), [&](ILumetraPriceQuantityBreak* level) {
                LONG from = Get(level, &ILumetraPriceQuantityBreak::get_Break, "a quantity break");
                Money price =
                    Get(level, &ILumetraPriceQuantityBreak::get_Price, "a quantity break");
                breaks.push(Json::object().set("from", from).set("unitPrice", MoneyAmount(price)));
                breakText += Format("%s from %d: %s", breakText.empty() ? "" : ",", from,
                                    MoneyText(price, currency).c_str());
            });
    }
    table.add({std::to_string(id), name,
               Centimetres(longSide) + " x " + Centimetres(shortSide) + " cm",
               std::to_string(dpi) + " dpi", MoneyText(unit, currency),
               variable ? "variable width" : ""});
    if (!breakText.empty())
        table.addLine("      quantity prices:" + breakText);
    return Json::object()
        .set("id", id)
        .set("name", name)
        .set("printLongSide", longSide)
        .set("printShortSide", shortSide)
        .set("optimalDpi", dpi)
        .set("variableWidth", variable)
        .set("unitPrice", MoneyAmount(unit))
        .set("quantityPrices", breaks);
}

} // namespace

std::vector<OptionRule> CatalogueOptions() {
    return ConnectionOptionRules(true);
}

int RunCatalogue(const Arguments& args, Output& output) {
    ServiceSession session(ReadConnectionOptions(args, true));
    session.open();
    session.login();
    ILumetraConnection* connection = session.connection();
    const std::string& currency = session.currency();
    std::string serviceName =
        Get(session.service(), &ILumetraService::get_Name, "the service name");

    Json groups = Json::array();
    std::string text = "Service: " + serviceName + " (prices in " + currency + ")\n";
    using Align = TextTable::Align;
    // One table for every group, so that the columns line up from group to group.
    TextTable productTable(
        {Align::Right, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left}, "  ");
    ComPtr<ILumetraProductGroupsCollection> groupList;
    Check(connection->get_ProductGroups(groupList.GetAddressOf()), "no product groups");
    ComPtr<ILumetraProductsCollection> products;
    Check(connection->get_Products(products.GetAddressOf()), "no products");
    Walk<ILumetraProductGroupsCollection, ILumetraProductGroup>(
        groupList.Get(), [&](ILumetraProductGroup* group) {
            std::string name = Get(group, &ILumetraProductGroup::get_Name, "a group name");
            LONG id = Get(group, &ILumetraProductGroup::get_ID, "a group id");
            productTable.addLine("");
            productTable.addLine(Format("%s (group %d)", name.c_str(), id));
            Json productList = Json::array();
            Check(products->put_GroupFilter(group), "cannot filter the products");
            Walk<ILumetraProductsCollection, ILumetraProduct>(
                products.Get(), [&](ILumetraProduct* product) {
                    productList.push(ProductJson(product, currency, productTable));
                });
            groups.push(
                Json::object().set("id", id).set("name", name).set("products", productList));
        });

    text += productTable.text();

    Json deliveries = Json::array();
    text += "\nDelivery\n";
    TextTable deliveryTable({Align::Right, Align::Left, Align::Right, Align::Left}, "  ");
    ComPtr<ILumetraDeliveryMethodsCollection> deliveryList;
    Check(connection->get_DeliveryMethods(deliveryList.GetAddressOf()), "no delivery methods");
    Walk<ILumetraDeliveryMethodsCollection, ILumetraDeliveryMethod>(
        deliveryList.Get(), [&](ILumetraDeliveryMethod* d) {
            LONG id = Get(d, &ILumetraDeliveryMethod::get_ID, "a delivery id");
            std::string name = Get(d, &ILumetraDeliveryMethod::get_Name, "a delivery name");
            Money price = Get(d, &ILumetraDeliveryMethod::get_Price, "a delivery price");
            bool isDefault =
                Get(d, &ILumetraDeliveryMethod::get_IsDefault, "a delivery method") != 0;
            deliveryTable.add({std::to_string(id), name, MoneyText(price, currency),
                               isDefault ? "(default)" : ""});
            deliveries.push(Json::object()
                                .set("id", id)
                                .set("name", name)
                                .set("price", MoneyAmount(price))
                                .set("default", isDefault));
        });

    text += deliveryTable.text();

    Json payments = Json::array();
    text += "\nPayment\n";
    TextTable paymentTable({Align::Right, Align::Left, Align::Left}, "  ");
    ComPtr<ILumetraPaymentMethodsCollection> paymentList;
    Check(connection->get_PaymentMethods(paymentList.GetAddressOf()), "no payment methods");
    Walk<ILumetraPaymentMethodsCollection, ILumetraPaymentMethod>(
        paymentList.Get(), [&](ILumetraPaymentMethod* p) {
            LONG id = Get(p, &ILumetraPaymentMethod::get_ID, "a payment id");
            std::string name = Get(p, &ILumetraPaymentMethod::get_Name, "a payment name");
            LONG type = Get(p, &ILumetraPaymentMethod::get_Type, "a payment type");
            const char* kind = type == ZORV2_PAYMENT_TYPE_CREDIT_CARD ? "card" : "invoice";
            paymentTable.add({std::to_string(id), name, kind});
            payments.push(Json::object().set("id", id).set("name", name).set("type", kind));
        });

    text += paymentTable.text();

    if (output.json) {
        output.out << Json::object()
                          .set("service", serviceName)
                          .set("currency", currency)
                          .set("groups", groups)
                          .set("delivery", deliveries)
                          .set("payment", payments)
                          .dump()
                   << "\n";
    } else {
        output.out << text;
    }
    return 0;
}

} // namespace lumetra::cli
