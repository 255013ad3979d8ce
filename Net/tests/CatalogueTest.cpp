// The collection protocol and the catalogue objects over the reference
// documents.
#include "Connection.h"
#include "TestService.h"
#include "catalogue/DeliveryMethodsCollection.h"
#include "catalogue/PaymentMethodsCollection.h"
#include "catalogue/ProductGroupsCollection.h"
#include "lumetra/ErrorInfo.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::net;

namespace {

std::string ErrorText() {
    ErrorInfo info;
    return GetErrorInfo(&info) == S_OK ? info.description : "<none>";
}

// Builds a collection straight from the reference options document, with no connection. The nodes
// handed over share ownership of the tree, so the collection stays usable after `doc` goes out of
// scope. The container path must match, since its optional is dereferenced unchecked. The check is
// an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
template <class Collection, class Interface>
ComPtr<Interface> OptionsCollection(const char* elements, const char* container) {
    XmlDocument doc = XmlDocument::Parse(testsvc::kOptionsXml);
    ComPtr<Interface> collection;
    EXPECT_EQ(CreateObject<Collection>(
                  collection.GetAddressOf(),
                  CatalogueSource{doc.selectNodes(elements), *doc.selectSingleNode(container), {}}),
              S_OK);
    return collection;
}

// A null element gives "<null>" instead of a crash, so a lookup that returned nothing fails the
// comparison with readable text. The result of get_Name is ignored; a failure shows up as a wrong
// name.
template <class Element> std::string NameOf(Element* e) {
    std::string name;
    if (!e)
        return "<null>";
    e->get_Name(&name);
    return name;
}

// Gives each test its own service, connection and services list, so cursor positions never carry
// over from one test to the next. The members are destroyed in reverse order: the list and the
// connection let go of their references before the service they were opened on goes away.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any error left by an earlier test, so that its message cannot satisfy a check
        // here.
        ClearErrorInfo();
        connection_ = MakeObject<CLumetraConnection>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `services_` without checking it.
        ASSERT_EQ(connection_->Open(service_.root(), 5, VARIANT_FALSE, ""), S_OK);
        ASSERT_EQ(connection_->get_Services(services_.GetAddressOf()), S_OK);
    }

    // A failed lookup is recorded but does not stop the test, so callers should pass only IDs the
    // reference data holds, such as 12 and -1.
    ComPtr<ILumetraService> service(LONG id) {
        ComPtr<ILumetraService> s;
        EXPECT_EQ(services_->Find(id, s.GetAddressOf()), S_OK);
        return s;
    }

    testsvc::TestService service_;
    ComPtr<CLumetraConnection> connection_;
    ComPtr<ILumetraServicesCollection> services_;
};

} // namespace

