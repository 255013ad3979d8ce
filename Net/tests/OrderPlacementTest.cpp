// Placing an order: StartOrder and AddOrderItems, later choices, the card
// check, the end of the order, and the statistics ConfirmOrder reports.
#include "OrderFixture.h"
#include "upload/UploadStatistics.h"

#include <functional>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;
using testsvc::FormParts;
using testsvc::NamesOf;
using testsvc::OrderTest;
using testsvc::ParseForm;
using testsvc::TempFile;

namespace {

std::string ErrorText() {
    return testsvc::SessionTest::errorText();
}

} // namespace

// The order has a delivery method but no payment method when it starts, so the query carries did
// and leaves payid out instead of sending it empty.
TEST_F(OrderTest, StartOrderQueryEncodesTheCustomerAndSkipsMissingMethods) {
    auto buyer = customer("anna b", "X&Y");
    ASSERT_EQ(order_->put_Customer(buyer.Get()), S_OK);
    hasCustomer_ = true;
    ASSERT_EQ(order_->put_DeliveryMethod(delivery(7).Get()), S_OK);
    addItem(10, 1);
    startOrder();

    auto starts = requestsOf("StartOrder.cpl");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].method, "GET");
    // A space becomes %20 rather than a plus sign, and the ampersand of X&Y becomes %26.
    // Unescaped, it would end the promo value after X and begin another parameter named Y.
    EXPECT_EQ(starts[0].query(), "sid=S3SS10N&username=anna%20b&promo=X%26Y&did=7");
    EXPECT_TRUE(starts[0].header("Pragma"));
    std::string id;
    ASSERT_EQ(order_->get_ID(&id), S_OK);
    EXPECT_EQ(id, "ORD-77");
    // Both answers described the promotion; the last one counts.
    std::string description;
    ASSERT_EQ(buyer->get_PromoCodeDescription(&description), S_OK);
    EXPECT_EQ(description, "Added");
    EXPECT_TRUE(requestsOf("CheckPromoCode.cpl").empty());
}

TEST_F(OrderTest, AddOrderItemsSendsElevenFieldsPerItem) {
    // 3,000,000,000 bytes is above the signed 32-bit maximum of 2,147,483,647 but still fits in 32
    // unsigned bits, so this file shows what the byte count field carries past that limit.
    TempFile huge(3000000000ull);
    order_->put_Customer(customer("anna", "SPRING").Get());
    hasCustomer_ = true;
    order_->put_DeliveryMethod(delivery(8).Get());
    order_->put_PaymentMethod(payment(2).Get());
    // The first item keeps its defaults apart from product, quantity and file. The second sets its
    // optional properties and has no file, so the form shows default and explicit values side by
    // side.
    auto first = addItem(10, 2, huge.path());
    auto second = addItem(11, 1);
    // The bytes C3 A9 are an accented e in UTF-8, and the form has to carry them unchanged.
    second->put_DisplayName("Beach \xC3\xA9t\xC3\xA9");
    second->put_OptimizationCode(ZORV2_IMAGE_OPTIMIZATION_NONE);
    second->put_ImageWidth(4000);
    second->put_ImageHeight(3000);
    second->put_ImageQualityIndex(87);
    second->put_VariableWidth(-1);
    second->put_WhiteBorders(1);
    startOrder();

    auto adds = requestsOf("AddOrderItems.cpl");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].method, "POST");
    FormParts parts = ParseForm(adds[0]);
    // The client image IDs are not known in advance, so the test reads them through the internal
    // interface and expects them as img1 and img2.
    std::string firstId, secondId;
    ComPtr<ILumetraItemInternal> internal;
    first.As(&internal);
    internal->GetClientImageId(&firstId);
    second.As(&internal);
    internal->GetClientImageId(&secondId);
    // Seven fields describe the order, then each item adds its eleven, numbered from 1. origb1 is
    // the file size read as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296. Unset
    // values are still sent, such as the empty dname1, and an untouched opt is 1 while the
    // explicit NONE is 0.
    FormParts expected = {
        {"sid", "S3SS10N"},
        {"orderid", "ORD-77"},
        {"did", "8"},
        {"payid", "2"},
        {"calc", "1"},
        {"promo", "SPRING"},
        {"count", "2"},
        {"pid1", "10"},
        {"qty1", "2"},
        {"img1", firstId},
        {"dname1", ""},
        {"opt1", "1"},
        {"origx1", "0"},
        {"origy1", "0"},
        {"origb1", std::to_string(3000000000ll - 4294967296ll)},
        {"qi1", "0"},
        {"vw1", "0"},
        {"wb1", "0"},
        {"pid2", "11"},
        {"qty2", "1"},
        {"img2", secondId},
        {"dname2", "Beach \xC3\xA9t\xC3\xA9"},
        {"opt2", "0"},
        {"origx2", "4000"},
        {"origy2", "3000"},
        {"origb2", "0"},
        {"qi2", "87"},
        {"vw2", "-1"},
        {"wb2", "1"},
    };
    EXPECT_EQ(parts, expected);

    // The answer prices the order as CalcOrder would.
    Money total;
    // No Calculate call came before this. Money counts ten-thousandths, so 249500 is 24.95.
    ASSERT_EQ(order_->get_TotalPrice(&total), S_OK);
    EXPECT_EQ(total.int64, 249500);
}

