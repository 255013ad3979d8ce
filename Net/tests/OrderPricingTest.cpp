// Pricing an order on the service: the CalcOrder form post, the answer as
// the source of every price, and its breakdown rows.
#include "OrderFixture.h"

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;
using testsvc::FormParts;
using testsvc::NamesOf;
using testsvc::OrderTest;
using testsvc::ParseForm;

namespace {

std::string ErrorText() {
    return testsvc::SessionTest::errorText();
}

Money Units(double units) {
    Money m;
    MoneyFromDouble(units, &m);
    return m;
}

// Amounts are whole hundredths, so 495 means 4.95, while VatPercent counts tenths, so 76 means
// 7.6. The total is passed as text to allow malformed or oversized values, and the two flags leave
// out nodes whose absence the getters treat differently.
std::string CalcAnswer(const std::string& total, bool withDeliveryName = true,
                       bool withPromo = true) {
    return "<CalcOrder><Status>0</Status><Currency>EUR</Currency><Total>" + total +
           "</Total><VatText>VAT</VatText><VatPercent>76</VatPercent><VatAmount>10</VatAmount>"
           "<DeliveryPrice>495</DeliveryPrice>" +
           (withDeliveryName ? "<DeliveryName>Post</DeliveryName>" : "") +
           "<PromoDiscount>0</PromoDiscount>" +
           (withPromo ? "<PromoDescription>none</PromoDescription>" : "") + "</CalcOrder>";
}

} // namespace

TEST_F(OrderTest, CalcOrderSendsItsPartsInOrderWithoutPromotion) {
    // An empty promotion code keeps both promo and username out of the form: the user name is sent
    // along with a promotion, not by itself.
    ASSERT_EQ(order_->put_Customer(customer("anna", "").Get()), S_OK);
    addItem(10, 2);
    // The same product added twice stays two items. The form lists pid1 and pid2, both 10, with
    // quantities 2 and 3, and does not merge them into one of 5.
    addItem(10, 3);
    ASSERT_EQ(order_->Calculate(), S_OK);

    auto requests = requestsOf("CalcOrder.cpl");
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.query(), "");
    FormParts expected = {{"sid", "S3SS10N"}, {"count", "2"}, {"pid1", "10"},
                          {"qty1", "2"},      {"pid2", "10"}, {"qty2", "3"}};
    EXPECT_EQ(ParseForm(request), expected);
    EXPECT_EQ(request.header("Content-Length").value_or(""), std::to_string(request.body.size()));
    EXPECT_TRUE(
        request.header("Content-Type").value_or("").starts_with("multipart/form-data; boundary=-"));
    EXPECT_FALSE(request.header("Pragma"));
    EXPECT_FALSE(request.header("Cache-Control"));
    EXPECT_FALSE(request.header("Expect"));
    // The protocol's headers, in the protocol's order.
    std::vector<std::string> names;
    // Host and Accept are left out of the comparison, so their presence and position do not
    // matter. The remaining names must match in number and order.
    for (const auto& header : request.headers)
        if (header.name != "Host" && header.name != "Accept")
            names.push_back(header.name);
    EXPECT_EQ(names, (std::vector<std::string>{"User-Agent", "Content-Length", "Content-Type"}));
    EXPECT_TRUE(requestsOf("CheckPromoCode.cpl").empty());
}

TEST_F(OrderTest, CalcOrderWithDeliveryAndPromotionTakesTheDescription) {
    auto buyer = customer("anna b", "X&Y");
    ASSERT_EQ(order_->put_Customer(buyer.Get()), S_OK);
    ASSERT_EQ(order_->put_DeliveryMethod(delivery(8).Get()), S_OK);
    addItem(11, 4);
    ASSERT_EQ(order_->Calculate(), S_OK);

    auto requests = requestsOf("CalcOrder.cpl");
    ASSERT_EQ(requests.size(), 1u);
    // A multipart form needs no escaping, so X&Y and the space in the user name travel as they
    // are, unlike in the StartOrder query. The optional parts sit between sid and count.
    FormParts expected = {{"sid", "S3SS10N"},     {"did", "8"},   {"promo", "X&Y"},
                          {"username", "anna b"}, {"count", "1"}, {"pid1", "11"},
                          {"qty1", "4"}};
    EXPECT_EQ(ParseForm(requests[0]), expected);

    std::string description;
    // The order writes the description into the very customer object it was given, so the caller's
    // own pointer sees it.
    ASSERT_EQ(buyer->get_PromoCodeDescription(&description), S_OK);
    EXPECT_EQ(description, "Spring sale");
    EXPECT_TRUE(requestsOf("CheckPromoCode.cpl").empty())
        << "the answer already described the promotion";
}

