// Customers: their field rules, and finding, creating and updating them on
// the service; promotion codes.
#include "CustomerInternal.h"
#include "SessionFixture.h"

#include <regex>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;
using testsvc::SessionTest;

namespace {

// Exercises customer objects alone and then together with a logged-in connection. The field tests
// need no service: they check trimming, length limits and the errors for missing preconditions.
// The others start from a fixture that logs in and attaches a customer to the connection, after
// which Create, Update and the promotion calls turn its fields into a query and write parts of the
// answer back into it. What was sent is read from the recorded requests, and failures from the
// error information, log and boxes.
ComPtr<ILumetraCustomer> NewCustomer() {
    ComPtr<ILumetraCustomer> customer;
    EXPECT_EQ(CreateCustomerObject(ILumetraCustomer::kIID,
                                   reinterpret_cast<void**>(customer.GetAddressOf())),
              S_OK);
    return customer;
}

// Tells which component set the error information, since the description alone does not show
// whether customer or connection reported it.
std::string CustomerErrorSource() {
    ErrorInfo info;
    return GetErrorInfo(&info) == S_OK ? info.source : "<none>";
}

// Adds a customer to the session fixture. The customer refers to the connection, so it can be
// prepared only after login has succeeded, and each test starts with its address fields still
// unset.
class CustomerTest : public SessionTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the lines below already use connection_.
        SessionTest::SetUp();
        // Set ahead of login. Some tests compare request counts before and after a call and depend
        // on nothing else being sent in between.
        connection_->put_KeepAliveIntervalMinutes(0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // session.
        ASSERT_EQ(login(), S_OK);
        customer_ = NewCustomer();
        ASSERT_EQ(customer_->put_Connection(connection_.Get()), S_OK);
    }

    // Fills a usable address and leaves title, second line, state and telephone unset, so that a
    // query shows how empty fields are sent. The last name holds a two-byte character to exercise
    // the encoding. The country has to come from the connection's downloaded list.
    void fillAddress() {
        customer_->put_FirstName("Anna");
        customer_->put_LastName("B\xC3\xA9rg");
        customer_->put_Address1("Main St. 1");
        customer_->put_City("Bern");
        customer_->put_ZIP("3000");
        customer_->put_EmailAddress("anna@example.invalid");
        ComPtr<ILumetraCountry> country;
        ASSERT_EQ(connection_->FindCountry("CH", country.GetAddressOf()), S_OK);
        ASSERT_EQ(customer_->put_Country(country.Get()), S_OK);
    }

    std::string queryOf(const char* script) {
        auto requests = service_.requestsFor(std::string("/zorv/") + script);
        return requests.empty() ? "<none>" : requests.back().query();
    }

    ComPtr<ILumetraCustomer> customer_;
};

} // namespace

