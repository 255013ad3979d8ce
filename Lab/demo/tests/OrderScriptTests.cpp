/*
 * Drives the order scripts over HTTP, from pricing a basket to confirming or cancelling an order.
 * The path is a login, a customer signed in to that session, a started order, items, their images,
 * a payment method and, for a card, its verification. Scripts report refusals as a number in the
 * XML while HTTP stays at 200, so most checks compare that number. Others read the lab's store
 * directly, to see what a call really saved or left alone.
 */
#include "LabFixture.h"

#include <filesystem>

namespace lumetra::lab::test {
namespace {

// What a script needs to find an order. Session and order id are kept apart so that a test can
// pair one session with another's order.
struct Placed {
    std::string sid;
    CustomerLogin customer;
    std::string orderId;
};

class OrderScriptTest : public LabFixture {
protected:
    // A session with a new customer and a started order.
    Placed place(const std::string& extraQuery = {}) {
        // Each step needs the one before: the customer is created in the session, and the order
        // names that customer. A failed step is recorded but does not stop the test, and later
        // steps then run with empty strings.
        Placed p;
        p.sid = login();
        p.customer = newCustomer(p.sid);
        p.orderId = startOrder(p.sid, p.customer.userName, extraQuery);
        return p;
    }
    // Field numbers start again at 1 in every call, whatever the order already holds.
    XmlAnswer addItems(const Placed& p, const std::vector<ItemSpec>& items) {
        return post("AddOrderItems", itemParts(p.sid, p.orderId, items));
    }
    XmlAnswer orderGet(const std::string& script, const Placed& p, const std::string& extra = {},
                       bool https = false) {
        // `extra` follows the order id directly, so it has to bring its own leading "&".
        return get(script, "sid=" + p.sid + "&orderid=" + p.orderId + extra, https);
    }
};

TEST_F(OrderScriptTest, CalcOrderPricesByProductWithDeliveryPromotionAndTax) {
    std::string sid = login();
    std::vector<FormPart> parts = {
        {"sid", sid}, {"did", "2"}, {"promo", "welcome10"}, {"username", "anna"}};
    // itemParts adds a sid of its own, which is skipped because the list already has one. Product
    // 101 comes twice, 20 and 10, to show that a row's quantity is the sum.
    for (const FormPart& part : itemParts(sid, "", {{101, 20}, {102, 1}, {101, 10}})) {
        if (part.name != "sid") {
            parts.push_back(part);
        }
    }
    XmlAnswer answer = post("CalcOrder", parts);
    ASSERT_EQ(answer.status(), 0);
    EXPECT_EQ(answer.count("/CalcOrder/Row"), 2);
    EXPECT_EQ(answer.text("/CalcOrder/Row[Pid=101]/Qty"), "30");
    EXPECT_EQ(answer.text("/CalcOrder/Row[Pid=101]/Price"), "39") << "the level 30 prints reach";
    EXPECT_EQ(answer.text("/CalcOrder/Row[Pid=102]/Price"), "90");
    EXPECT_EQ(answer.text("/CalcOrder/Currency"), "CHF");
    EXPECT_EQ(answer.text("/CalcOrder/DeliveryName"), "Priority mail");
    EXPECT_EQ(answer.text("/CalcOrder/DeliveryPrice"), "690");
    EXPECT_EQ(answer.text("/CalcOrder/PromoDiscount"), "126");
    EXPECT_EQ(answer.text("/CalcOrder/PromoDescription"), "10% off all prints");
    // In hundredths of a franc: 30 * 39 + 90 = 1260 for the prints, less 10% (126), plus 690 for
    // delivery, makes 1824.
    EXPECT_EQ(answer.text("/CalcOrder/Total"), "1824");
    EXPECT_EQ(answer.text("/CalcOrder/VatPercent"), "81");
    // The tax is contained in the total, not added to it: 81 stands for 8.1%, and 1824 * 81 / 1081
    // = 136.7, rounded to 137.
    EXPECT_EQ(answer.text("/CalcOrder/VatAmount"), "137");
    EXPECT_TRUE(answer.text("/CalcOrder/VatText"));

    XmlAnswer plain = post("CalcOrder", itemParts(sid, "", {{101, 1}}));
    EXPECT_EQ(plain.text("/CalcOrder/DeliveryName"), "Standard mail") << "the default delivery";
    // One print at 45, the price below the 30 level, plus 290 for standard delivery.
    EXPECT_EQ(plain.text("/CalcOrder/Total"), "335");
    EXPECT_EQ(plain.text("/CalcOrder/PromoDescription"), "");

    std::vector<FormPart> unknownPromo = itemParts(sid, "", {{101, 1}});
    unknownPromo.push_back({"promo", "NOPE"});
    XmlAnswer priced = post("CalcOrder", unknownPromo);
    EXPECT_EQ(priced.status(), 0) << "priced without discount, so the customer sees a price";
    EXPECT_EQ(priced.text("/CalcOrder/PromoDiscount"), "0");
    // The reason for the missing discount comes in the description, as the status stays 0.
    EXPECT_EQ(priced.text("/CalcOrder/PromoDescription"), "The promotion code is not valid.");
}

TEST_F(OrderScriptTest, CalcOrderRefusals) {
    std::string sid = login();
    // Takes the parts by value, so `two` stays intact for the next case. It replaces the first
    // part of that name, or appends one when there is none, as for "did".
    auto with = [&](std::vector<FormPart> parts, const std::string& name,
                    const std::string& value) {
        for (FormPart& part : parts) {
            if (part.name == name) {
                part.value = value;
                return parts;
            }
        }
        parts.push_back({name, value});
        return parts;
    };
    std::vector<FormPart> two = itemParts(sid, "", {{101, 1}, {102, 2}});
    std::vector<FormPart> missingQty = two;
    // Drops qty2, the last part that itemParts writes when there is no order id.
    missingQty.pop_back();
    struct Case {
        const char* what;
        std::vector<FormPart> parts;
        int status;
    } cases[] = {
        {"another service's product", with(two, "pid2", "11"), 32},
        {"no items", with(two, "count", "0"), 35},
        {"quantity 0", with(two, "qty1", "0"), 1},
        {"quantity not a number", with(two, "qty1", "2x"), 1},
        {"a quantity missing", missingQty, 1},
        {"unknown delivery", with(two, "did", "77"), 33},
        {"unknown session", with(two, "sid", std::string(64, 'e')), 10},
    };
    for (const Case& c : cases) {
        XmlAnswer answer = post("CalcOrder", c.parts);
        EXPECT_EQ(answer.status(), c.status) << c.what;
        // A refused calculation has no Total element at all, so a price of 0 cannot be mistaken
        // for a result.
        EXPECT_FALSE(answer.text("/CalcOrder/Total")) << c.what;
    }
    // Goes around post(), which always sends multipart. The fields are those of a good request, so
    // the refusal is due to the form of the body.
    HttpResult urlEncoded =
        client().postBody(scriptUrl("CalcOrder"), "application/x-www-form-urlencoded",
                          "sid=" + sid + "&count=1&pid1=101&qty1=1");
    EXPECT_EQ(XmlAnswer(urlEncoded.body).status(), 60);
}

TEST_F(OrderScriptTest, StartOrderNeedsACustomerSignedInToTheSession) {
    std::string first = login();
    CustomerLogin anna = newCustomer(first);
    std::string second = login();
    // A known customer who is not signed in to this session gives 25, an unknown name 20. Signing
    // in belongs to the session: the first one's does not count for the second.
    EXPECT_EQ(get("StartOrder", "sid=" + second + "&username=" + anna.userName).status(), 25);
    EXPECT_EQ(get("StartOrder", "sid=" + second + "&username=nobody").status(), 20);
    // With the right password, GetCustomer signs the existing customer in to the second session,
    // and the calls below depend on that.
    ASSERT_EQ(
        get("GetCustomer",
            "sid=" + second + "&username=" + anna.userName + "&userpw=" + Encode(anna.password),
            true)
            .status(),
        0);
    struct Case {
        std::string extra;
        int status;
    } cases[] = {{"&did=9", 33}, {"&payid=9", 34}, {"&did=x", 1}};
    // An id that does not exist has its own status for delivery and payment, while a value that is
    // no number gives the general 1.
    for (const Case& c : cases) {
        EXPECT_EQ(
            get("StartOrder", "sid=" + second + "&username=" + anna.userName + c.extra).status(),
            c.status)
            << c.extra;
    }
    XmlAnswer started = get("StartOrder", "sid=" + second + "&username=" + anna.userName +
                                              "&promo=FREESHIP&did=3&payid=1");
    ASSERT_EQ(started.status(), 0);
    EXPECT_EQ(started.text("/StartOrder/PromoDescription"), "Free delivery");
    // Read from the store and not from an answer, to show that the choices given at the start were
    // saved with the order.
    std::optional<StoredOrder> order = lab().store().order(*started.text("/StartOrder/OrderId"));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->state, "open");
    EXPECT_EQ(order->customerUserName, anna.userName);
    EXPECT_EQ(order->deliveryId, 3);
    EXPECT_EQ(order->paymentId, 1);
    EXPECT_EQ(order->promoCode, "FREESHIP");
}

TEST_F(OrderScriptTest, AddOrderItemsStoresTheItemsAndPricesTheWholeOrder) {
    Placed p = place("&promo=LAB5");
    XmlAnswer first = addItems(p, {{101, 2, "{a}"}, {201, 1, "{b}"}});
    ASSERT_EQ(first.status(), 0);
    // 90 for two prints, 1290 for product 201 and 290 for delivery, less the 500 of the promotion:
    // 1170.
    EXPECT_EQ(first.text("/AddOrderItems/Total"), std::to_string(2 * 45 + 1290 + 290 - 500));
    EXPECT_EQ(first.text("/AddOrderItems/PromoDescription"), "5.00 off your order");
    XmlAnswer second = addItems(p, {{101, 30, "{c}"}});
    ASSERT_EQ(second.status(), 0);
    // Quantities add up over both calls: 2 + 30 = 32 passes the 30 level, so the two prints
    // ordered earlier get the lower price as well.
    EXPECT_EQ(second.text("/AddOrderItems/Row[Pid=101]/Qty"), "32");
    EXPECT_EQ(second.text("/AddOrderItems/Row[Pid=101]/Price"), "39");

    std::optional<StoredOrder> order = lab().store().order(p.orderId);
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 3u);
    const StoredItem& item = order->items[0];
    EXPECT_EQ(item.position, 1);
    EXPECT_EQ(item.productId, 101);
    EXPECT_EQ(item.quantity, 2);
    EXPECT_EQ(item.clientImageId, "{a}");
    EXPECT_EQ(item.displayName, "IMG_1.JPG");
    EXPECT_EQ(item.imageWidth, 3000);
    EXPECT_EQ(item.imageBytes, 1500000);
    EXPECT_EQ(item.qualityIndex, 95);
    // The item was number 1 in its own request; positions run on over the whole order.
    EXPECT_EQ(order->items[2].position, 3);
    // 1248 + 1290 + 290 - 500 = 2328. Delivery and promotion count once per order, not once per
    // call.
    EXPECT_EQ(order->total, 32 * 39 + 1290 + 290 - 500);