TEST_F(OrderTest, CalcOrderRefusesWhatCannotBePriced) {
    // No customer, no items, no session: nothing is sent.
    addItem(10, 1);
    // The order has an item and an open session, so the missing customer is the one reason left
    // for the refusal.
    EXPECT_EQ(order_->Calculate(), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(), "You must set a Customer before attempting this operation.");

    auto empty = MakeObject<CLumetraOrder>();
    empty->put_Connection(connection_.Get());
    empty->put_Customer(customer().Get());
    EXPECT_EQ(empty->Calculate(), E_UNEXPECTED);
    // One box after two refusals means that the missing customer was reported through the error
    // text alone, while the empty order was refused inside the connection, which does show a box.
    ASSERT_EQ(service_.boxes().size(), 1u);
    EXPECT_NE(service_.boxes()[0].find("CLumetraConnection::CalculateOrder("), std::string::npos);
    EXPECT_NE(service_.boxes()[0].find("The order has no item(s)."), std::string::npos);

    ASSERT_EQ(order_->put_Customer(customer().Get()), S_OK);
    // Customer and item are both present by now, so the closed session is what stops the
    // calculation.
    ASSERT_EQ(connection_->Logout(), S_OK);
    EXPECT_EQ(order_->Calculate(), E_UNEXPECTED);
    EXPECT_NE(ErrorText().find("Session not open."), std::string::npos);
    EXPECT_TRUE(requestsOf("CalcOrder.cpl").empty());
}

TEST_F(OrderTest, PricesComeFromTheAnswer) {
    order_->put_Customer(customer().Get());
    addItem(10, 1);
    struct Case {
        std::string total;
        Money expected;
    } totals[] = {{"1995", Units(19.95)}, {"\n 0 ", Money{}}};
    for (const Case& c : totals) {
        service_.answer("CalcOrder.cpl", Response::xml(CalcAnswer(c.total)));
        ASSERT_EQ(order_->Calculate(), S_OK);
        Money total;
        EXPECT_EQ(order_->get_TotalPrice(&total), S_OK);
        EXPECT_EQ(total, c.expected) << c.total;
    }
    Money rate, delivery;
    EXPECT_EQ(order_->get_TaxRate(&rate), S_OK);
    EXPECT_EQ(rate, Units(7.6));
    order_->get_DeliveryPrice(&delivery);
    EXPECT_EQ(delivery, Units(4.95));

    service_.answer("CalcOrder.cpl", Response::xml(CalcAnswer("100", false, false)));
    ASSERT_EQ(order_->Calculate(), S_OK);
    std::string text = "stale";
    EXPECT_EQ(order_->get_DeliveryMethodName(&text), S_OK);
    EXPECT_EQ(text, "");
    EXPECT_EQ(order_->get_PromoDescription(&text), E_FAIL);
    EXPECT_EQ(
        ErrorText(),
        "Unexpected data format. The node \"/*/PromoDescription\" was not found in XML document.");

    // Too large for the money type: the calculation is refused and the one
    // before it stays.
    service_.answer("CalcOrder.cpl", Response::xml(CalcAnswer("92233720368547759")));
    EXPECT_EQ(order_->Calculate(), E_ARITHMETIC_OVERFLOW);
    Money total;
    EXPECT_EQ(order_->get_TotalPrice(&total), S_OK);
    EXPECT_EQ(total, Units(1.00));
}

TEST_F(OrderTest, ChangesThatOutdateTheCalculation) {
    order_->put_Customer(customer().Get());
    addItem(10, 1);
    ASSERT_EQ(order_->Calculate(), S_OK);
    Money total;
    ASSERT_EQ(order_->get_TotalPrice(&total), S_OK);

    // Adding items and a payment method keep it; delivery and customer do not.
    addItem(11, 2);
    order_->put_PaymentMethod(payment(1).Get());
    EXPECT_EQ(order_->get_TotalPrice(&total), S_OK);
    order_->put_DeliveryMethod(delivery(7).Get());
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(), "The Order needs to be calculated.");
    ComPtr<ILumetraOrderBreakdownCollection> rows;
    // The breakdown is refused along with the total, since its rows come from the same outdated
    // answer. Currency and tax rate below can still be read.
    EXPECT_EQ(order_->get_Breakdown(rows.GetAddressOf()), E_UNEXPECTED);
    std::string currency;
    Money rate;
    EXPECT_EQ(order_->get_Currency(&currency), S_OK);
    EXPECT_EQ(currency, "CHF");
    EXPECT_EQ(order_->get_TaxRate(&rate), S_OK);

    // A fresh calculation is needed here, or the customer change below would be tested on an order
    // that already has no valid prices.
    ASSERT_EQ(order_->Calculate(), S_OK);
    order_->put_Customer(customer().Get());
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED);

    // A failed calculation changes nothing.
    service_.answer("CalcOrder.cpl", Response::xml("<CalcOrder><Status>9</Status></CalcOrder>"));
    // The nonzero Status makes the call fail, and the order stays without prices as it was before.
    // The number remains available through the connection and in the message box.
    EXPECT_EQ(order_->Calculate(), E_FAIL);
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED);
    LONG status = 0;
    connection_->get_LastZORVStatus(&status);
    EXPECT_EQ(status, 9);
    ASSERT_FALSE(service_.boxes().empty());
    EXPECT_NE(service_.boxes().back().find("ZORV 9 (CalcOrder)"), std::string::npos);
}