// Start makes two requests, StartOrder for the ID and then AddOrderItems for the items, and the
// order counts as started once both succeed. Here the first succeeds and the second fails, which
// leaves an ID on an order that is not started.
TEST_F(OrderTest, AStartWhoseItemsFailKeepsTheIdButIsNotStarted) {
    addItem(10, 1);
    order_->put_Customer(customer().Get());
    // A scripted answer stays in force for its endpoint until another one replaces it, so the
    // retry below needs a good answer first.
    service_.answer("AddOrderItems.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(order_->Start(), E_FAIL);
    std::string id;
    EXPECT_EQ(order_->get_ID(&id), S_OK);
    EXPECT_EQ(id, "ORD-77");
    // Not started: a new delivery method is not sent at once.
    ASSERT_EQ(order_->put_DeliveryMethod(delivery(7).Get()), S_OK);
    EXPECT_TRUE(requestsOf("SetDeliveryMethod.cpl").empty());

    service_.answer("AddOrderItems.cpl", Response::xml(testsvc::kAddOrderItemsXml));
    ASSERT_EQ(order_->Start(), S_OK);
    EXPECT_EQ(requestsOf("StartOrder.cpl").size(), 2u) << "starting again creates another order";
}

// A second Start puts a new, empty order on the service; whichever of its
// steps fails, the order is not started, so no choice goes to an order
// that has no items.
TEST_F(OrderTest, AFailedSecondStartLeavesTheOrderNotStarted) {
    addItem(10, 1);
    // The first pass breaks the second request of Start and the second pass breaks the first, so
    // both points of failure are covered.
    for (const char* failing : {"AddOrderItems.cpl", "StartOrder.cpl"}) {
        SCOPED_TRACE(failing);
        // The pass before left one of these endpoints failing. Both are restored because
        // startOrder must succeed, or there would be no started order for the second Start to
        // undo.
        service_.answer("StartOrder.cpl", Response::xml(testsvc::kStartOrderXml));
        service_.answer("AddOrderItems.cpl", Response::xml(testsvc::kAddOrderItemsXml));
        startOrder();
        hasCustomer_ = true;
        service_.answer(failing, Response::text(500, "Internal Server Error"));
        EXPECT_EQ(order_->Start(), E_FAIL);
        // Comparing with the count taken just before the call keeps requests of an earlier pass
        // out of the result.
        auto before = requestsOf("SetDeliveryMethod.cpl").size();
        ASSERT_EQ(order_->put_DeliveryMethod(delivery(7).Get()), S_OK);
        EXPECT_EQ(requestsOf("SetDeliveryMethod.cpl").size(), before);
    }
}

// On a started order these setters are requests of their own, so their HRESULT also tells whether
// the service accepted the choice.
TEST_F(OrderTest, AStartedOrderSendsNewChoicesAtOnce) {
    addItem(10, 1);
    startOrder();
    ASSERT_EQ(order_->put_DeliveryMethod(delivery(8).Get()), S_OK);
    ASSERT_EQ(order_->put_PaymentMethod(payment(1).Get()), S_OK);
    auto deliveries = requestsOf("SetDeliveryMethod.cpl");
    auto payments = requestsOf("SetPaymentMethod.cpl");
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(deliveries[0].query(), "sid=S3SS10N&orderid=ORD-77&did=8");
    EXPECT_EQ(payments[0].query(), "sid=S3SS10N&orderid=ORD-77&payid=1");
    Money total;
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED)
        << "a new delivery method outdates the prices";

    // A choice the service refuses is not kept.
    service_.answer("SetDeliveryMethod.cpl",
                    Response::xml("<SetDeliveryMethod><Status>12</Status></SetDeliveryMethod>"));
    // Any nonzero Status is a refusal. The order must go on holding method 8, or client and
    // service would disagree about the delivery.
    EXPECT_EQ(order_->put_DeliveryMethod(delivery(7).Get()), E_FAIL);
    ComPtr<ILumetraDeliveryMethod> kept;
    ASSERT_EQ(order_->get_DeliveryMethod(kept.GetAddressOf()), S_OK);
    LONG id = 0;
    kept->get_ID(&id);
    EXPECT_EQ(id, 8);
}