    EXPECT_EQ(addItems(p, {{101, 1, "{a}"}}).status(), 1) << "an image name used twice";
    Placed other = place();
    // The session is valid and has an order of its own, so only the foreign order id can cause the
    // refusal. The status is the one an unknown order gives, too.
    other.orderId = p.orderId;
    EXPECT_EQ(addItems(other, {{101, 1, "{z}"}}).status(), 30) << "another session's order";
    // Neither refused call added an item.
    EXPECT_EQ(lab().store().order(p.orderId)->items.size(), 3u);
}

TEST_F(OrderScriptTest, AddOrderItemsTakesNegativeSizesAsTheClientSendsThem) {
    Placed p = place();
    std::vector<FormPart> parts = itemParts(p.sid, p.orderId, {{101, 1, "{big}"}});
    for (FormPart& part : parts) {
        if (part.name == "origb1") {
            part.value = "-1294967296"; // 3,000,000,000 bytes in 32 signed bits
        }
    }
    ASSERT_EQ(post("AddOrderItems", parts).status(), 0);
    // 3,000,000,000 - 4,294,967,296 = -1,294,967,296. The number is stored as it came, neither
    // refused nor turned back into the real size.
    EXPECT_EQ(lab().store().order(p.orderId)->items[0].imageBytes, -1294967296);
}