TEST_F(CatalogueTest, CursorItemAndEnumeratorShareTheProtocol) {
    LONG count = 0;
    ASSERT_EQ(services_->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);

    ComPtr<ILumetraService> s;
    // A fresh list starts before its first element, so this returns index 0 and leaves the cursor
    // at index 1.
    ASSERT_EQ(services_->get_Next(s.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(s.Get()), "Prints CH");
    // Item leaves the cursor alone.
    ASSERT_EQ(services_->get_Item(0, s.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(s.Get()), "Prints CH");
    // With two services the valid indexes are 0 and 1, so `count` is one past the end. Both bad
    // indexes give E_FAIL, not E_INVALIDARG.
    EXPECT_EQ(services_->get_Item(count, s.GetAddressOf()), E_FAIL);
    EXPECT_EQ(services_->get_Item(-1, s.GetAddressOf()), E_FAIL);

    // The enumerator moves the same cursor.
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(services_->get__NewEnum(enumerator.GetAddressOf()), S_OK);
    Variant v;
    ULONG fetched = 0;
    // The get_Next above used up index 0 and get_Item moved nothing, so the enumerator delivers
    // index 1, "Prints DE". A cursor of its own would have started again at "Prints CH".
    ASSERT_EQ(enumerator->Next(1, &v, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    ComPtr<ILumetraService> fromVariant;
    ASSERT_TRUE(v.get<ComPtr<IUnknown>>());
    // The variant carries a plain IUnknown, so the service interface has to be queried from it
    // before the name can be read.
    ASSERT_EQ(v.get<ComPtr<IUnknown>>()->As(&fromVariant), S_OK);
    EXPECT_EQ(NameOf(fromVariant.Get()), "Prints DE");
    // Past the last element the call also clears its outputs: `v` still held the second service
    // and must come back empty.
    EXPECT_EQ(enumerator->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_TRUE(v.empty());
    // The cursor is at the end here, where a request for one element gives S_FALSE. E_INVALIDARG
    // therefore shows that the requested count is judged before the position.
    EXPECT_EQ(enumerator->Next(2, &v, &fetched), E_INVALIDARG);
    EXPECT_EQ(enumerator->Skip(1), E_NOTIMPL);
    ComPtr<IEnumVARIANT> clone;
    EXPECT_EQ(enumerator->Clone(clone.GetAddressOf()), E_NOTIMPL);

    // At the end Next keeps answering S_FALSE until First or Reset.
    EXPECT_EQ(services_->get_Next(s.GetAddressOf()), S_FALSE);
    // The pointer held "Prints CH" from get_Item, so this proves that get_Next clears it at the
    // end instead of leaving the old element.
    EXPECT_FALSE(s);
    EXPECT_EQ(services_->get_Next(s.GetAddressOf()), S_FALSE);
    ASSERT_EQ(services_->get_First(s.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(s.Get()), "Prints CH");
    // Reset on the enumerator rewinds the collection itself, as the following get_Next on the
    // collection shows.
    ASSERT_EQ(enumerator->Reset(), S_OK);
    ASSERT_EQ(services_->get_Next(s.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(s.Get()), "Prints CH");
}

// Two requests for the same catalogue must give lists that move separately. Two steps on the first
// reach "Germany"; the second must still begin at "Switzerland", which a shared cursor would
// already have passed. The call results are ignored because the names reveal a failed step.
TEST_F(CatalogueTest, TwoCollectionsHaveIndependentCursors) {
    ComPtr<ILumetraCountriesCollection> a, b;
    ASSERT_EQ(connection_->get_Countries(a.GetAddressOf()), S_OK);
    ASSERT_EQ(connection_->get_Countries(b.GetAddressOf()), S_OK);
    ComPtr<ILumetraCountry> c;
    a->get_Next(c.GetAddressOf());
    a->get_Next(c.GetAddressOf());
    EXPECT_EQ(NameOf(c.Get()), "Germany");
    b->get_Next(c.GetAddressOf());
    EXPECT_EQ(NameOf(c.Get()), "Switzerland");
}

TEST_F(CatalogueTest, LookupsByKey) {
    ComPtr<ILumetraCountriesCollection> countries;
    ASSERT_EQ(connection_->get_Countries(countries.GetAddressOf()), S_OK);
    ComPtr<ILumetraCountry> country;
    // The key is matched without its surrounding blanks and regardless of case, so " ch " finds
    // the country with code CH.
    EXPECT_EQ(countries->Find(" ch ", country.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(country.Get()), "Switzerland");
    // An empty key is an argument error, while a well-formed key with no match is E_FAIL with a
    // message, as the next check shows.
    EXPECT_EQ(countries->Find("", country.GetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(countries->Find("ZZ", country.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Country Code was not found.");
    // Pasted raw between the quotes of a path, this key would close the literal and add a second
    // path that selects Switzerland. Treated as one literal value it is merely an unknown code, so
    // nothing may be found.
    EXPECT_EQ(countries->Find("\"] | /GetCountries/Country[Code=\"CH", country.GetAddressOf()),
              E_FAIL);

    ComPtr<ILumetraService> s;
    // -1 is looked up as 4294967295, which the second service carries.
    EXPECT_EQ(services_->Find(-1, s.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(s.Get()), "Prints DE");
    EXPECT_EQ(services_->Find(99, s.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Service ID was not found.");
    // Service 12 exists, so the error can come only from the null output pointer.
    EXPECT_EQ(services_->Find(12, nullptr), E_INVALIDARG);
}

TEST_F(CatalogueTest, ServicePropertiesAndFollowedCountry) {
    ComPtr<ILumetraService> ch = service(12);
    LONG id = 0;
    EXPECT_EQ(ch->get_ID(&id), S_OK);
    EXPECT_EQ(id, 12);
    std::string text;
    EXPECT_EQ(ch->get_CountryCode(&text), S_OK);
    EXPECT_EQ(text, "CH");
    EXPECT_EQ(ch->get_DescriptionText(&text), S_OK);
    EXPECT_EQ(text, "Photo prints");
    // The old text shows that a missing optional element does more than return S_FALSE: it also
    // empties the output.
    text = "stale";
    EXPECT_EQ(ch->get_IconURL(&text), S_FALSE);
    EXPECT_EQ(text, "");
    // The other service does have an icon, which shows that S_FALSE above depends on the data and
    // is not a fixed answer.
    EXPECT_EQ(service(-1)->get_IconURL(&text), S_OK);

    ComPtr<ILumetraCountry> country;
    // The service element gives only the code CH; the name checked next comes from the country
    // object reached through it.
    ASSERT_EQ(ch->get_Country(country.GetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(country.Get()), "Switzerland");
    // The localized name is chosen by language code and differs from the plain name: "Schweiz"
    // against "Switzerland". An empty language code is an argument error, not a fallback to the
    // plain name.
    EXPECT_EQ(country->get_LocalizedName("deu", &text), S_OK);
    EXPECT_EQ(text, "Schweiz");
    EXPECT_EQ(country->get_LocalizedName("", &text), E_INVALIDARG);
}

TEST_F(CatalogueTest, ServiceLanguages) {
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    ASSERT_EQ(service(12)->get_Languages(languages.GetAddressOf()), S_OK);
    LONG count = 0;
    languages->get_Count(&count);
    EXPECT_EQ(count, 3);

    ComPtr<ILumetraServiceLanguage> language;
    std::string code;
    VARIANT_BOOL isDefault = VARIANT_FALSE;
    ASSERT_EQ(languages->get_Default(language.GetAddressOf()), S_OK);
    language->get_Code(&code);
    EXPECT_EQ(code, "DEU");
    // Find sees the default element too, and only with the exact case.
    ASSERT_EQ(languages->Find(" DEU ", language.GetAddressOf()), S_OK);
    language->get_IsDefault(&isDefault);
    EXPECT_EQ(isDefault, VARIANT_TRUE);
    // Blanks around the key are dropped as for countries, but case is kept: "DEU" was found above
    // and "deu" is not.
    EXPECT_EQ(languages->Find("deu", language.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Language Code was not found.");
    ASSERT_EQ(languages->Find("FRA", language.GetAddressOf()), S_OK);
    language->get_IsDefault(&isDefault);
    // `isDefault` was true from the DEU check, so this also proves that the property writes false
    // instead of leaving the variable alone.
    EXPECT_EQ(isDefault, VARIANT_FALSE);

    // An element named "dftlangid" is a default to IsDefault, not to Default.
    ComPtr<ILumetraServiceLanguagesCollection> other;
    ASSERT_EQ(service(-1)->get_Languages(other.GetAddressOf()), S_OK);
    ASSERT_EQ(other->get_First(language.GetAddressOf()), S_OK);
    language->get_IsDefault(&isDefault);
    EXPECT_EQ(isDefault, VARIANT_TRUE);
    EXPECT_EQ(other->get_Default(language.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "There is no default Language for this Service.");
}

TEST(CatalogueOptionsTest, DeliveryMethods) {
    auto methods =
        OptionsCollection<CLumetraDeliveryMethodsCollection, ILumetraDeliveryMethodsCollection>(
            "/GetAllOptions/DeliveryMethods/Delivery", "/GetAllOptions/DeliveryMethods");
    ComPtr<ILumetraDeliveryMethod> method;
    // The lower-case flag still counts as a default, so the comparison must not depend on case.
    ASSERT_EQ(methods->get_Default(method.GetAddressOf()), S_OK); // carries "y"
    EXPECT_EQ(NameOf(method.Get()), "Express");
    ASSERT_EQ(methods->Find(7, method.GetAddressOf()), S_OK);
    Money price;
    EXPECT_EQ(method->get_Price(&price), S_OK);
    // The amount is held in ten-thousandths: 4.95 times 10,000 is 49,500.
    EXPECT_EQ(price.int64, 49500); // 4.95
    // Starts as true so that the false expected below must have been written by the call.
    VARIANT_BOOL isDefault = VARIANT_TRUE;
    EXPECT_EQ(method->get_IsDefault(&isDefault), S_OK);
    EXPECT_EQ(isDefault, VARIANT_FALSE);
    EXPECT_EQ(methods->Find(9, method.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Delivery Method was not found.");

    // The list holds one delivery method, marked "N". The failure of get_Default further down
    // therefore comes from the missing default and not from an empty list.
    XmlDocument noDefault =
        XmlDocument::Parse("<GetAllOptions><DeliveryMethods><Delivery><Dname>Post</Dname><Did>7</"
                           "Did><Dprice>1</Dprice>"
                           "<Default>N</Default></Delivery></DeliveryMethods></GetAllOptions>");
    ComPtr<ILumetraDeliveryMethodsCollection> none;
    ASSERT_EQ(CreateObject<CLumetraDeliveryMethodsCollection>(
                  none.GetAddressOf(),
                  CatalogueSource{noDefault.selectNodes("/GetAllOptions/DeliveryMethods/Delivery"),
                                  *noDefault.selectSingleNode("/GetAllOptions/DeliveryMethods"),
                                  {}}),
              S_OK);
    EXPECT_EQ(none->get_Default(method.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "There is no default Delivery Method for this Service.");
}

TEST(CatalogueOptionsTest, PaymentMethodsAndProductGroups) {
    auto payments =
        OptionsCollection<CLumetraPaymentMethodsCollection, ILumetraPaymentMethodsCollection>(
            "/GetAllOptions/PaymentMethods/Payment", "/GetAllOptions/PaymentMethods");
    ComPtr<ILumetraPaymentMethod> payment;
    ASSERT_EQ(payments->Find(2, payment.GetAddressOf()), S_OK);
    // Starts at -1 so that the check below cannot pass on an untouched variable.
    LONG type = -1;
    EXPECT_EQ(payment->get_Type(&type), S_OK);
    EXPECT_EQ(type, ZORV2_PAYMENT_TYPE_CREDIT_CARD);
    // An unknown ID fails with a message that names the kind of object, and each collection has
    // its own text; the product groups below follow the same pattern.
    EXPECT_EQ(payments->Find(3, payment.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Payment Method was not found.");

    auto groups =
        OptionsCollection<CLumetraProductGroupsCollection, ILumetraProductGroupsCollection>(
            "/GetAllOptions/ProductGroups/Group", "/GetAllOptions/ProductGroups");
    ComPtr<ILumetraProductGroup> group;
    ASSERT_EQ(groups->Find(2, group.GetAddressOf()), S_OK);
    std::string text;
    EXPECT_EQ(group->get_Description(&text), S_OK);
    EXPECT_EQ(text, "Large");
    EXPECT_EQ(groups->Find(5, group.GetAddressOf()), E_FAIL);
    EXPECT_EQ(ErrorText(), "The specified Product Group was not found.");
}

// The payment has an ID but no name element. Creating the collection and fetching the element
// still succeed; the gap is reported only when the property is read. Unlike the optional icon
// address of a service, which gives S_FALSE, a required child gives E_FAIL and an error text
// naming the missing node.
TEST(CatalogueOptionsTest, MissingRequiredChildFailsTheProperty) {
    XmlDocument doc = XmlDocument::Parse("<GetAllOptions><PaymentMethods><Payment><Payid>1</"
                                         "Payid></Payment></PaymentMethods></GetAllOptions>");
    ComPtr<ILumetraPaymentMethodsCollection> payments;
    ASSERT_EQ(CreateObject<CLumetraPaymentMethodsCollection>(
                  payments.GetAddressOf(),
                  CatalogueSource{doc.selectNodes("/GetAllOptions/PaymentMethods/Payment"),
                                  *doc.selectSingleNode("/GetAllOptions/PaymentMethods"),
                                  {}}),
              S_OK);
    ComPtr<ILumetraPaymentMethod> payment;
    ASSERT_EQ(payments->get_First(payment.GetAddressOf()), S_OK);
    std::string name;
    EXPECT_EQ(payment->get_Name(&name), E_FAIL);
    EXPECT_EQ(ErrorText(),
              "Unexpected data format. The node \"Payname\" was not found in XML document.");
    // The name is missing here as well, so E_INVALIDARG shows that the null pointer takes
    // precedence over the missing node.
    EXPECT_EQ(payment->get_Name(nullptr), E_INVALIDARG);
}
