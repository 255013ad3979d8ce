// Orders, items and credit cards on the client: their rules, their errors,
// and prices from the quantity of each product over the whole order.
#include "OrderFixture.h"
#include "order/Luhn.h"
#include "order/PriceRounding.h"

#include <functional>
#include <regex>

using namespace lumetra;
using namespace lumetra::net;
using testsvc::OrderTest;
using testsvc::SessionTest;
using testsvc::TempFile;

namespace {

ErrorInfo LastError() {
    ErrorInfo info;
    if (GetErrorInfo(&info) != S_OK)
        info.description = "<none>";
    return info;
}

// Expected prices go through the library's own conversion, so they can be compared as exact Money
// values and not as doubles.
Money Units(double units) {
    Money m;
    MoneyFromDouble(units, &m);
    return m;
}

// An item with no product, no image and no order, for the rules that hold before any of these is
// set.
ComPtr<ILumetraItem> BareItem() {
    return ComPtr<ILumetraItem>(MakeObject<CLumetraItem>().Get());
}

} // namespace

// Separates two kinds of missing value: an unset text is a mild S_FALSE with an empty result,
// while an unset product is an error with a message.
TEST(ItemTest, NewItemDefaultsAndMissingValues) {
    auto item = BareItem();
    LONG quantity = 0, code = 0;
    item->get_Quantity(&quantity);
    item->get_OptimizationCode(&code);
    EXPECT_EQ(quantity, 1);
    EXPECT_EQ(code, ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION);

    // The old content shows that the getter really empties its output and does not just leave it
    // alone.
    std::string text = "stale";
    EXPECT_EQ(item->get_ServerImageName(&text), S_FALSE);
    EXPECT_EQ(text, "");
    text = "stale";
    EXPECT_EQ(item->get_ImagePathName(&text), S_FALSE);
    EXPECT_EQ(text, "");

    ComPtr<ILumetraProduct> product;
    EXPECT_EQ(item->get_Product(product.GetAddressOf()), E_UNEXPECTED);
    EXPECT_EQ(LastError().description, "You must set a Product before attempting this operation.");
    EXPECT_EQ(LastError().source, "Lumetra.Net.Item.1");
    Money price;
    EXPECT_EQ(item->get_UnitPrice(&price), E_UNEXPECTED);
    EXPECT_EQ(item->get_TotalPrice(&price), E_UNEXPECTED);
    EXPECT_EQ(
        LastError().description,
        "No Product has been set. You must assign a Product before attempting this operation.");
    // The item still has no product, so this status shows that the null output is checked before
    // the missing product.
    EXPECT_EQ(item->get_TotalPrice(nullptr), E_INVALIDARG);
}

TEST(ItemTest, QuantityMustBePositiveAndAnUnchangedValueNeedsNothing) {
    auto item = BareItem();
    EXPECT_EQ(item->put_Quantity(0), E_INVALIDARG);
    EXPECT_EQ(item->put_Quantity(-3), E_INVALIDARG);
    // One is already the default, so this set changes nothing and must still succeed.
    EXPECT_EQ(item->put_Quantity(1), S_OK);
    EXPECT_EQ(item->put_Quantity(12), S_OK);
    LONG quantity = 0;
    item->get_Quantity(&quantity);
    EXPECT_EQ(quantity, 12);
}