TEST_F(OrderTest, VerifyCCGoesOverHttpsWithTheExpiryYearFirst) {
    addItem(10, 1);
    // Payment method 2 is paid by card and method 1 by invoice, and VerifyCC accepts the first
    // kind only.
    order_->put_PaymentMethod(payment(2).Get());
    startOrder();
    auto card = MakeObject<CLumetraCreditCard>();
    card->put_Number("4111 1111 1111 1111");
    card->put_ExpMonth(11);
    // Year 2010 and month 11 give ccexp 1011, the last two digits of the year followed by the
    // month. The spaces in the card number are dropped on the way too.
    card->put_ExpYear(2010);
    card->put_NameOnCard("Anna B & Co");

    // This refusal happens before any request, which is why one VerifyCC request is counted below
    // after two calls.
    EXPECT_EQ(order_->VerifyCC(), E_UNEXPECTED) << "no card yet";
    EXPECT_EQ(ErrorText(), "You must set a Credit Card before attempting this operation.");
    order_->put_CreditCard(card.Get());
    ASSERT_EQ(order_->VerifyCC(), S_OK);
    auto checks = requestsOf("VerifyCC.cpl");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].tls);
    EXPECT_EQ(checks[0].query(), "sid=S3SS10N&orderid=ORD-77&ccnbr=4111111111111111&ccexp=1011&"
                                 "ccholder=Anna%20B%20%26%20Co");

    // An invoice is not checked: nothing is sent.
    order_->put_PaymentMethod(payment(1).Get());
    // The card is still set here, so the payment method alone is enough for the refusal.
    EXPECT_EQ(order_->VerifyCC(), E_UNEXPECTED);
    EXPECT_NE(ErrorText().find("This Order is not paid by Credit Card."), std::string::npos);
    EXPECT_EQ(requestsOf("VerifyCC.cpl").size(), 1u);
}