// With a promotion code set, Calculate needs the description from the answer and fails without it,
// although the total of 100 was there. For a customer without a code, the same gap matters only
// when the description is read.
TEST_F(OrderTest, AMissingPromotionDescriptionFailsWithoutStoringTheAnswer) {
    auto buyer = customer("anna", "SPRING");
    order_->put_Customer(buyer.Get());
    addItem(10, 1);
    service_.answer("CalcOrder.cpl", Response::xml(CalcAnswer("100", true, false)));
    EXPECT_EQ(order_->Calculate(), E_FAIL);
    Money total;
    EXPECT_EQ(order_->get_TotalPrice(&total), E_UNEXPECTED);
}

TEST_F(OrderTest, BreakdownRowsAsTheServiceSentThem) {
    order_->put_Customer(customer().Get());
    addItem(10, 4);
    ASSERT_EQ(order_->Calculate(), S_OK);
    ComPtr<ILumetraOrderBreakdownCollection> rows;
    ASSERT_EQ(order_->get_Breakdown(rows.GetAddressOf()), S_OK);

    LONG count = 0;
    rows->get_Count(&count);
    // The order holds one item but the breakdown has two rows, because the rows come from the
    // service's answer and not from the client's items.
    EXPECT_EQ(count, 2);
    ComPtr<ILumetraOrderBreak> row;
    // Indexes start at 0, so the count itself is the first one out of range.
    EXPECT_EQ(rows->get_Item(count, row.GetAddressOf()), E_FAIL);
    ASSERT_EQ(rows->get_Item(0, row.GetAddressOf()), S_OK);
    std::string name;
    LONG quantity = 0;
    Money unit, total;
    row->get_Name(&name);
    row->get_Quantity(&quantity);
    row->get_UnitPrice(&unit);
    ASSERT_EQ(row->get_TotalPrice(&total), S_OK);
    EXPECT_EQ(name, "10 x 15");
    EXPECT_EQ(quantity, 4);
    EXPECT_EQ(unit, Units(1.50));
    // Four prints at 1.50 make 6.00.
    EXPECT_EQ(total, Units(6.00));
    ComPtr<ILumetraProduct> product;
    ASSERT_EQ(row->get_Product(product.GetAddressOf()), S_OK);
    LONG id = 0;
    product->get_ID(&id);
    EXPECT_EQ(id, 10);

    ASSERT_EQ(rows->FindProductID(11, row.GetAddressOf()), S_OK);
    row->get_Name(&name);
    EXPECT_EQ(name, "13 x 18");
    // The local variable product hides the fixture's method of that name, so the call needs this->
    // to compile.
    ASSERT_EQ(rows->Find(this->product(10).Get(), row.GetAddressOf()), S_OK);
    row->get_Name(&name);
    EXPECT_EQ(name, "10 x 15");
    EXPECT_EQ(rows->FindProductID(99, row.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Product was not found.");
    // A null product is a wrong argument, whereas an unknown ID is a failed search, and callers
    // can tell the two apart by the code.
    EXPECT_EQ(rows->Find(nullptr, row.GetAddressOf()), E_INVALIDARG);

    // The breakdown keeps the answer it was made from.
    service_.answer(
        "CalcOrder.cpl",
        Response::xml(
            "<CalcOrder><Status>0</Status><Row><Name>Other</Name><Qty>1</Qty><Price>1</Price>"
            "<Pid>20</Pid></Row></CalcOrder>"));
    // The order now holds an answer with one row, but the collection fetched earlier still shows
    // its two. A caller who wants the new rows must call get_Breakdown again.
    ASSERT_EQ(order_->Calculate(), S_OK);
    rows->get_Count(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rows->get_First(row.GetAddressOf()), S_OK);
    row->get_Name(&name);
    EXPECT_EQ(name, "10 x 15");

    // A row without its children fails member by member.
    service_.answer(
        "CalcOrder.cpl",
        Response::xml("<CalcOrder><Status>0</Status><Row><Name>x</Name></Row></CalcOrder>"));
    ASSERT_EQ(order_->Calculate(), S_OK);
    ASSERT_EQ(order_->get_Breakdown(rows.GetAddressOf()), S_OK);
    // On a fresh collection get_Next returns the first row, so a loop needs no get_First before
    // it.
    ASSERT_EQ(rows->get_Next(row.GetAddressOf()), S_OK);
    // Building the collection did not check the row for missing children, so the error arrives
    // when a value is read.
    EXPECT_EQ(row->get_TotalPrice(&total), E_FAIL);
    EXPECT_EQ(ErrorText(),
              "Unexpected data format. The node \"Price\" was not found in XML document.");
    // S_FALSE marks the end of the rows. It is a success code, so a loop that tests only for
    // failure would not stop here.
    EXPECT_EQ(rows->get_Next(row.GetAddressOf()), S_FALSE);
}