TEST_F(OrderScriptTest, DeliveryAndPaymentMethodsCanChangeWhileTheOrderIsOpen) {
    Placed p = place();
    EXPECT_EQ(orderGet("SetDeliveryMethod", p, "&did=3").status(), 0);
    EXPECT_EQ(orderGet("SetPaymentMethod", p, "&payid=2").status(), 0);
    EXPECT_EQ(orderGet("SetDeliveryMethod", p, "&did=8").status(), 33);
    EXPECT_EQ(orderGet("SetPaymentMethod", p, "&payid=8").status(), 34);
    EXPECT_EQ(orderGet("SetPaymentMethod", p).status(), 1);
    EXPECT_EQ(get("SetDeliveryMethod", "sid=" + p.sid + "&orderid=999999&did=1").status(), 30);
    // The ids are those of the two accepted calls, so the refused ones in between changed nothing.
    std::optional<StoredOrder> order = lab().store().order(p.orderId);
    EXPECT_EQ(order->deliveryId, 3);
    EXPECT_EQ(order->paymentId, 2);
}

TEST_F(OrderScriptTest, VerifyCCChecksTheCardAndKeepsOnlyItsLastDigits) {
    Placed p = place("&payid=2");
    struct Case {
        const char* number;
        const char* expiry;
        int status;
    } cases[] = {
        {"4111111111111112", "9912", 40}, // check digit
        {"4000000000000002", "9912", 40}, // always declined
        {"4111111111111111", "0001", 50}, // expired
        {"4111111111111111", "99", 1},    {"4111111111111111", "9912", 0},
    };
    // The order of the cases matters: the accepted card comes last, and the checks below look at
    // what it left. Expiry is year then month, so 9912 is December 2099 and 0001 January 2000,
    // while "99" is too short to be read. The first number differs from the accepted one in its
    // last digit alone, which breaks the checksum.
    for (const Case& c : cases) {
        XmlAnswer answer = orderGet("VerifyCC", p,
                                    std::string("&ccnbr=") + c.number + "&ccexp=" + c.expiry +
                                        "&ccholder=Anna%20Berg",
                                    true);
        EXPECT_EQ(answer.status(), c.status) << c.number << " " << c.expiry;
    }
    std::optional<StoredOrder> order = lab().store().order(p.orderId);
    EXPECT_EQ(order->cardLast4, "1111");
    EXPECT_EQ(order->cardExpiry, "9912");
    EXPECT_TRUE(order->cardVerified);
    std::vector<LabRequest> calls = lab().requests("VerifyCC");
    ASSERT_FALSE(calls.empty());
    // The lab's own record of requests is checked too, as the full number came in through the
    // query.
    EXPECT_EQ(calls.back().param("ccnbr"), "...1111") << "the record keeps no card number";

    EXPECT_EQ(orderGet("SetPaymentMethod", p, "&payid=1").status(), 0);
    EXPECT_FALSE(lab().store().order(p.orderId)->cardVerified)
        << "a new payment method forgets the card";
    // Payment method 1 is not the card, so even a good card is refused now.
    EXPECT_EQ(orderGet("VerifyCC", p, "&ccnbr=4111111111111111&ccexp=9912", true).status(), 41);
    // Card data over plain http is refused at the HTTP level. The client is called directly
    // because get() would count a status other than 200 as a failure.
    EXPECT_EQ(client()
                  .get(scriptUrl("VerifyCC", "sid=" + p.sid + "&orderid=" + p.orderId +
                                                 "&ccnbr=4111111111111111&ccexp=9912"))
                  .status,
              403);
}

