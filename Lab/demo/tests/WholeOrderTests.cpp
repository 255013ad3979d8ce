/*
 * Carries the session id, customer name and order id from earlier answers into later calls, so a
 * refused step stops the test at an ASSERT. The same two items are priced, added, given their
 * files and at last compared with the stored order. The total from CalcOrder is the expected value
 * twice: for the AddOrderItems answer and for the order in the store.
 */
#include "LabFixture.h"

#include <fstream>
#include <iterator>

namespace lumetra::lab::test {
namespace {

using WholeOrderTest = LabFixture;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The conversation of a client placing one order, from discovery to confirmation, and the
// order as the lab then holds it.
TEST_F(WholeOrderTest, AnOrderPlacedStepByStepArrivesWithBothFiles) {
    XmlAnswer server(client().get(lab().rootUrl() + "GetServer.cpl?version=20").body);
    ASSERT_EQ(server.status(), 0);
    ASSERT_EQ(get("GetCountries").status(), 0);
    ASSERT_EQ(get("GetServices", "oemid=0").status(), 0);

    std::string sid = login(1, "DEU");
    ASSERT_EQ(get("GetAllOptions", "sid=" + sid).status(), 0);
    CustomerLogin anna = newCustomer(sid);
    ASSERT_FALSE(anna.userName.empty());
    XmlAnswer promo = get("CheckPromoCode",
                          "sid=" + sid + "&username=" + Encode(anna.userName) + "&promo=WELCOME10");
    ASSERT_EQ(promo.status(), 0);

    std::vector<ItemSpec> items = {{101, 30, "{0a1b2c3d-0000-4000-8000-000000000001}"},
                                   {201, 1, "{0a1b2c3d-0000-4000-8000-000000000002}"}};
    std::vector<FormPart> calc = itemParts(sid, "", items);
    // These go in behind the first part that itemParts made. The order id passed to it is empty,
    // as no order exists yet.
    calc.insert(calc.begin() + 1,
                {{"did", "2"}, {"promo", "WELCOME10"}, {"username", anna.userName}});
    XmlAnswer priced = post("CalcOrder", calc);
    ASSERT_EQ(priced.status(), 0);

    // The promo code and did are the same as in the calculation, since the two totals are compared
    // below.
    std::string orderId = startOrder(sid, anna.userName, "&promo=WELCOME10&did=2&payid=2");
    ASSERT_FALSE(orderId.empty());
    XmlAnswer added = post("AddOrderItems", itemParts(sid, orderId, items));
    ASSERT_EQ(added.status(), 0);
    EXPECT_EQ(added.text("/AddOrderItems/Total"), priced.text("/CalcOrder/Total"))
        << "the order costs what the calculation said";
    ASSERT_EQ(get("VerifyCC",
                  "sid=" + sid + "&orderid=" + orderId +
                      "&ccnbr=4111111111111111&ccexp=9912&ccholder=Anna%20Berg",
                  true)
                  .status(),
              0);

    // The lengths differ, so files stored under the wrong item would fail the comparison at the
    // end.
    std::string first = JpegLikeBytes(700000, 1);
    std::string second = JpegLikeBytes(1200000, 2);
    XmlAnswer up1 = upload(sid, items[0].image, first);
    XmlAnswer up2 = upload(sid, items[1].image, second);
    ASSERT_EQ(up1.text("/Upload/Images/Image/TransferStatus"), "0");
    ASSERT_EQ(up2.text("/Upload/Images/Image/TransferStatus"), "0");
    // ub is the size of both files together: 700000 + 1200000 = 1900000.
    ASSERT_EQ(
        get("ConfirmOrder", "sid=" + sid + "&orderid=" + orderId + "&ob=3000000&ub=1900000&ut=1234")
            .status(),
        0);
    EXPECT_EQ(get("SessionLogout", "sid=" + sid).status(), 0);

    std::optional<StoredOrder> order = lab().store().order(orderId);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->state, "confirmed");
    EXPECT_EQ(order->customerUserName, anna.userName);
    EXPECT_EQ(order->serviceId, 1);
    EXPECT_EQ(order->paymentId, 2);
    EXPECT_TRUE(order->cardVerified);
    EXPECT_EQ(order->currency, "CHF");
    // The stored total becomes text because the answer's is text; a missing Total would be an
    // empty optional and fail here.
    EXPECT_EQ(std::to_string(order->total), priced.text("/CalcOrder/Total"));
    // Fatal on a wrong count, because the loop below indexes both items.
    ASSERT_EQ(order->items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const StoredItem& item = order->items[i];
        // Adds the image id to the message of a failure inside this round, which would otherwise
        // not tell which item it was.
        SCOPED_TRACE(item.clientImageId);
        EXPECT_EQ(item.clientImageId, items[i].image);
        EXPECT_EQ(item.productId, items[i].productId);
        EXPECT_EQ(item.quantity, items[i].quantity);
        ASSERT_TRUE(item.upload);
        EXPECT_EQ(ReadFile(item.upload->path), i == 0 ? first : second);
    }
    EXPECT_EQ(order->items[0].upload->imgId, up1.text("/Upload/Images/Image/ImgId"));

    HttpResult page = client().get(lab().pageUrl());
    EXPECT_NE(page.body.find("Order " + orderId), std::string::npos);
    EXPECT_NE(page.body.find("confirmed"), std::string::npos);
}

} // namespace
} // namespace lumetra::lab::test