TEST(ItemTest, ImagePathsAreCheckedCanonicalAndSized) {
    TempFile original(1234), prepared(77);
    auto folder = std::filesystem::path(original.path()).parent_path();
    // Leaves the folder and comes back to it, for example "/tmp/./../tmp/" plus the file name. The
    // item must answer the short direct path.
    std::string roundabout = (folder / "." / ".." / folder.filename() /
                              std::filesystem::path(original.path()).filename())
                                 .string();
    auto item = BareItem();

    // Blanks around the path are dropped before it is looked up.
    ASSERT_EQ(item->put_ImagePathName("  " + roundabout + " "), S_OK);
    std::string path;
    EXPECT_EQ(item->get_ImagePathName(&path), S_OK);
    EXPECT_EQ(path, original.path());
    std::uint64_t size = 0;
    double sizeAsDouble = 0;
    item->get_ImageFileSizeBytes(&size);
    item->get_ImageFileSizeBytesAsDouble(&sizeAsDouble);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(sizeAsDouble, 1234.0);

    // A failed set leaves no path at all.
    EXPECT_EQ(item->put_ImagePathName(original.path() + ".missing"), E_INVALIDARG);
    EXPECT_EQ(LastError().description,
              "The image path name is invalid (or the file cannot be accessed).");
    EXPECT_EQ(item->get_ImagePathName(&path), S_FALSE);
    EXPECT_EQ(item->put_ImagePathName(folder.string()), E_INVALIDARG)
        << "a folder is no image file";
    ClearErrorInfo();
    EXPECT_EQ(item->put_ImagePathName("   "), E_INVALIDARG);
    EXPECT_EQ(LastError().description, "<none>");

    ASSERT_EQ(item->put_AlternateImagePathName(prepared.path()), S_OK);
    item->get_AlternateImageFileSizeBytes(&size);
    EXPECT_EQ(size, 77u);
    // An empty alternate path clears it; the size stays as it was.
    EXPECT_EQ(item->put_AlternateImagePathName(""), S_OK);
    EXPECT_EQ(item->get_AlternateImagePathName(&path), S_FALSE);
    item->get_AlternateImageFileSizeBytes(&size);
    EXPECT_EQ(size, 77u);

    // Folding the dots would drop the 300-character folder and leave the path of an existing file.
    // The refusal therefore comes from the path as written, not from the file it would lead to.
    std::string tooLong = folder.string() + "/" + std::string(300, 'x') + "/../" +
                          std::filesystem::path(original.path()).filename().string();
    EXPECT_EQ(item->put_ImagePathName(tooLong), E_INVALIDARG);
}

// Corners and origin with size describe the same rectangle: origin 10, 20 with size 300 by 200
// ends at 310, 220.
TEST(ItemTest, RectanglesAsCornersAndAsOriginAndSize) {
    auto item = MakeObject<CLumetraItem>();
    ASSERT_EQ(item->SetClipRectXYWH(10, 20, 300, 200), S_OK);
    RECT clip;
    item->GetClipRect(&clip);
    EXPECT_EQ(clip, (RECT{10, 20, 310, 220}));
    // A negative left edge is allowed. The width read back is 1795 - (-5) = 1800.
    RECT canvas{-5, 0, 1795, 1200};
    ASSERT_EQ(item->SetCanvasRect(&canvas), S_OK);
    LONG x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(item->GetCanvasRectXYWH(&x, &y, &w, &h), S_OK);
    EXPECT_EQ(std::tie(x, y, w, h), std::make_tuple(-5, 0, 1800, 1200));

    EXPECT_EQ(item->SetClipRectXYWH(0, 0, -1, 10), E_INVALIDARG);
    // The right edge would lie 5 beyond the largest 32-bit value, so the sum must be refused and
    // not wrap round.
    EXPECT_EQ(item->SetClipRectXYWH(INT32_MAX - 5, 0, 10, 10), E_INVALIDARG);
    EXPECT_EQ(item->GetClipRectXYWH(&x, nullptr, &w, &h), E_INVALIDARG);
    item->GetClipRect(&clip);
    EXPECT_EQ(clip, (RECT{10, 20, 310, 220})) << "a refused set keeps the rectangle";
}