TEST_F(OrderScriptTest, ClearOrderEmptiesItAndItsUploads) {
    Placed p = place();
    ASSERT_EQ(addItems(p, {{101, 1, "{a}"}}).status(), 0);
    // The item has to exist first: the upload is tied to it by the image name.
    XmlAnswer uploaded = upload(p.sid, "{a}", JpegLikeBytes(1000));
    ASSERT_EQ(uploaded.text("/Upload/Images/Image/TransferStatus"), "0");
    // The path is fetched now, since clearing removes the item that holds it.
    std::string file = lab().store().order(p.orderId)->items[0].upload->path;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(orderGet("ClearOrder", p).status(), 0);
    EXPECT_TRUE(lab().store().order(p.orderId)->items.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    // The same image name is accepted again, although it would be refused as a duplicate if the
    // old item were still there.
    EXPECT_EQ(addItems(p, {{102, 1, "{a}"}}).status(), 0) << "the order takes items again";
}

TEST_F(OrderScriptTest, ACancelledOrderTakesNoMoreChanges) {
    Placed p = place();
    ASSERT_EQ(addItems(p, {{101, 1, "{a}"}}).status(), 0);
    EXPECT_EQ(orderGet("CancelOrder", p).status(), 0);
    EXPECT_EQ(lab().store().order(p.orderId)->state, "cancelled");
    for (const char* script : {"CancelOrder", "ClearOrder", "ConfirmOrder", "SetPaymentMethod"}) {
        // The valid payid is there for SetPaymentMethod, which would otherwise answer 1 for the
        // missing value; the other scripts get it as well.
        EXPECT_EQ(orderGet(script, p, "&payid=1").status(), 31) << script;
    }
    EXPECT_EQ(addItems(p, {{101, 1, "{b}"}}).status(), 31);
    // An upload to a cancelled order still gets HTTP 200; the refusal stands in the transfer
    // status of the image.
    EXPECT_EQ(upload(p.sid, "{a}", JpegLikeBytes(100)).text("/Upload/Images/Image/TransferStatus"),
              "3");
}

// Removes one obstacle at a time, so the statuses also show the order of the checks: 35 without
// items, 36 while an image is missing, 34 without a payment method, 42 with an unverified card.
// Swapping two steps would change the numbers expected.
TEST_F(OrderScriptTest, ConfirmOrderNeedsItemsImagesAPaymentAndAVerifiedCard) {
    Placed p = place();
    // Sent with each attempt and read back at the end as original bytes, uploaded bytes and upload
    // time in milliseconds.
    std::string stats = "&ob=3000000&ub=1500000&ut=2500";
    EXPECT_EQ(orderGet("ConfirmOrder", p, stats).status(), 35);
    ASSERT_EQ(addItems(p, {{101, 1, "{a}"}, {102, 1, "{b}"}}).status(), 0);
    ASSERT_EQ(upload(p.sid, "{a}", JpegLikeBytes(100)).status(), 0);
    EXPECT_EQ(orderGet("ConfirmOrder", p, stats).status(), 36);
    ASSERT_EQ(upload(p.sid, "{b}", JpegLikeBytes(100)).status(), 0);
    EXPECT_EQ(orderGet("ConfirmOrder", p, stats).status(), 34);
    ASSERT_EQ(orderGet("SetPaymentMethod", p, "&payid=2").status(), 0);
    EXPECT_EQ(orderGet("ConfirmOrder", p, stats).status(), 42);
    ASSERT_EQ(
        orderGet("VerifyCC", p, "&ccnbr=4111111111111111&ccexp=9912&ccholder=A", true).status(), 0);
    // Neither the refused attempts nor the card check have moved the order on; only the next call
    // does.
    EXPECT_EQ(lab().store().order(p.orderId)->state, "open");
    EXPECT_EQ(orderGet("ConfirmOrder", p, stats).status(), 0);
    std::optional<StoredOrder> order = lab().store().order(p.orderId);
    EXPECT_EQ(order->state, "confirmed");
    EXPECT_EQ(order->originalBytes, 3000000u);
    EXPECT_EQ(order->uploadedBytes, 1500000u);
    EXPECT_EQ(order->uploadMilliseconds, 2500u);
}

} // namespace
} // namespace lumetra::lab::test
