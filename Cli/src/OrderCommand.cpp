// order: a whole print order, from photos on disk to a confirmed order.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "Interrupts.h"
#include "Json.h"
#include "MoneyText.h"
#include "OrderEndReport.h"
#include "OrderInputs.h"
#include "PhotoArguments.h"
#include "TextTable.h"
#include "lumetra/Module.h"
#include "lumetra/Text.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/NewOrder.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/Walk.h"

#include <fstream>
#include <iostream>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::CustomerAccount;
using orbisend::Get;
using orbisend::OrderJournal;
using orbisend::UploadOutcome;
using orbisend::Walk;

namespace {

// The delivery of --delivery, else the service's default.
std::optional<LONG> DeliveryChoice(const Arguments& args) {
    if (auto id = args.value("delivery"))
        return ParseNumber(*id, "--delivery");
    return std::nullopt;
}

orbisend::Payment PaymentChoice(const std::string& wanted) {
    if (wanted != "card" && wanted != "invoice")
        throw CliError("--payment must be invoice or card");
    return wanted == "card" ? orbisend::Payment::Card : orbisend::Payment::Invoice;
}

// The service's breakdown, then delivery, promotion, tax and total, their amounts in one
// column; the promotion as the reduction it is.
Json Summary(ILumetraOrder* order, const std::string& currency, std::string* text) {
    using Align = TextTable::Align;
    TextTable table({Align::Right, Align::Left, Align::Right, Align::Right}, "  ");
    Json rows = Json::array();
    ComPtr<ILumetraOrderBreakdownCollection> breakdown;
    Check(order->get_Breakdown(breakdown.GetAddressOf()), "cannot read the price breakdown");
    Walk<ILumetraOrderBreakdownCollection, ILumetraOrderBreak>(
        breakdown.Get(), [&](ILumetraOrderBreak* row) {
            std::string name = Get(row, &ILumetraOrderBreak::get_Name, "a breakdown row");
            LONG quantity = Get(row, &ILumetraOrderBreak::get_Quantity, "a breakdown row");
            Money unit = Get(row, &ILumetraOrderBreak::get_UnitPrice, "a breakdown row");
            Money total = Get(row, &ILumetraOrderBreak::get_TotalPrice, "a breakdown row");
            table.add({std::to_string(quantity) + " x", name, MoneyText(unit, currency) + " each",
                       MoneyText(total, currency)});
            rows.push(Json::object()
                          .set("name", name)
                          .set("quantity", quantity)
                          .set("unitPrice", MoneyAmount(unit))
                          .set("total", MoneyAmount(total)));
        });
    Money delivery = Get(order, &ILumetraOrder::get_DeliveryPrice, "the delivery price");
    // People read the promotion as what it takes off the price; JSON keeps the service's
    // amount, as scripts have read it.
    Money served = Get(order, &ILumetraOrder::get_PromoDiscountAmount, "the discount");
    Money discount = Reduction(served);
    Money tax = Get(order, &ILumetraOrder::get_TaxAmount, "the tax");
    Money total = Get(order, &ILumetraOrder::get_TotalPrice, "the total");
    std::string deliveryName =
        Get(order, &ILumetraOrder::get_DeliveryMethodName, "the delivery method");
    std::string taxText = Get(order, &ILumetraOrder::get_TaxDescription, "the tax");
    std::string promo = Get(order, &ILumetraOrder::get_PromoDescription, "the promotion");
    auto line = [&](const std::string& label, Money amount) {
        table.add({"", label, "", MoneyText(amount, currency)});
    };
    line("Delivery: " + deliveryName, delivery);
    if (discount.int64 != 0)
        line("Promotion: " + promo, discount);
    line("Tax: " + taxText, tax);
    line("Total", total);
    *text = table.text();
    return Json::object()
        .set("rows", rows)
        .set("delivery", MoneyAmount(delivery))
        .set("discount", MoneyAmount(served))
        .set("tax", MoneyAmount(tax))
        .set("total", MoneyAmount(total));
}

// Reads the answer from the terminal itself and not from standard input, which may carry the card
// data (--card -). Without a terminal it throws, so an order is never placed unasked unless --yes
// was given.
bool AskToPlace(const std::string& total) {
    std::ifstream tty("/dev/tty");
    if (!tty)
        throw CliError("confirmation needed: run on a terminal or pass --yes");
    std::cerr << "Place this order for " << total << "? [y/N] " << std::flush;
    std::string answer;
    std::getline(tty, answer);
    // An empty line or end of input counts as no, and only the first character matters: "yes" and
    // "Y" both agree.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// The card only travels at payment, so it may come after the price; one that cannot be
// taken ends the run before anything is ordered.
void TakeCard(ILumetraOrder* order, const std::optional<CardInput>& given) {
    try {
        orbisend::SetCard(order, given ? *given : AskForCard());
    } catch (const orbisend::OrderFailure& e) {
        throw CliError(std::string(e.what()) + "; nothing was ordered");
    }
}

} // namespace

std::vector<OptionRule> OrderOptions() {
    auto options = ConnectionOptionRules(true);
    for (auto& s : PhotoOptionRules())
        options.push_back(s);
    for (auto& s : CustomerOptionRules())
        options.push_back(s);
    std::vector<OptionRule> more = {
        {"delivery", true, "ID", "delivery method (default: the service's default)"},
        {"promo", true, "CODE", "promotion code"},
        {"payment", true, "invoice|card", "how to pay (default invoice)"},
        {"card", true, "FILE|-",
         "card data as the lines 'number = ...', 'expiry = MM/YY' and 'name = ...'; - reads "
         "standard input, or asks on a terminal once the price is shown"},
        {"yes", false, "", "place the order without asking"},
        {"retries", true, "N", "tries again per image after a network failure (default 12)"},
        {"retry-delay", true, "SECONDS", "between those tries (default 10)"},
    };
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

int RunOrder(const Arguments& args, Output& output) {
    std::vector<PhotoChoice> choices = ReadPhotoChoices(args);
    CustomerInput customerInput = ReadCustomerInput(args);
    const orbisend::Payment paidBy = PaymentChoice(args.value("payment").value_or("invoice"));
    const bool byCard = paidBy == orbisend::Payment::Card;
    // A card file or piped card is read now, so that a bad one stops the run at once; a card
    // typed on the terminal is asked for once the person has seen the price.
    std::optional<CardInput> card;
    if (byCard) {
        auto source = args.value("card");
        if (!source)
            throw CliError("payment by card needs --card FILE or --card -");
        if (!CardTypedOnTerminal(*source))
            card = ReadCardInput(*source);
    }
    LONG retries = args.number("retries", 12);
    LONG retryDelay = args.number("retry-delay", 10);

    ServiceSession session(ReadConnectionOptions(args, true));
    session.open();
    session.login();
    ILumetraConnection* connection = session.connection();
    const std::string& currency = session.currency();
    std::vector<PhotoPlan> plans = orbisend::PlanPhotos(choices, connection);

    auto promo = args.value("promo");
    if (promo)
        orbisend::CheckPromotion(connection, *promo);
    CustomerAccount account = orbisend::PrepareCustomer(connection, customerInput);
    ILumetraCustomer* customer = account.customer.Get();
    if (promo)
        Check(customer->put_PromoCode(*promo), "the promotion code is too long");

    ComPtr<ILumetraOrder> order;
    Check(CreateInstance("Lumetra.Net.Order", &order), "cannot create the order");
    Check(order->put_Connection(connection), "cannot create the order");
    Check(order->put_Customer(customer), "cannot set the customer");
    orbisend::AddOrderItems(order.Get(), plans);
    orbisend::ChooseDelivery(connection, order.Get(), DeliveryChoice(args));
    orbisend::ChoosePayment(connection, order.Get(), paidBy);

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
    if (byCard)
        TakeCard(order.Get(), card);

    // Ctrl-C, kill and a closed terminal stop the run; the order stays unfinished, to be
    // resumed, unless a second Ctrl-C cancels it.
    CatchInterrupts();
    OrderJournal journal = OpenJournal(output);
    const orbisend::OrderRunResult run =
        orbisend::PlaceOrder(session, order.Get(), account, byCard, journal,
                             TerminalRunControls(retries, retryDelay, output));
    ConfirmedOrFail(run, output);
    const UploadOutcome& upload = run.outcome;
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