// An item's id is the same at every request, and two items get different ids. The pattern demands
// braces, dashes and lower-case hex digits.
TEST(ItemTest, ClientImageIdIsALowerCaseGuidMadeOnce) {
    auto first = MakeObject<CLumetraItem>();
    auto second = MakeObject<CLumetraItem>();
    std::string a, again, b;
    first->GetClientImageId(&a);
    first->GetClientImageId(&again);
    second->GetClientImageId(&b);
    EXPECT_TRUE(std::regex_match(
        a, std::regex(R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})")))
        << a;
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
}

// A resumed order's items take back the names their images had.
TEST(ItemTest, ClientImageIdIsTakenBackOnlyInItsOwnForm) {
    auto item = MakeObject<CLumetraItem>();
    std::string kept;
    item->GetClientImageId(&kept);
    const std::string good = "{0123abcd-4567-89ef-0123-456789abcdef}";
    for (const std::string& bad :
         {std::string(), std::string("{0123ABCD-4567-89ef-0123-456789abcdef}"),
          std::string("0123abcd-4567-89ef-0123-456789abcdef"),
          std::string("{0123abcd-4567-89ef-0123-456789abcdeg}"),
          std::string("{0123abcd+4567-89ef-0123-456789abcdef}"), good + " "}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(item->SetClientImageId(bad), E_INVALIDARG);
        std::string id;
        item->GetClientImageId(&id);
        EXPECT_EQ(id, kept);
    }
    ASSERT_EQ(item->SetClientImageId(good), S_OK);
    std::string id;
    item->GetClientImageId(&id);
    EXPECT_EQ(id, good);
}

// Resuming needs no connection; the order just takes the number over. Blanks, and characters that
// carry meaning in a query string or in XML, are refused, while letters, digits and a dash pass.
TEST(OrderObjectTest, AResumedOrderAnswersItsNumber) {
    auto order = MakeObject<CLumetraOrder>();
    for (const char* bad : {"", "12 3", "12&x=1", "<a/>"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(order->Resume(bad), E_INVALIDARG);
    }
    std::string id;
    // Asked after four refused numbers, so it also shows that none of them was kept.
    EXPECT_NE(order->get_ID(&id), S_OK) << "nothing was resumed";
    ASSERT_EQ(order->Resume("4711-b"), S_OK);
    ASSERT_EQ(order->get_ID(&id), S_OK);
    EXPECT_EQ(id, "4711-b");
}

// The first number has a Luhn sum of 30 and passes; ending it in 2 makes the sum 31, which is not
// a multiple of ten. Thirty zeros pass with a sum of 0, and one digit more is too long. The
// reported flag marks the refusals whose message and source are checked.
TEST(CreditCardTest, NumberIsLuhnCheckedAndStoredAsDigits) {
    struct Case {
        std::string input;
        HRESULT expected;
        bool reported;
    } cases[] = {
        {"4111 1111 1111 1111", S_OK, false},
        {"4111-1111-1111-1112", E_FAIL, true},
        {"", E_INVALIDARG, true},
        {std::string(64, '0'), E_INVALIDARG, true},
        {"card", E_FAIL, true}, // no digits at all is no number
        {std::string(31, '0'), E_INVALIDARG, false},
        {std::string(30, '0'), S_OK, false},
    };
    for (const Case& c : cases) {
        auto card = MakeObject<CLumetraCreditCard>();
        // A valid number goes in first, so that a refused one has something to overwrite by
        // mistake.
        ASSERT_EQ(card->put_Number("4012888888881881"), S_OK);
        // Without this, a message left by an earlier row could satisfy the check.
        ClearErrorInfo();
        EXPECT_EQ(card->put_Number(c.input), c.expected) << c.input;
        if (c.reported) {
            EXPECT_EQ(LastError().description, "The Credit Card Number is not valid.") << c.input;
            EXPECT_EQ(LastError().source, "Lumetra.Net.CreditCard.1");
        }
        std::string number;
        card->get_Number(&number);
        if (Succeeded(c.expected)) {
            // Separators are not stored: the first row reads back as sixteen digits without
            // blanks.
            EXPECT_EQ(number, DigitsOf(c.input)) << c.input;
        } else {
            EXPECT_EQ(number, "4012888888881881")
                << "a refused number keeps the old one: " << c.input;
        }
    }
}

// The year is kept as its last two digits and must come out as 1 to 99. So 2009 and 3009 both give
// 9, while 2000 and 2100 would give 0 and are refused, as are 100 and 1999.
TEST(CreditCardTest, ExpiryAndHolder) {
    struct Case {
        LONG year;
        HRESULT expected;
        LONG stored;
    } years[] = {{9, S_OK, 9},
                 {2009, S_OK, 9},
                 {3009, S_OK, 9},
                 {99, S_OK, 99},
                 {2000, E_INVALIDARG, 0},
                 {2100, E_INVALIDARG, 0},
                 {1999, E_INVALIDARG, 0},
                 {100, E_INVALIDARG, 0},
                 {-1, E_INVALIDARG, 0}};
    for (const Case& c : years) {
        // A fresh card for each row makes a refused year read back as the initial 0.
        auto card = MakeObject<CLumetraCreditCard>();
        EXPECT_EQ(card->put_ExpYear(c.year), c.expected) << c.year;
        LONG year = -1;
        card->get_ExpYear(&year);
        EXPECT_EQ(year, c.stored) << c.year;
    }
    auto card = MakeObject<CLumetraCreditCard>();
    EXPECT_EQ(card->put_ExpMonth(13), E_INVALIDARG);
    EXPECT_EQ(card->put_ExpMonth(0), E_INVALIDARG);
    EXPECT_EQ(card->put_ExpMonth(12), S_OK);

    EXPECT_EQ(card->put_NameOnCard("  Anna Berg \t"), S_OK);
    EXPECT_EQ(card->put_NameOnCard(std::string(251, 'n')), E_INVALIDARG);
    std::string name;
    card->get_NameOnCard(&name);
    EXPECT_EQ(name, "Anna Berg");
    // The limit of 250 characters applies after trimming. This name is 252 long with its blanks
    // and is accepted, whereas 251 letters were refused above.
    EXPECT_EQ(card->put_NameOnCard(" " + std::string(250, 'n') + " "), S_OK);
}

// The results fit adding half a step and then cutting toward zero. With step 50, 12.346 + 0.025 =
// 12.371 gives 12.35, but -12.346 + 0.025 = -12.321 gives -12.30, so negative amounts do not
// mirror positive ones. Steps of 0, -1 and 1000000001 leave the value as it is.
TEST(PriceRoundingTest, StepsInThousandthsWithHalvesUp) {
    struct Case {
        double value;
        LONG step;
        double expected;
    } cases[] = {
        {12.3460, 50, 12.35},   {12.3240, 50, 12.30},  {12.50, 1000, 13.00},
        {12.4999, 1000, 12.00}, {12.3460, 0, 12.3460}, {-12.3460, 50, -12.30},
        {-12.50, 1000, -12.00}, {12.35, 50, 12.35},    {7.0, 1000000001, 7.0},
        {7.25, -1, 7.25},       {0.0049, 10, 0.0},     {0.005, 10, 0.01},
    };
    for (const Case& c : cases) {
        Money rounded;
        EXPECT_EQ(RoundToStep(Units(c.value), c.step, &rounded), S_OK);
        EXPECT_EQ(rounded, Units(c.expected)) << c.value << " step " << c.step;
    }
    Money rounded;
    // Only ten raw units remain below the largest value, less than the half step to be added, so
    // the call must report overflow and not wrap.
    EXPECT_EQ(RoundToStep(Money{INT64_MAX - 10}, 1000, &rounded), E_ARITHMETIC_OVERFLOW);
}

// All rows share one order. None of the calls sets anything on it, so each row finds the same
// empty order whatever ran before.
TEST(OrderStateTest, EveryMissingValueHasItsMessage) {
    auto order = MakeObject<CLumetraOrder>();
    struct Case {
        std::function<HRESULT()> call;
        const char* message;
    } cases[] = {
        {[&] {
             ComPtr<ILumetraConnection> c;
             return order->get_Connection(c.GetAddressOf());
         },
         "You must set a Connection before attempting this operation."},
        {[&] { return order->Calculate(); },
         "You must set a Connection before attempting this operation."},
        {[&] { return order->Start(); },
         "You must set a Connection before attempting this operation."},
        {[&] {
             ComPtr<ILumetraCustomer> c;
             return order->get_Customer(c.GetAddressOf());
         },
         "You must set a Customer before attempting this operation."},
        {[&] {
             ComPtr<ILumetraDeliveryMethod> m;
             return order->get_DeliveryMethod(m.GetAddressOf());
         },
         "You must set a Delivery Method before attempting this operation."},
        {[&] {
             ComPtr<ILumetraPaymentMethod> m;
             return order->get_PaymentMethod(m.GetAddressOf());
         },
         "You must set a Payment Method before attempting this operation."},
        {[&] {
             ComPtr<ILumetraCreditCard> c;
             return order->get_CreditCard(c.GetAddressOf());
         },
         "You must set a Credit Card before attempting this operation."},
        {[&] {
             std::string id;
             return order->get_ID(&id);
         },
         "The Order needs to be created in ZORV Server to get an ID."},
        {[&] {
             std::string text;
             return order->get_Currency(&text);
         },
         "The Order needs to be calculated."},
        {[&] {
             Money m;
             return order->get_TotalPrice(&m);
         },
         "The Order needs to be calculated."},
        {[&] {
             ComPtr<ILumetraOrderBreakdownCollection> b;
             return order->get_Breakdown(b.GetAddressOf());
         },
         "The Order needs to be calculated."},
    };
    for (const Case& c : cases) {
        // Each row must raise its own message, since several rows expect the same text and an
        // older one would pass.
        ClearErrorInfo();
        EXPECT_EQ(c.call(), E_UNEXPECTED) << c.message;
        EXPECT_EQ(LastError().description, c.message);
        EXPECT_EQ(LastError().source, "Lumetra.Net.Order.1");
    }

    EXPECT_EQ(order->put_Connection(nullptr), E_INVALIDARG);
    EXPECT_EQ(order->put_Customer(nullptr), E_INVALIDARG);
    EXPECT_EQ(order->put_DeliveryMethod(nullptr), E_INVALIDARG);

    // A card with no number is accepted here; the order does not check its content when it is set.
    auto card = MakeObject<CLumetraCreditCard>();
    ASSERT_EQ(order->put_CreditCard(card.Get()), S_OK);
    ComPtr<ILumetraCreditCard> back;
    EXPECT_EQ(order->get_CreditCard(back.GetAddressOf()), S_OK);
    // Unlike the connection, customer and delivery method, the card may be set to null. That
    // removes it, and the getter then reports it missing again.
    EXPECT_EQ(order->put_CreditCard(nullptr), S_OK);
    EXPECT_EQ(order->get_CreditCard(back.GetAddressOf()), E_UNEXPECTED);
}

TEST_F(OrderTest, ItemsListAndItsViews) {
    ComPtr<ILumetraItemsCollection> items;
    ASSERT_EQ(order_->get_Items(items.GetAddressOf()), S_OK);
    EXPECT_EQ(items->Add(BareItem().Get()), E_UNEXPECTED) << "an item needs a product";
    EXPECT_EQ(items->Add(nullptr), E_INVALIDARG);

    auto a = addItem(10, 1);
    auto b = addItem(11, 2);
    ASSERT_EQ(items->Add(a.Get()), S_OK) << "the same item may be listed twice";
    LONG count = 0;
    items->get_Count(&count);
    EXPECT_EQ(count, 3);

    ComPtr<ILumetraItem> item;
    // Positions count from zero, so with three entries 3 is already one past the end.
    EXPECT_EQ(items->get_Item(3, item.GetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(items->get_Item(-1, item.GetAddressOf()), E_INVALIDARG);
    ASSERT_EQ(items->get_Item(1, item.GetAddressOf()), S_OK);
    EXPECT_EQ(item.Get(), b.Get());

    // Each view walks with its own cursor.
    ComPtr<ILumetraItemsCollection> other;
    order_->get_Items(other.GetAddressOf());
    ComPtr<ILumetraItem> walked;
    items->get_First(walked.GetAddressOf());
    items->get_Next(walked.GetAddressOf());
    // This view has not been walked yet, so its first step yields the first item, although the
    // other view already stands on the second.
    other->get_Next(walked.GetAddressOf());
    EXPECT_EQ(walked.Get(), a.Get());
    ComPtr<IEnumVARIANT> enumerator;
    // The enumerator continues from the view's cursor and moves it. One of three entries has been
    // walked, so it delivers two and then ends, and the view's own get_Next finds nothing left
    // either.
    ASSERT_EQ(other->get__NewEnum(enumerator.GetAddressOf()), S_OK);
    Variant v;
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(1, &v, &fetched), S_OK);
    EXPECT_EQ(enumerator->Next(1, &v, &fetched), S_OK);
    EXPECT_EQ(enumerator->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(other->get_Next(walked.GetAddressOf()), S_FALSE);
    EXPECT_FALSE(walked);

    // Clearing through one view empties the order's list itself, as the count from the other view
    // shows.
    EXPECT_EQ(other->Clear(), S_OK);
    items->get_Count(&count);
    EXPECT_EQ(count, 0);
}

// Levels of product 10: from 1 print 0.40, from 10 prints 0.35, from 50 0.30.
TEST_F(OrderTest, ItemsArePricedAtTheQuantityOfTheirProductOverTheOrder) {
    // Neither item reaches ten prints alone. Together they make 11, so both get the price of the
    // ten-print level.
    auto a = addItem(10, 6);
    auto b = addItem(10, 5);
    LONG total = 0;
    order_->GetProductQuantity(10, &total);
    EXPECT_EQ(total, 11);
    // Starts as the opposite of the expected answer, so a getter that writes nothing would be
    // caught.
    VARIANT_BOOL mixed = VARIANT_TRUE;
    order_->get_IsMixed(&mixed);
    EXPECT_EQ(mixed, VARIANT_FALSE);

    Money price;
    ASSERT_EQ(a->get_QuantityPrice(&price), S_OK);
    EXPECT_EQ(price, Units(0.35));
    ASSERT_EQ(b->get_QuantityPrice(&price), S_OK);
    EXPECT_EQ(price, Units(0.35));
    ASSERT_EQ(a->get_TotalPrice(&price), S_OK);
    // Six prints at the order's level: 6 x 0.35 = 2.10. The unit price below ignores the quantity
    // and stays at 0.40.
    EXPECT_EQ(price, Units(2.10));
    ASSERT_EQ(a->get_UnitPrice(&price), S_OK);
    EXPECT_EQ(price, Units(0.40));
    // A step of 1000 thousandths rounds to whole units, so 2.10 becomes 2.00.
    ASSERT_EQ(a->get_RoundedTotalPrice(1000, &price), S_OK);
    EXPECT_EQ(price, Units(2.00));

    // 11 -> 8 prints: back below the break.
    ASSERT_EQ(a->put_Quantity(3), S_OK);
    order_->GetProductQuantity(10, &total);
    EXPECT_EQ(total, 8);
    // This item was not touched. Its price changes because the other item's new quantity lowered
    // the total they share.
    b->get_QuantityPrice(&price);
    EXPECT_EQ(price, Units(0.40));

    auto c = addItem(11, 1);
    order_->get_IsMixed(&mixed);
    EXPECT_EQ(mixed, VARIANT_TRUE);

    // A product change of a listed item moves its prints with it.
    ASSERT_EQ(b->put_Product(product(11).Get()), S_OK);
    // The five prints of the moved item leave product 10, 8 - 5 = 3, and join the single print of
    // product 11, 5 + 1 = 6.
    order_->GetProductQuantity(10, &total);
    EXPECT_EQ(total, 3);
    order_->GetProductQuantity(11, &total);
    EXPECT_EQ(total, 6);

    // After the list is emptied nothing counts any more, not even an item
    // that still thinks it belongs to the order.
    ComPtr<ILumetraItemsCollection> items;
    order_->get_Items(items.GetAddressOf());
    items->Clear();
    ASSERT_EQ(a->put_Quantity(40), S_OK);
    order_->GetProductQuantity(10, &total);
    EXPECT_EQ(total, 0);
    order_->get_IsMixed(&mixed);
    EXPECT_EQ(mixed, VARIANT_FALSE);
}

// An item taken off its order's list has no price in that order: pricing it
// as the order's only print of its product would quote a price the order
// never charges.
TEST_F(OrderTest, AnItemNoLongerInItsOrderHasNoOrderPrice) {
    // Added and then cleared away, the item keeps its product and quantity but is no longer on the
    // list that its price depends on.
    auto a = addItem(10, 6);
    ComPtr<ILumetraItemsCollection> items;
    order_->get_Items(items.GetAddressOf());
    items->Clear();
    struct Case {
        const char* name;
        std::function<HRESULT(Money*)> get;
    } cases[] = {
        {"QuantityPrice", [&](Money* m) { return a->get_QuantityPrice(m); }},
        {"TotalPrice", [&](Money* m) { return a->get_TotalPrice(m); }},
        {"RoundedTotalPrice", [&](Money* m) { return a->get_RoundedTotalPrice(50, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearErrorInfo();
        // A value no price would have, so the zero checked below proves that the failing getter
        // reset its output.
        Money price{-1};
        EXPECT_EQ(c.get(&price), E_UNEXPECTED);
        EXPECT_EQ(price, Money{});
        EXPECT_EQ(LastError().description,
                  "You must add this Item to an Order before attempting this operation.");
    }
    // Added again, it is priced again.
    ASSERT_EQ(items->Add(a.Get()), S_OK);
    Money price;
    EXPECT_EQ(a->get_QuantityPrice(&price), S_OK);
    // Six prints are below the break at ten, so the price is that of the first level.
    EXPECT_EQ(price, Units(0.40));
}

TEST_F(OrderTest, AnItemOutsideAnOrderHasNoOrderPrice) {
    auto item = newItem(10, 3);
    Money price;
    EXPECT_EQ(item->get_TotalPrice(&price), E_UNEXPECTED);
    EXPECT_EQ(LastError().description,
              "You must add this Item to an Order before attempting this operation.");
    // The unit price depends on the product alone and so needs no order.
    EXPECT_EQ(item->get_UnitPrice(&price), S_OK);
    EXPECT_EQ(price, Units(0.40));

    // The order does not outlive its last reference because of its items.
    auto listed = addItem(10, 2);
    // Drops the last reference to the order while an item that was listed in it lives on.
    order_ = nullptr;
    EXPECT_EQ(listed->get_QuantityPrice(&price), E_UNEXPECTED);
    // With the order gone even a new quantity is refused, whereas an item whose order still exists
    // but was emptied accepts one.
    EXPECT_EQ(listed->put_Quantity(5), E_UNEXPECTED);
}