TEST(CustomerFieldsTest, TextLimitsCountUtf16UnitsAfterTrimming) {
    auto customer = NewCustomer();
    std::string text = "unset";
    EXPECT_EQ(customer->get_FirstName(&text), S_OK);
    EXPECT_EQ(text, "");
    VARIANT_BOOL flag = VARIANT_FALSE;
    // A new customer is remembered and male unless told otherwise. The queries further down show
    // these defaults as remember=Y and gender=1.
    customer->get_RememberMe(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    LONG gender = 0;
    customer->get_Gender(&gender);
    EXPECT_EQ(gender, ZORV2_GENDER_MALE);

    // The rows run in order on one customer, so a refused value must leave the earlier one in
    // place: 20 letters t are stored as title, then 21 letters x are rejected and the t's are
    // still there. State was never set and stays empty.
    struct Case {
        HRESULT (ILumetraCustomer::*put)(const std::string&);
        HRESULT (ILumetraCustomer::*get)(std::string*);
        std::string value;
        HRESULT expected;
        std::string stored;
    } cases[] = {
        {&ILumetraCustomer::put_Title, &ILumetraCustomer::get_Title,
         "   " + std::string(20, 't') + " ", S_OK, std::string(20, 't')},
        {&ILumetraCustomer::put_Title, &ILumetraCustomer::get_Title, std::string(21, 'x'),
         E_INVALIDARG, std::string(20, 't')},
        {&ILumetraCustomer::put_ZIP, &ILumetraCustomer::get_ZIP, std::string(35, '9'), S_OK,
         std::string(35, '9')},
        {&ILumetraCustomer::put_ZIP, &ILumetraCustomer::get_ZIP, std::string(36, '9'), E_INVALIDARG,
         std::string(35, '9')},
        // 32 characters of two bytes each: the limit counts characters, not bytes.
        {&ILumetraCustomer::put_Password, &ILumetraCustomer::get_Password,
         [] {
             // Each pass adds one character of two bytes, 64 bytes in the end, yet only 32 UTF-16
             // units.
             std::string s;
             for (int i = 0; i < 32; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         S_OK, ""},
        {&ILumetraCustomer::put_State, &ILumetraCustomer::get_State, std::string(51, 's'),
         E_INVALIDARG, ""},
    };
    for (Case& c : cases) {
        EXPECT_EQ((customer.Get()->*c.put)(c.value), c.expected) << c.value;
        // An accepted row with no stored text expects its value back unchanged, which spares the
        // password row from building the string twice.
        if (c.stored.empty() && c.expected == S_OK)
            c.stored = c.value;
        std::string stored;
        (customer.Get()->*c.get)(&stored);
        EXPECT_EQ(stored, c.stored);
    }
    EXPECT_EQ(customer->put_Gender(2), E_INVALIDARG);
    EXPECT_EQ(customer->put_Gender(0), S_OK);
    // Any non-zero number is not kept as given: 5 reads back as VARIANT_TRUE.
    EXPECT_EQ(customer->put_RememberMe(5), S_OK);
    customer->get_RememberMe(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

TEST(CustomerFieldsTest, PreconditionsSetTheCustomersErrorInformation) {
    auto customer = NewCustomer();
    ClearErrorInfo();
    ComPtr<ILumetraCountry> country;
    EXPECT_EQ(customer->get_Country(country.GetAddressOf()), E_UNEXPECTED);
    EXPECT_EQ(SessionTest::errorText(), "You must set a Country before attempting this operation.");
    EXPECT_EQ(CustomerErrorSource(), "Lumetra.Net.Customer.1");
    // Neither connection nor country is set here, and the message asks for the connection, which
    // shows that it is checked first.
    EXPECT_EQ(customer->Create(), E_UNEXPECTED);
    EXPECT_EQ(SessionTest::errorText(),
              "You must set a Connection before attempting this operation.");
    std::string text;
    EXPECT_EQ(customer->get_PromoCodeDescription(&text), E_UNEXPECTED);
    EXPECT_EQ(SessionTest::errorText(),
              "You must set a Promotion Code before attempting this operation.");
    EXPECT_EQ(customer->put_Connection(nullptr), E_INVALIDARG);
}

TEST_F(CustomerTest, FindCustomerSendsTheAccountOverHttpsAndLoads) {
    ComPtr<ILumetraCustomer> found;
    // The blanks around the name are trimmed. The ampersand in the password must be escaped, or
    // the rest of it would be read as another parameter.
    ASSERT_EQ(connection_->FindCustomer(" anna ", "s&cret", found.GetAddressOf()), S_OK);
    auto request = service_.requestsFor("/zorv/GetCustomer.cpl").at(0);
    EXPECT_TRUE(request.tls);
    EXPECT_TRUE(std::regex_match(
        request.query(),
        std::regex("sid=S3SS10N&username=anna&userpw=s%26cret&no-cache=[0-9a-f-]{36}")))
        << request.query();

    std::string text;
    found->get_Title(&text);
    EXPECT_EQ(text, "Dr.");
    found->get_LastName(&text);
    EXPECT_EQ(text, "Berg");
    // Starts at the value for male, so the expected female has to come from the answer.
    LONG gender = 1;
    found->get_Gender(&gender);
    EXPECT_EQ(gender, ZORV2_GENDER_FEMALE);
    // The customer hands out a country object, whose name shows that it was resolved and not
    // merely kept as a code.
    ComPtr<ILumetraCountry> country;
    ASSERT_EQ(found->get_Country(country.GetAddressOf()), S_OK);
    country->get_Name(&text);
    EXPECT_EQ(text, "Switzerland");
    // The customer comes back already attached to a connection, so the caller need not call
    // put_Connection.
    ComPtr<ILumetraConnection> connection;
    EXPECT_EQ(found->get_Connection(connection.GetAddressOf()), S_OK);
}

TEST_F(CustomerTest, FindCustomerRefusesAnswersOutsideTheLimits) {
    // Answers of the service meet the same limits as the setters: a title of 21 letters is one too
    // many. The whole search then fails and no half-filled customer is handed out.
    std::string xml = testsvc::kCustomerXml;
    xml.replace(xml.find("Dr."), 3, std::string(21, 'T'));
    service_.answer("GetCustomer.cpl", Response::xml(xml));
    ComPtr<ILumetraCustomer> found;
    EXPECT_EQ(connection_->FindCustomer("anna", "x", found.GetAddressOf()), E_INVALIDARG);
    EXPECT_FALSE(found);

    // Starts again from the intact document, so that the missing e-mail is the only defect. That
    // node is required, and its path appears in the error text.
    xml = testsvc::kCustomerXml;
    xml.erase(xml.find("<Email>"), std::string("<Email>anna@example.invalid</Email>").size());
    service_.answer("GetCustomer.cpl", Response::xml(xml));
    EXPECT_EQ(connection_->FindCustomer("anna", "x", found.GetAddressOf()), E_FAIL);
    EXPECT_EQ(
        errorText(),
        "Unexpected data format. The node \"/GetCustomer/Email\" was not found in XML document.");
}

TEST_F(CustomerTest, CreateWithoutAccountSendsTheShortQueryAndTakesTheAssignedOne) {
    fillAddress();
    ASSERT_EQ(customer_->Create(), S_OK);
    // Without a user name the parameters username and userpw are left out altogether, while other
    // empty fields such as title are sent with nothing after the equals sign.
    std::string query = queryOf("NewCustomer.cpl");
    EXPECT_TRUE(
        std::regex_match(query, std::regex("sid=S3SS10N&title=&gender=1&first=Anna&last=B%C3%A9rg&"
                                           "addr1=Main%20St\\.%201&addr2=&city=Bern&zip=3000"
                                           "&cntry=CH&state=&phone=&fax=&email=anna@example\\."
                                           "invalid&remember=Y&noemail=N&no-cache=[0-9a-f-]{36}")))
        << query;
    EXPECT_TRUE(service_.requestsFor("/zorv/NewCustomer.cpl").at(0).tls);
    std::string text;
    // The account made up by the service is written back into the customer, so a later Update can
    // name it.
    customer_->get_UserName(&text);
    EXPECT_EQ(text, "u-1001");
    customer_->get_Password(&text);
    EXPECT_EQ(text, "pw-1001");
}

TEST_F(CustomerTest, UpdateAndCreateWithAccountSendTheLongQuery) {
    fillAddress();
    customer_->put_UserName("anna");
    customer_->put_Password("a&b");
    customer_->put_NoEmail(VARIANT_TRUE);
    customer_->put_RememberMe(VARIANT_FALSE);
    ASSERT_EQ(customer_->Update(), S_OK);
    // The account follows directly after the session id, and both flags are the reverse of their
    // defaults. The wildcard skips the address fields, which the test above spells out.
    EXPECT_TRUE(
        std::regex_match(queryOf("UpdateCustomer.cpl"),
                         std::regex("sid=S3SS10N&username=anna&userpw=a%26b&title=&gender=1&.*"
                                    "&remember=N&noemail=Y&no-cache=[0-9a-f-]{36}")))
        << queryOf("UpdateCustomer.cpl");
    // Create chooses its query by whether an account is set, so here it sends the given one
    // instead of asking for a new one.
    ASSERT_EQ(customer_->Create(), S_OK);
    EXPECT_NE(queryOf("NewCustomer.cpl").find("&username=anna&userpw=a%26b&"), std::string::npos);
}

// Four long fields within their limits make an address longer than a URL
// may be; cut, the service would never see the e-mail, telephone and flags
// while the client reports success.
TEST_F(CustomerTest, ARequestTooLongForItsAddressIsRefusedBeforeSending) {
    fillAddress();
    const std::string longText(128, 'x');
    // 63 characters, of which the last three take six each once encoded: 60 plus 18 makes 78.
    const std::string accented = std::string(60, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    ASSERT_EQ(customer_->put_FirstName(longText), S_OK);
    ASSERT_EQ(customer_->put_LastName(longText), S_OK);
    ASSERT_EQ(customer_->put_Address1(longText), S_OK);
    ASSERT_EQ(customer_->put_Address2(longText), S_OK);
    ASSERT_EQ(customer_->put_City(accented), S_OK);
    ASSERT_EQ(customer_->Update(), S_OK) << "long, but within the limit";

    std::string accentedName;
    for (int i = 0; i < 128; ++i)
        accentedName += "\xC3\xA9"; // 768 characters once encoded
    // Three names of 768 encoded characters make 2304, already more than the 2083 allowed,
    // although each field is within its own limit of 128 characters.
    for (auto put : {&ILumetraCustomer::put_FirstName, &ILumetraCustomer::put_LastName,
                     &ILumetraCustomer::put_Address1})
        ASSERT_EQ((customer_.Get()->*put)(accentedName), S_OK);
    // Counted after the Update that went through, so the comparison covers just the two refused
    // calls.
    std::size_t before = service_.server().requestCount();
    EXPECT_EQ(customer_->Update(), E_INVALIDARG);
    EXPECT_EQ(customer_->Create(), E_INVALIDARG);
    EXPECT_EQ(service_.server().requestCount(), before) << "nothing is sent cut";
    // This text was left by Create, the later of the two calls, yet names InternalUpdateCustomer:
    // both report an overlong request from there.
    EXPECT_EQ(errorText(),
              "CLumetraConnection::InternalUpdateCustomer(6) : The request is too long "
              "to be sent: its address would exceed 2083 characters. Shorten the "
              "longest of the texts it carries.");
    // One box for each refused call.
    EXPECT_EQ(service_.boxes().size(), 2u);
}

TEST_F(CustomerTest, NoCountryFailsBeforeAnyRequest) {
    customer_->put_FirstName("Anna");
    // The fixture has set a connection, so the country is the precondition that fails here, for
    // Create and Update alike.
    std::size_t before = service_.server().requestCount();
    EXPECT_EQ(customer_->Create(), E_UNEXPECTED);
    EXPECT_EQ(errorText(), "You must set a Country before attempting this operation.");
    EXPECT_EQ(customer_->Update(), E_UNEXPECTED);
    EXPECT_EQ(service_.server().requestCount(), before);
}

TEST_F(CustomerTest, AFailedCreateKeepsTheAccountAndNeverQuotesIt) {
    fillAddress();
    customer_->put_UserName("anna");
    customer_->put_Password("top-secret");
    service_.answer("NewCustomer.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(customer_->Create(), E_FAIL);
    // The account is replaced only by a successful answer. After a failure the caller can try
    // again with the password still in place.
    std::string text;
    customer_->get_Password(&text);
    EXPECT_EQ(text, "top-secret");
    // The password travels in the query of the failed address, so a message that quoted the full
    // address would reveal it. Asking for the first box also requires that one was shown.
    for (const std::string& place : {errorText(), service_.logText(), service_.boxes().at(0)})
        EXPECT_EQ(place.find("top-secret"), std::string::npos) << place;
}

TEST_F(CustomerTest, ARefusedPromotionCodeIsLoggedWithoutTheBox) {
    customer_->put_UserName("anna");
    customer_->put_PromoCode("NOSUCHCODE");
    service_.answer("CheckPromoCode.cpl",
                    Response::xml("<CheckPromoCode><Status>23</Status></CheckPromoCode>"));
    std::string description;
    // A refusal by status still returns E_FAIL like other failures. What differs is only that no
    // box appears.
    EXPECT_EQ(connection_->CheckPromoCode(customer_.Get(), &description), E_FAIL);
    // The caller explains the refusal in plain words; the technical line
    // is for the diagnostic log and the error information only.
    EXPECT_TRUE(service_.boxes().empty());
    EXPECT_NE(service_.logText().find("CheckPromoCode"), std::string::npos) << service_.logText();
    EXPECT_NE(service_.logText().find("ZORV 23"), std::string::npos);
    EXPECT_NE(errorText().find("ZORV 23"), std::string::npos);

    // A service that cannot be reached is no typing error: that one boxes.
    service_.answer("CheckPromoCode.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(connection_->CheckPromoCode(customer_.Get(), &description), E_FAIL);
    // The earlier refusal added none, so this single box belongs to the HTTP failure.
    EXPECT_EQ(service_.boxes().size(), 1u);
}

TEST_F(CustomerTest, PromotionDescriptionIsAskedForOncePerNewCode) {
    customer_->put_UserName("anna");
    ASSERT_EQ(customer_->put_PromoCode("  SUMMER "), S_OK);
    std::string text;
    ASSERT_EQ(customer_->get_PromoCodeDescription(&text), S_OK);
    // The description is kept with the blanks the service sent, although the code itself was
    // trimmed before sending.
    EXPECT_EQ(text, " 10% off ");
    // Answered from the customer's stored description: the count below stays at one request.
    ASSERT_EQ(customer_->get_PromoCodeDescription(&text), S_OK);
    auto checks = service_.requestsFor("/zorv/CheckPromoCode.cpl");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].query(), "sid=S3SS10N&username=anna&promo=SUMMER"); // no no-cache token
    EXPECT_FALSE(checks[0].tls);

    // Setting a code discards the stored description even if the code is the same, so the next
    // read asks again and the count rises to two.
    ASSERT_EQ(customer_->put_PromoCode("SUMMER"), S_OK);
    ASSERT_EQ(customer_->get_PromoCodeDescription(&text), S_OK);
    EXPECT_EQ(service_.requestsFor("/zorv/CheckPromoCode.cpl").size(), 2u);

    // An order answer's description counts as fetched.
    ComPtr<ILumetraCustomerInternal> internal;
    ASSERT_EQ(customer_.As(&internal), S_OK);
    // The code has to be set before the description, because setting it afterwards would drop the
    // description again. Text given this way is trimmed, unlike the one fetched above.
    customer_->put_PromoCode("WINTER");
    internal->SetPromoDescription("  winter sale ");
    ASSERT_EQ(customer_->get_PromoCodeDescription(&text), S_OK);
    EXPECT_EQ(text, "winter sale");
    EXPECT_EQ(service_.requestsFor("/zorv/CheckPromoCode.cpl").size(), 2u);

    // Blanks trim to nothing and thereby remove the code. That is accepted, but a description can
    // then no longer be asked for.
    ASSERT_EQ(customer_->put_PromoCode("   "), S_OK);
    customer_->get_PromoCode(&text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(customer_->get_PromoCodeDescription(&text), E_UNEXPECTED);

    // One character past the limit of 50 is refused.
    EXPECT_EQ(customer_->put_PromoCode(std::string(51, 'P')), E_INVALIDARG);
}
