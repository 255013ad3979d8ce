// order: a whole print order, from photos on disk to a confirmed order.
#include "Command.h"
#include "CustomerAccount.h"
#include "Interrupts.h"
#include "Json.h"
#include "MoneyText.h"
#include "OrderEndReport.h"
#include "OrderInputs.h"
#include "PhotoPlan.h"
#include "ServiceSession.h"
#include "UploadRun.h"
#include "Walk.h"
#include "lumetra/Module.h"
#include "lumetra/Text.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PrintFileFolder.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::OrderJournal;
using orbisend::UploadEnd;

namespace {

constexpr LONG kVerifyDeclined = 40;
constexpr LONG kVerifyExpired = 50;

void AddItems(ILumetraOrder* order, const std::vector<PhotoPlan>& plans) {
    ComPtr<ILumetraItemsCollection> items;
    Check(order->get_Items(items.GetAddressOf()), "cannot read the order's items");
    for (const PhotoPlan& p : plans) {
        ComPtr<ILumetraItem> item;
        Check(CreateInstance("Lumetra.Net.Item", &item), "cannot create an item");
        Check(item->put_ImagePathName(std::filesystem::absolute(p.photo.path).string()),
              p.photo.path);
        Check(item->put_OptimizationCode(p.photo.colorCorrection
                                             ? ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION
                                             : ZORV2_IMAGE_OPTIMIZATION_NONE),
              p.photo.path);
        Check(item->put_Product(p.product.Get()), p.photo.path);
        Check(item->put_Quantity(p.photo.quantity), p.photo.path);
        Check(item->put_ImageWidth(p.width), p.photo.path);
        Check(item->put_ImageHeight(p.height), p.photo.path);
        Check(item->put_ImageQualityIndex(static_cast<ULONG>(p.quality)), p.photo.path);
        Check(item->put_VariableWidth(p.photo.variableWidth ? 1 : 0), p.photo.path);
        Check(item->put_WhiteBorders(p.photo.whiteBorders ? 1 : 0), p.photo.path);
        Check(item->put_DisplayName(std::filesystem::path(p.photo.path).filename().string()),
              p.photo.path);
        ComPtr<ILumetraItemInternal> internal;
        Check(item.As(&internal), p.photo.path);
        const auto& g = p.geometry;
        net::RECT canvas{g.canvas.left, g.canvas.top, g.canvas.right, g.canvas.bottom};
        net::RECT clip{g.clipRect.left, g.clipRect.top, g.clipRect.right, g.clipRect.bottom};
        Check(internal->SetCanvasRect(&canvas), p.photo.path);
        Check(internal->SetClipRect(&clip), p.photo.path);
        Check(internal->SetRotation(p.photo.rotation), p.photo.path);
        Check(items->Add(item.Get()), "cannot add " + p.photo.path);
    }
}

void ChooseDelivery(ILumetraConnection* connection, ILumetraOrder* order, const Arguments& args) {
    ComPtr<ILumetraDeliveryMethodsCollection> methods;
    Check(connection->get_DeliveryMethods(methods.GetAddressOf()), "no delivery methods");
    ComPtr<ILumetraDeliveryMethod> method;
    if (auto id = args.value("delivery")) {
        if (Failed(methods->Find(ParseNumber(*id, "--delivery"), method.GetAddressOf())))
            throw CliError("unknown delivery method " + *id);
    } else {
        Check(methods->get_Default(method.GetAddressOf()),
              "the service names no default delivery; give --delivery");
    }
    Check(order->put_DeliveryMethod(method.Get()), "cannot set the delivery method");
}

// Returns whether the order is paid by card.
bool ChoosePayment(ILumetraConnection* connection, ILumetraOrder* order,
                   const std::string& wanted) {
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    Check(connection->get_PaymentMethods(methods.GetAddressOf()), "no payment methods");
    LONG type = wanted == "card" ? ZORV2_PAYMENT_TYPE_CREDIT_CARD : ZORV2_PAYMENT_TYPE_INVOICE;
    if (wanted != "card" && wanted != "invoice")
        throw CliError("--payment must be invoice or card");
    ComPtr<ILumetraPaymentMethod> chosen;
    Walk<ILumetraPaymentMethodsCollection, ILumetraPaymentMethod>(
        methods.Get(), [&](ILumetraPaymentMethod* m) {
            if (!chosen && Get(m, &ILumetraPaymentMethod::get_Type, "a payment type") == type)
                chosen = m;
        });
    if (!chosen)
        throw CliError("the service does not take payment by " + wanted);
    Check(order->put_PaymentMethod(chosen.Get()), "cannot set the payment method");
    return type == ZORV2_PAYMENT_TYPE_CREDIT_CARD;
}

Json Summary(ILumetraOrder* order, const std::string& currency, std::string* text) {
    Json rows = Json::array();
    ComPtr<ILumetraOrderBreakdownCollection> breakdown;
    Check(order->get_Breakdown(breakdown.GetAddressOf()), "cannot read the price breakdown");
    Walk<ILumetraOrderBreakdownCollection, ILumetraOrderBreak>(
        breakdown.Get(), [&](ILumetraOrderBreak* row) {
            std::string name = Get(row, &ILumetraOrderBreak::get_Name, "a breakdown row");
            LONG quantity = Get(row, &ILumetraOrderBreak::get_Quantity, "a breakdown row");
            Money unit = Get(row, &ILumetraOrderBreak::get_UnitPrice, "a breakdown row");
            Money total = Get(row, &ILumetraOrderBreak::get_TotalPrice, "a breakdown row");
            *text += Format("  %4d x %-38s %10s %14s\n", quantity, name.c_str(),
                            MoneyAmount(unit).c_str(), MoneyText(total, currency).c_str());
            rows.push(Json::object()
                          .set("name", name)
                          .set("quantity", quantity)
                          .set("unitPrice", MoneyAmount(unit))
                          .set("total", MoneyAmount(total)));
        });
    Money delivery = Get(order, &ILumetraOrder::get_DeliveryPrice, "the delivery price");
    Money discount = Get(order, &ILumetraOrder::get_PromoDiscountAmount, "the discount");
    Money tax = Get(order, &ILumetraOrder::get_TaxAmount, "the tax");
    Money total = Get(order, &ILumetraOrder::get_TotalPrice, "the total");
    std::string deliveryName =
        Get(order, &ILumetraOrder::get_DeliveryMethodName, "the delivery method");
    std::string taxText = Get(order, &ILumetraOrder::get_TaxDescription, "the tax");
    std::string promo = Get(order, &ILumetraOrder::get_PromoDescription, "the promotion");
    *text += Format("  %-56s %14s\n", ("Delivery: " + deliveryName).c_str(),
                    MoneyText(delivery, currency).c_str());
    if (discount.int64 != 0)
        *text += Format("  %-56s %14s\n", ("Promotion: " + promo).c_str(),
                        MoneyText(discount, currency).c_str());
    *text +=
        Format("  %-56s %14s\n", ("Tax: " + taxText).c_str(), MoneyText(tax, currency).c_str());
    *text += Format("  %-56s %14s\n", "Total", MoneyText(total, currency).c_str());
    return Json::object()
        .set("rows", rows)
        .set("delivery", MoneyAmount(delivery))
        .set("discount", MoneyAmount(discount))
        .set("tax", MoneyAmount(tax))
        .set("total", MoneyAmount(total));
}

bool AskToPlace(const std::string& total) {
    std::ifstream tty("/dev/tty");
    if (!tty)
        throw CliError("confirmation needed: run on a terminal or pass --yes");
    std::cerr << "Place this order for " << total << "? [y/N] " << std::flush;
    std::string answer;
    std::getline(tty, answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Empty when the card was verified; else why the service refused it.
std::string VerifyCard(ILumetraConnection* connection, ILumetraOrder* order) {
    HRESULT hr = order->VerifyCC();
    if (Succeeded(hr))
        return {};
    LONG status = 0;
    connection->get_LastZORVStatus(&status);
    if (status == kVerifyDeclined)
        return "the card was declined";
    if (status == kVerifyExpired)
        return "the card has expired";
    return "the card could not be verified (" + FailureReason(hr) + ")";
}

struct RetryPlan {
    LONG retries;
    LONG secondsBetween;
};

// From the start of the order on the service to its end: the rule decides what a stop, a
// failure or the confirmation's answer make of it. Returns the upload of a confirmed order;
// fails (CliError) with the end of any other.
UploadOutcome PlaceOrder(const ServiceSession& session, ILumetraOrder* order,
                         const CustomerAccount& account, bool byCard, Output& output,
                         RetryPlan plan) {
    ILumetraConnection* connection = session.connection();
    orbisend::PrintFileFolder folder;
    if (folder.Path().empty())
        throw CliError("cannot make a working folder for the print files");
    // Ctrl-C, kill and a closed terminal stop the run; the order stays unfinished, to be
    // resumed, unless a second Ctrl-C cancels it.
    CatchInterrupts();
    OrderJournal journal = OpenJournal(output);
    Check(order->Start(), "the service could not start the order");
    OrderRunFacts facts{
        orbisend::OrderRun::New, Get(order, &ILumetraOrder::get_ID, "the order id"), {}, {}};
    journal.begin(order, session.options().root, account.userName, {}, account.sealedPassword);
    UploadEnd end = UploadEnd::Complete;
    UploadOutcome upload;
    if (byCard)
        facts.reason = VerifyCard(connection, order);
    if (!facts.reason.empty()) {
        end = UploadEnd::Refused;
    } else if (StopRequested()) {
        end = EndBeforeUpload(&facts.reason);
    } else {
        bool progress = output.terminal && !output.json && isatty(STDERR_FILENO);
        upload = UploadOrderImages(order, folder.Path(), plan.retries, plan.secondsBetween,
                                   progress, StopRequested(), journal);
        end = EndOfUpload(upload, &facts.reason);
    }
    ConfirmOrFail(order, connection, journal, end, facts, output);
    return upload;
}

} // namespace

std::vector<OptionSpec> OrderOptions() {
    auto specs = ConnectionOptionSpecs(true);
    for (auto& s : PhotoOptionSpecs())
        specs.push_back(s);
    for (auto& s : CustomerOptionSpecs())
        specs.push_back(s);
    std::vector<OptionSpec> more = {
        {"delivery", true, "ID", "delivery method (default: the service's default)"},
        {"promo", true, "CODE", "promotion code"},
        {"payment", true, "invoice|card", "how to pay (default invoice)"},
        {"card", true, "FILE|-",
         "card data as the lines 'number = ...', 'expiry = MM/YY' and 'name = ...'; - reads "
         "standard input"},
        {"yes", false, "", "place the order without asking"},
        {"retries", true, "N", "tries again per image after a network failure (default 12)"},
        {"retry-delay", true, "SECONDS", "between those tries (default 10)"},
    };
    specs.insert(specs.end(), more.begin(), more.end());
    return specs;
}

int RunOrder(const Arguments& args, Output& output) {
    std::vector<PhotoSpec> specs = ReadPhotoSpecs(args);
    CustomerInput customerInput = ReadCustomerInput(args);
    std::string payment = args.value("payment").value_or("invoice");
    std::optional<CardInput> card;
    if (payment == "card") {
        auto source = args.value("card");
        if (!source)
            throw CliError("payment by card needs --card FILE or --card -");
        card = ReadCardInput(*source);
    }
    LONG retries = args.number("retries", 12);
    LONG retryDelay = args.number("retry-delay", 10);

    ServiceSession session(ReadConnectionOptions(args, true));
    session.open();
    session.login();
    ILumetraConnection* connection = session.connection();
    const std::string& currency = session.currency();
    std::vector<PhotoPlan> plans = PlanPhotos(specs, connection);

    auto promo = args.value("promo");
    if (promo)
        CheckPromotion(connection, *promo);
    CustomerAccount account = PrepareCustomer(connection, customerInput);
    ILumetraCustomer* customer = account.customer.Get();
    if (promo)
        Check(customer->put_PromoCode(*promo), "the promotion code is too long");

    ComPtr<ILumetraOrder> order;
    Check(CreateInstance("Lumetra.Net.Order", &order), "cannot create the order");
    Check(order->put_Connection(connection), "cannot create the order");
    Check(order->put_Customer(customer), "cannot set the customer");
    AddItems(order.Get(), plans);
    ChooseDelivery(connection, order.Get(), args);
    bool byCard = ChoosePayment(connection, order.Get(), payment);
    if (byCard) {
        ComPtr<ILumetraCreditCard> creditCard;
        Check(CreateInstance("Lumetra.Net.CreditCard", &creditCard), "cannot create the card");
        if (Failed(creditCard->put_Number(card->number)))
            throw CliError("the card number is not valid");
        Check(creditCard->put_ExpMonth(card->expMonth), "the card's expiry month is not valid");
        Check(creditCard->put_ExpYear(card->expYear), "the card's expiry year is not valid");
        Check(creditCard->put_NameOnCard(card->name), "the name on the card is too long");
        Check(order->put_CreditCard(creditCard.Get()), "cannot set the card");
    }

    Check(order->Calculate(), "the service could not price the order");
    std::string summaryText;
    Json summary = Summary(order.Get(), currency, &summaryText);
    Money total = Get(order.Get(), &ILumetraOrder::get_TotalPrice, "the total");
    if (!output.json)
        output.out << "Order summary (" << currency << ")\n" << summaryText << std::flush;
    if (!args.has("yes") && !AskToPlace(MoneyText(total, currency))) {
        output.err << "lumetra: nothing was ordered\n";
        return 1;
    }

    UploadOutcome upload =
        PlaceOrder(session, order.Get(), account, byCard, output, {retries, retryDelay});
    customer->put_PromoCode("");

    const std::string orderId = Get(order.Get(), &ILumetraOrder::get_ID, "the order id");
    if (output.json) {
        output.out << Json::object()
                          .set("order", orderId)
                          .set("currency", currency)
                          .set("images", upload.uploaded)
                          .set("summary", summary)
                          .dump()
                   << "\n";
    } else {
        output.out << "Order " << orderId << " confirmed: " << upload.uploaded
                   << " images uploaded, total " << MoneyText(total, currency) << ".\n";
    }
    return 0;
}

} // namespace lumetra::cli