// The test provokes three failing requests while a card number and a password are set, gathers the
// error texts, the message boxes and the log in one list, and then searches each text for the
// secrets.
TEST_F(OrderTest, SecretsNeverReachAReport) {
    const std::string cardNumber = "4012888888881881";
    const std::string password = "pw-Secret-99";
    addItem(10, 1);
    auto buyer = customer("anna", "");
    buyer->put_Password(password);
    order_->put_Customer(buyer.Get());
    hasCustomer_ = true;
    order_->put_PaymentMethod(payment(2).Get());
    startOrder();
    auto card = MakeObject<CLumetraCreditCard>();
    card->put_Number(cardNumber);
    card->put_ExpMonth(3);
    // Year 9 and month 3 are both padded to two digits and give 0903. Without the padding the
    // value would be 93, which has no clear split into year and month.
    card->put_ExpYear(9);
    order_->put_CreditCard(card.Get());

    std::vector<std::string> errors;
    service_.answer("VerifyCC.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(order_->VerifyCC(), E_FAIL);
    errors.push_back(ErrorText());
    EXPECT_NE(requestsOf("VerifyCC.cpl").at(0).query().find("ccexp=0903"), std::string::npos);
    // A connection that breaks without an answer is described by the transport.
    service_.answer("VerifyCC.cpl", testsvc::Dropped());
    // The exact code is left to the transport, so the test accepts any failing HRESULT, which is a
    // negative number.
    EXPECT_LT(order_->VerifyCC(), 0);
    errors.push_back(ErrorText());
    service_.answer("StartOrder.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(order_->Start(), E_FAIL);
    errors.push_back(ErrorText());

    ASSERT_EQ(service_.boxes().size(), 2u);
    for (const auto& box : service_.boxes())
        errors.push_back(box);
    errors.push_back(service_.logText());
    // The report must stay useful: it keeps the HTTP status, the reason and the start of the
    // address, while the checks below show that the query is left out.
    EXPECT_NE(errors[0].find("HTTP 500 :: Internal Server Error :: https://"), std::string::npos)
        << errors[0];
    for (const auto& text : errors) {
        EXPECT_EQ(text.find(cardNumber), std::string::npos) << text;
        EXPECT_EQ(text.find(password), std::string::npos) << text;
        // Searching for the parameter name also catches a quoted query in which the number itself
        // was shortened or escaped.
        EXPECT_EQ(text.find("ccnbr"), std::string::npos) << text;
    }
}

TEST_F(OrderTest, ClearCancelAndConfirmNeedAnOrderOnTheService) {
    addItem(10, 1);
    order_->put_Customer(customer().Get());
    // The three methods share one signature, so a loop over member pointers can check them alike.
    // The order has an item and a customer at this point, and the missing ID is what stops them.
    for (auto call : {&ILumetraOrder::Clear, &ILumetraOrder::Cancel, &ILumetraOrder::Confirm}) {
        EXPECT_EQ((order_.Get()->*call)(), E_UNEXPECTED);
        EXPECT_EQ(ErrorText(), "The Order needs to be created in ZORV Server to get an ID.");
    }
    EXPECT_TRUE(requestsOf("ClearOrder.cpl").empty());
    EXPECT_TRUE(requestsOf("ConfirmOrder.cpl").empty());

    ASSERT_EQ(order_->Start(), S_OK);
    ASSERT_EQ(order_->Clear(), S_OK);
    EXPECT_EQ(requestsOf("ClearOrder.cpl").at(0).query(), "sid=S3SS10N&orderid=ORD-77");
    ComPtr<ILumetraItemsCollection> items;
    order_->get_Items(items.GetAddressOf());
    // Starting at -1 keeps a get_Count that writes nothing from looking like an empty collection.
    LONG count = -1;
    items->get_Count(&count);
    EXPECT_EQ(count, 0);
    Money total;
    // Start had stored prices from its answer, and Clear drops them together with the items they
    // were for.
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED);

    ASSERT_EQ(order_->Cancel(), S_OK);
    EXPECT_EQ(requestsOf("CancelOrder.cpl").at(0).query(), "sid=S3SS10N&orderid=ORD-77");
    // Cancelled: a new payment method stays on the client.
    order_->put_PaymentMethod(payment(1).Get());
    EXPECT_TRUE(requestsOf("SetPaymentMethod.cpl").empty());
    std::string id;
    // Cancel ends the started state but leaves the ID readable, so having an ID does not prove
    // that an order is started.
    EXPECT_EQ(order_->get_ID(&id), S_OK);
}

TEST_F(OrderTest, ConfirmOrderReportsTheBytesOfTheLastUpload) {
    TempFile first(1000000), second(2000000), prepared(500000);
    addItem(10, 1, first.path());
    auto preparedItem = addItem(10, 1, second.path());
    // The original counts for ob and the prepared file for ub: 1000000 + 2000000 = 3000000
    // original bytes, but 1000000 + 500000 = 1500000 uploaded ones.
    preparedItem->put_AlternateImagePathName(prepared.path());
    startOrder();
    ASSERT_EQ(order_->UploadImagesEx(nullptr, nullptr, nullptr, 0, 0, 0), S_OK);
    ASSERT_EQ(uploads().size(), 2u);
    ASSERT_EQ(order_->Confirm(), S_OK);

    std::string query = requestsOf("ConfirmOrder.cpl").at(0).query();
    const std::string prefix = "sid=S3SS10N&orderid=ORD-77&ob=3000000&ub=1500000&ut=";
    // This has to be an assertion, because substr below throws when the query is shorter than the
    // prefix.
    ASSERT_TRUE(query.starts_with(prefix)) << query;
    long milliseconds = std::stol(query.substr(prefix.size()));
    // The duration comes from a real clock, so it is checked by range. One minute is generous for
    // two small files, yet far below what a wrong unit or a missing start mark would give.
    EXPECT_GE(milliseconds, 0);
    EXPECT_LT(milliseconds, 60000);
}

// UploadImages sets no start mark: the duration it leaves is none, not the
// time since 1601.
TEST_F(OrderTest, ConfirmAfterAnUploadWithoutStartMarkSendsNoDuration) {
    TempFile file(1000);
    addItem(10, 1, file.path());
    startOrder();
    LONG count = 0;
    ASSERT_EQ(order_->UploadImages(&count), S_OK);
    ASSERT_EQ(order_->Confirm(), S_OK);
    std::string query = requestsOf("ConfirmOrder.cpl").at(0).query();
    EXPECT_TRUE(query.ends_with("&ut=0")) << query;
}

// Every request operation forgets the status of the one before, also when
// it stops before its own request: a caller reads LastZORVStatus to learn
// what the service said to this operation, not to an earlier one.
TEST_F(OrderTest, EveryRequestOperationStartsWithoutTheLastStatus) {
    auto noCountry = customer();
    // VerifyCC gets an order of its own, with a connection and the invoice payment method but no
    // card and no ID. The cases on order_ fail because nothing has been set on it.
    auto withItem = lumetra::MakeObject<CLumetraOrder>();
    withItem->put_Connection(connection_.Get());
    withItem->put_PaymentMethod(payment(1).Get());
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"Create", [&] { return noCountry->Create(); }},
        {"Update", [&] { return noCountry->Update(); }},
        {"Calculate", [&] { return order_->Calculate(); }},
        {"Start", [&] { return order_->Start(); }},
        {"VerifyCC", [&] { return withItem->VerifyCC(); }},
        {"Confirm", [&] { return order_->Confirm(); }},
        {"Clear", [&] { return order_->Clear(); }},
        {"Cancel", [&] { return order_->Cancel(); }},
    };
    service_.answer("GetCustomer.cpl",
                    Response::xml("<GetCustomer><Status>3</Status></GetCustomer>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ILumetraCustomer> found;
        // Each case first plants status 3 through a refused FindCustomer, since the operation
        // before it has reset the status. Without this the final zero would prove nothing.
        ASSERT_EQ(connection_->FindCustomer("anna", "x", found.GetAddressOf()), E_FAIL);
        LONG status = 0;
        connection_->get_LastZORVStatus(&status);
        ASSERT_EQ(status, 3);
        // The count covers the whole server, so a request to any endpoint would show.
        std::size_t before = service_.server().requestCount();
        EXPECT_LT(c.call(), 0);
        EXPECT_EQ(service_.server().requestCount(), before) << "fails before its request";
        connection_->get_LastZORVStatus(&status);
        EXPECT_EQ(status, 0);
    }
}

TEST(UploadStatisticsTest, DurationBetweenTheMarks) {
    // The statistics read this variable through the lambda's reference, so assigning to it moves
    // their clock. It counts units of 100 nanoseconds, as a FILETIME does.
    std::uint64_t now = 0;
    UploadStatistics statistics([&] { return now; });
    // The clock must leave zero before Begin, because a start mark of zero means that there is
    // none.
    now = 130000000000000000ull;
    statistics.Begin();
    statistics.AddItem(1000000, 1000000);
    statistics.AddItem(2000000, 500000);
    now += 25000000; // 2.5 s
    statistics.End();
    // Seven seconds pass after End and must not count. The duration stays at 25000000 units, which
    // divided by 10000 is 2500 milliseconds.
    now += 70000000;
    EXPECT_EQ(statistics.originalBytes(), 3000000u);
    EXPECT_EQ(statistics.uploadedBytes(), 1500000u);
    EXPECT_EQ(statistics.duration() / 10000, 2500u);

    // A new run zeroes the bytes and keeps the old end mark until its own.
    statistics.Begin();
    EXPECT_EQ(statistics.originalBytes(), 0u);
    // The new start mark lies seven seconds after the old end mark. An unsigned subtraction would
    // wrap to a huge number here, so the order of the marks has to be checked first.
    EXPECT_EQ(statistics.duration(), 0u) << "an end before the start is no duration";
    now += 10000;
    statistics.End();
    EXPECT_EQ(statistics.duration(), 10000u);

    UploadStatistics neverRun([&] { return now; });
    EXPECT_EQ(neverRun.duration(), 0u) << "no start mark, no duration";
    neverRun.End();
    EXPECT_EQ(neverRun.duration(), 0u);
    // This checks unit and epoch of the real clock: 133000000000000000 units are 13.3 billion
    // seconds, about 421 years after 1601.
    EXPECT_GT(NowAsFileTime(), 133000000000000000ull); // after 2022
}
