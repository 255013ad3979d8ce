// Lumetra.Net: the service client object model. Interfaces, class ids and
// constants that callers use; objects are created by ProgID or CLSID through
// the component runtime.
//
// Text is UTF-8. Text results are copies owned by the caller; object results
// carry one reference owned by the caller. Truth values are VARIANT_BOOL.
#pragma once

#include "lumetra/EnumVariant.h"
#include "lumetra/Money.h"
#include "lumetra/Unknown.h"

#include <string>

namespace lumetra::net {

// Only the connection and the customer have a class id and a ProgID here, so these two are created
// directly; the other objects are reached through getters and lookups on them. Callers find the
// classes by these values, so a changed id or string cuts off existing callers.
inline constexpr CLSID CLSID_LumetraConnection = MakeGuid("3B05C11F-4E9D-443D-8543-C8338B476952");
// Names the type library, not an interface; it has the type IID because both are plain GUIDs.
inline constexpr IID LIBID_LumetraNet = MakeGuid("C9B5B0FB-8CFA-4B78-9167-3B4158C67045");
inline constexpr const char* kConnectionProgId = "Lumetra.Net.Connection.1";
inline constexpr CLSID CLSID_LumetraCustomer = MakeGuid("0EAB6676-791E-4F18-8213-82A1D048EE07");
inline constexpr const char* kCustomerProgId = "Lumetra.Net.Customer.1";

// Values for the customer's Gender property. Zero is a real choice here, so it cannot double as
// "not set".
inline constexpr LONG ZORV2_GENDER_FEMALE = 0;
inline constexpr LONG ZORV2_GENDER_MALE = 1;
// Field limits of a customer, in UTF-16 code units after trimming.
inline constexpr LONG ZORV2_CUSTOMER_MAX_TITLE_LEN = 20;
// Text is passed as UTF-8 but measured in UTF-16 units, so std::string::size() is the wrong
// measure. An "é" takes two bytes but counts as one unit; a character beyond the basic plane takes
// four bytes and counts as two.
inline constexpr LONG ZORV2_CUSTOMER_MAX_FIRSTNAME_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_LASTNAME_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_ADDR1_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_ADDR2_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_CITY_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_ZIP_LEN = 35;
inline constexpr LONG ZORV2_CUSTOMER_MAX_STATE_LEN = 50;
inline constexpr LONG ZORV2_CUSTOMER_MAX_EMAIL_LEN = 128;
inline constexpr LONG ZORV2_CUSTOMER_MAX_PHONE_LEN = 50;
inline constexpr LONG ZORV2_CUSTOMER_MAX_FAX_LEN = 50;
inline constexpr LONG ZORV2_CUSTOMER_MAX_COUNTRYCODE_LEN = 3;
inline constexpr LONG ZORV2_CUSTOMER_MAX_USERNAME_LEN = 200;
inline constexpr LONG ZORV2_CUSTOMER_MAX_PASSWD_LEN = 32;
inline constexpr LONG ZORV2_CUSTOMER_MAX_PROMOCODE_LEN = 50;

inline constexpr LONG ZORV2_PRODUCT_GROUP_ALL = 0;
// Values for get_Type of a payment method. They are plain LONGs, so the compiler does not notice
// when one is mixed up with another zero constant such as the product group one above.
inline constexpr LONG ZORV2_PAYMENT_TYPE_INVOICE = 0;
inline constexpr LONG ZORV2_PAYMENT_TYPE_CREDIT_CARD = 1;

// The interfaces refer to each other in circles, for example connection to customer and back, so
// their names must be known before the first definition. ILumetraPriceQuantityBreak needs no entry
// because it is defined ahead of its collection.
class ILumetraCountry;
class ILumetraService;
class ILumetraServiceLanguage;
class ILumetraProductGroup;
class ILumetraProduct;
class ILumetraPaymentMethod;
class ILumetraDeliveryMethod;
class ILumetraPriceQuantityBreaksCollection;
class ILumetraCustomer;
class ILumetraCountriesCollection;
class ILumetraServicesCollection;
class ILumetraServiceLanguagesCollection;
class ILumetraProductGroupsCollection;
class ILumetraProductsCollection;
class ILumetraPaymentMethodsCollection;
class ILumetraDeliveryMethodsCollection;

// The root of the object model: the lists of services, products, countries and methods start here.
// Being open and being logged in are separate states, each with its own query.
class ILumetraConnection : public IUnknown {
public:
    // Callers ask for the interface by this id through QueryInterface. The id stands for the exact
    // methods and their order, because compiled callers reach them by position; adding, removing
    // or moving one calls for a new id. The same holds for the other interfaces here.
    static constexpr IID kIID = MakeGuid("D10955A3-B150-44B5-BE0F-DF517A443D43");

    // By COM convention a true VARIANT_BOOL is -1, so test fUseTestServer against VARIANT_FALSE
    // and not against 1.
    virtual HRESULT Open(const std::string& bstrRootServer, LONG lOemID,
                         VARIANT_BOOL fUseTestServer, const std::string& bstrUserAgentSuffix) = 0;
    // Takes the service and language as objects, not as ids. They come from get_Services and from
    // that service's get_Languages, so a caller needs those lists before it can log in.
    virtual HRESULT Login(const std::string& accountName, const std::string& password,
                          ILumetraService* service, LONG softwareId,
                          const std::string& clientVersion, ILumetraServiceLanguage* language) = 0;
    virtual HRESULT Logout() = 0;
    // Takes the customer's own user name and password, which are separate from the account name
    // and password given to Login.
    virtual HRESULT FindCustomer(const std::string& userName, const std::string& password,
                                 ILumetraCustomer** customer) = 0;
    // The code is not a parameter; it travels in the customer object, so put_PromoCode comes
    // first. The answer is text in result, apart from the HRESULT.
    virtual HRESULT CheckPromoCode(ILumetraCustomer* customer, std::string* result) = 0;
    // A number kept beside the HRESULT. Read it right after the call it is to explain, since a
    // later call may replace it.
    virtual HRESULT get_LastZORVStatus(LONG* status) = 0;
    virtual HRESULT get_Countries(ILumetraCountriesCollection** countries) = 0;
    virtual HRESULT get_Services(ILumetraServicesCollection** services) = 0;
    virtual HRESULT get_ProductGroups(ILumetraProductGroupsCollection** groups) = 0;
    virtual HRESULT get_Products(ILumetraProductsCollection** products) = 0;
    virtual HRESULT get_PaymentMethods(ILumetraPaymentMethodsCollection** methods) = 0;
    virtual HRESULT get_DeliveryMethods(ILumetraDeliveryMethodsCollection** methods) = 0;
    virtual HRESULT get_SessionID(std::string* id) = 0;
    virtual HRESULT get_ClientSoftwareVersion(std::string* version) = 0;
    virtual HRESULT get_ServerInfoText(std::string* text) = 0;
    virtual HRESULT get_ServerInfoTextAction(LONG* action) = 0;
    virtual HRESULT get_ImageServer(std::string* server) = 0;
    virtual HRESULT get_CommerceServer(std::string* server) = 0;
    virtual HRESULT get_Currency(std::string* currency) = 0;
    // Counted in whole minutes, so an interval such as 90 seconds cannot be expressed.
    virtual HRESULT put_KeepAliveIntervalMinutes(LONG minutes) = 0;
    virtual HRESULT get_KeepAliveIntervalMinutes(LONG* minutes) = 0;
    virtual HRESULT get_IsOpen(VARIANT_BOOL* open) = 0;
    virtual HRESULT get_IsLoggedIn(VARIANT_BOOL* loggedIn) = 0;
    virtual HRESULT get_WebUploadTheme(std::string* theme) = 0;
    virtual HRESULT get_WhatsNewURL(std::string* url) = 0;
    virtual HRESULT get_ClientUpgradeURL(std::string* url) = 0;
    virtual HRESULT get_NewClientSetupURL(std::string* url) = 0;
    // A LONG has 32 bits with a sign, so the largest size it can state is 2147483647 bytes.
    virtual HRESULT get_NewClientPackageSizeBytes(LONG* bytes) = 0;
    virtual HRESULT get_ForceUpdate(VARIANT_BOOL* force) = 0;
    // Together with get_CurrentServiceLanguage this returns the same kinds of object that Login
    // takes, so the results fit a later Login.
    virtual HRESULT get_CurrentService(ILumetraService** service) = 0;
    virtual HRESULT get_CurrentServiceLanguage(ILumetraServiceLanguage** language) = 0;
};

// One entry of the connection's service list and the way to the languages that Login needs.
class ILumetraService : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("A594E6C5-4705-45E2-9B72-00868C382FC0");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_ID(LONG* id) = 0;
    virtual HRESULT get_Country(ILumetraCountry** country) = 0;
    // Gives the country as a code without going through the country object;
    // ILumetraCountriesCollection::Find takes a code as its key.
    virtual HRESULT get_CountryCode(std::string* code) = 0;
    virtual HRESULT get_Languages(ILumetraServiceLanguagesCollection** languages) = 0;
    virtual HRESULT get_DescriptionText(std::string* text) = 0;
    virtual HRESULT get_IconURL(std::string* url) = 0;
    virtual HRESULT get_LogoURL(std::string* url) = 0;
    virtual HRESULT get_FAQURL(std::string* url) = 0;
    virtual HRESULT get_ContactURL(std::string* url) = 0;
    virtual HRESULT get_HomePageURL(std::string* url) = 0;
};

class ILumetraCountry : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("E3D1A4E5-212F-4C22-950C-4D8E92F2AD90");

    virtual HRESULT get_Name(std::string* name) = 0;
    // The caller names the language for each call, so one country object can serve several
    // languages.
    virtual HRESULT get_LocalizedName(const std::string& bstrLanguageCode, std::string* name) = 0;
    virtual HRESULT get_Code(std::string* code) = 0;
};

// Offers a code and a default flag but no display name, so a caller that lists languages must
// supply the names itself.
class ILumetraServiceLanguage : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("C3D3C8B5-3F45-4A1D-96DF-6F8D89BBE49D");

    virtual HRESULT get_Code(std::string* code) = 0;
    // Marks the entry itself; get_Default of the collection gets at the default without a loop
    // over these flags.
    virtual HRESULT get_IsDefault(VARIANT_BOOL* isDefault) = 0;
};

// A group leads to its default product and a product leads back to its group. If both sides held
// counted references, neither would ever be released, so an implementation has to break that
// circle.
class ILumetraProductGroup : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("72E8345D-65AE-4A8C-86C4-AB84CCB35D81");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_ID(LONG* id) = 0;
    virtual HRESULT get_Description(std::string* description) = 0;
    virtual HRESULT get_DefaultProduct(ILumetraProduct** product) = 0;
};

class ILumetraPaymentMethod : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("55C71404-806B-4727-8E8F-57EE967223A1");

    virtual HRESULT get_Name(std::string* name) = 0;
    // Identifies this one method and is the kind of key the collection's Find takes; get_Type only
    // tells invoice from credit card and need not be unique.
    virtual HRESULT get_ID(LONG* id) = 0;
    virtual HRESULT get_Type(LONG* type) = 0;
};

class ILumetraDeliveryMethod : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("1C2E794B-8082-4080-BFE5-F879F2E324AE");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_ID(LONG* id) = 0;
    // Money is a type of its own here, as for product prices; keep amounts in it rather than
    // turning them into double.
    virtual HRESULT get_Price(Money* price) = 0;
    virtual HRESULT get_IsDefault(VARIANT_BOOL* isDefault) = 0;
};

// A print format of the service: paper size, resolution demands and price.
// Width and HeightHiRes and their partners come from the crosswise children
// of the answer, as the service sends them.
class ILumetraProduct : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("891762AC-7F5D-4C11-9A32-135FBB9E4B0C");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_ID(LONG* id) = 0;
    // The price without regard to quantity. Where quantity levels matter, use
    // get_IndicativeQuantityPrice or read the levels from get_PriceQuantityBreaks.
    virtual HRESULT get_UnitPrice(Money* price) = 0;
    virtual HRESULT get_PriceQuantityBreaks(ILumetraPriceQuantityBreaksCollection** breaks) = 0;
    virtual HRESULT get_MinXRes(LONG* value) = 0;
    virtual HRESULT get_MinYRes(LONG* value) = 0;
    virtual HRESULT get_Width(LONG* value) = 0;
    virtual HRESULT get_Height(LONG* value) = 0;
    virtual HRESULT get_WidthHiRes(LONG* value) = 0;
    virtual HRESULT get_HeightHiRes(LONG* value) = 0;
    virtual HRESULT get_OptimalDPI(LONG* value) = 0;
    virtual HRESULT get_HasVariableWidth(VARIANT_BOOL* value) = 0;
    // The limits are doubles because a ratio needs a fraction. A ratio of 4 to 3 is 1.333... and
    // has no exact double, so allow a small tolerance when comparing at the edge.
    virtual HRESULT get_MinAspectRatio(double* value) = 0;
    virtual HRESULT get_MaxAspectRatio(double* value) = 0;
    // A rank for sorting, separate from both the ID and the index that Item takes.
    virtual HRESULT get_SortOrder(LONG* value) = 0;
    virtual HRESULT get_ProductGroup(ILumetraProductGroup** group) = 0;
    // Flags this product itself; a group names its own default through get_DefaultProduct.
    virtual HRESULT get_IsDefault(VARIANT_BOOL* value) = 0;
    // The unit price that applies when `lQuantity` prints are ordered.
    virtual HRESULT get_IndicativeQuantityPrice(LONG lQuantity, Money* price) = 0;
};

// One quantity level: from `Break` prints on, the unit price is `Price`.
class ILumetraPriceQuantityBreak : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("ACC7D090-7A26-4E2A-96E0-A46041975D88");

    // The lower bound belongs to the level: with a Break of 50, an order of 50 prints already gets
    // this price and one of 49 does not.
    virtual HRESULT get_Break(LONG* minimumQuantity) = 0;
    virtual HRESULT get_Price(Money* price) = 0;
};

// The person an order is placed for, and their account on the service.
class ILumetraCustomer : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("BFBAAFD3-D816-4090-8933-6F45751DC571");

    // Takes no arguments, so what it sends must already be in the object: set the connection and
    // fill the properties first. Update works from the same properties for an account that exists.
    virtual HRESULT Create() = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT get_Connection(ILumetraConnection** connection) = 0;
    // A customer can be created on its own by ProgID, so this is how it learns which connection to
    // work through.
    virtual HRESULT put_Connection(ILumetraConnection* connection) = 0;
    virtual HRESULT get_Title(std::string* value) = 0;
    // Limits count after trimming: "  Ms  " counts as 2 units against the title limit of 20.
    virtual HRESULT put_Title(const std::string& value) = 0;
    virtual HRESULT get_Gender(LONG* value) = 0;
    // Takes ZORV2_GENDER_FEMALE or ZORV2_GENDER_MALE.
    virtual HRESULT put_Gender(LONG value) = 0;
    virtual HRESULT get_FirstName(std::string* value) = 0;
    virtual HRESULT put_FirstName(const std::string& value) = 0;
    virtual HRESULT get_LastName(std::string* value) = 0;
    virtual HRESULT put_LastName(const std::string& value) = 0;
    virtual HRESULT get_Address1(std::string* value) = 0;
    virtual HRESULT put_Address1(const std::string& value) = 0;
    virtual HRESULT get_Address2(std::string* value) = 0;
    virtual HRESULT put_Address2(const std::string& value) = 0;
    virtual HRESULT get_City(std::string* value) = 0;
    virtual HRESULT put_City(const std::string& value) = 0;
    virtual HRESULT get_ZIP(std::string* value) = 0;
    virtual HRESULT put_ZIP(const std::string& value) = 0;
    virtual HRESULT get_Country(ILumetraCountry** country) = 0;
    // Takes a country object, not a code. To start from a code, look the object up with Find of
    // the connection's countries collection.
    virtual HRESULT put_Country(ILumetraCountry* country) = 0;
    virtual HRESULT get_State(std::string* value) = 0;
    virtual HRESULT put_State(const std::string& value) = 0;
    virtual HRESULT get_PhoneNumber(std::string* value) = 0;
    virtual HRESULT put_PhoneNumber(const std::string& value) = 0;
    virtual HRESULT get_FaxNumber(std::string* value) = 0;
    virtual HRESULT put_FaxNumber(const std::string& value) = 0;
    virtual HRESULT get_EmailAddress(std::string* value) = 0;
    virtual HRESULT put_EmailAddress(const std::string& value) = 0;
    virtual HRESULT get_RememberMe(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_RememberMe(VARIANT_BOOL value) = 0;
    virtual HRESULT get_NoEmail(VARIANT_BOOL* value) = 0;
    // The flag is negative: VARIANT_TRUE means no e-mail, so a checkbox that offers mail has to be
    // inverted.
    virtual HRESULT put_NoEmail(VARIANT_BOOL value) = 0;
    virtual HRESULT get_UserName(std::string* value) = 0;
    virtual HRESULT put_UserName(const std::string& value) = 0;
    virtual HRESULT get_Password(std::string* value) = 0;
    virtual HRESULT put_Password(const std::string& value) = 0;
    virtual HRESULT get_PromoCode(std::string* value) = 0;
    // A new code makes the next get_PromoCodeDescription ask the service again, so that getter can
    // be slow or fail where the plain ones just return a value.
    virtual HRESULT put_PromoCode(const std::string& value) = 0;
    // The service's description of the promotion; asked for once per new code.
    virtual HRESULT get_PromoCodeDescription(std::string* value) = 0;
};

// Collections: zero-based Item that leaves the cursor alone, a cursor moved by
// First, Next and Reset, a lookup by key, and the collection itself as an
// enumerator through _NewEnum.

class ILumetraCountriesCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("8749C612-2D78-4E9E-833F-19A6187E0362");

    // The double underscore comes from the prefix get_ and the COM name _NewEnum, which "for each"
    // loops look for. As the collection is its own enumerator, two loops over one collection are
    // not independent.
    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    // Valid indexes run from 0 to Count - 1, so three countries have indexes 0, 1 and 2. It may be
    // used in the middle of a First and Next walk without disturbing it.
    virtual HRESULT get_Item(LONG index, ILumetraCountry** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // Moves the cursor back to the start, so calling it in the middle of a walk begins that walk
    // again.
    virtual HRESULT get_First(ILumetraCountry** item) = 0;
    virtual HRESULT get_Next(ILumetraCountry** item) = 0;
    virtual HRESULT Reset() = 0;
    // The key is the country code, not the name.
    virtual HRESULT Find(const std::string& code, ILumetraCountry** item) = 0;
};

class ILumetraServicesCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("D2BA8665-6B92-483F-93AD-E7CE269FDFFF");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraService** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraService** item) = 0;
    virtual HRESULT get_Next(ILumetraService** item) = 0;
    virtual HRESULT Reset() = 0;
    // The key is the service's ID, not its position: Find(7) looks for the service whose ID is 7,
    // while Item 7 is the eighth in the list.
    virtual HRESULT Find(LONG id, ILumetraService** item) = 0;
};

class ILumetraServiceLanguagesCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("AA2BC493-C2C9-493A-ADCA-01D8879A1983");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraServiceLanguage** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraServiceLanguage** item) = 0;
    virtual HRESULT get_Next(ILumetraServiceLanguage** item) = 0;
    // Spares the caller a loop over get_IsDefault.
    virtual HRESULT get_Default(ILumetraServiceLanguage** item) = 0;
    virtual HRESULT Reset() = 0;
    // Languages have no numeric id, so the key is the text that get_Code returns.
    virtual HRESULT Find(const std::string& code, ILumetraServiceLanguage** item) = 0;
};

class ILumetraProductGroupsCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("1BA6AC73-BB3E-45CB-BBA3-BE6B22D66704");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraProductGroup** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraProductGroup** item) = 0;
    virtual HRESULT get_Next(ILumetraProductGroup** item) = 0;
    virtual HRESULT Reset() = 0;
    // Looks up by group ID. The group it returns can go straight to put_GroupFilter of the
    // products collection.
    virtual HRESULT Find(LONG id, ILumetraProductGroup** item) = 0;
};

// Has no get_Default, and a payment method has no default flag, so the choice is left to the
// caller.
class ILumetraPaymentMethodsCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("968EC491-E712-4E4C-BE4C-54DC4645758D");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraPaymentMethod** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraPaymentMethod** item) = 0;
    virtual HRESULT get_Next(ILumetraPaymentMethod** item) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Find(LONG id, ILumetraPaymentMethod** item) = 0;
};

class ILumetraDeliveryMethodsCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("96912C19-436B-4D0F-AED2-57F1BF44A658");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraDeliveryMethod** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraDeliveryMethod** item) = 0;
    virtual HRESULT get_Next(ILumetraDeliveryMethod** item) = 0;
    // The counterpart of get_IsDefault on a single delivery method.
    virtual HRESULT get_Default(ILumetraDeliveryMethod** item) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Find(LONG id, ILumetraDeliveryMethod** item) = 0;
};

// Besides its cursor this collection carries a group filter. Both are state of the object, so code
// that shares one collection sees the filter that others have set.
class ILumetraProductsCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("EFDE6216-04E9-4DB1-91C0-AF4F043DDD0A");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    // The index counts within the current filter, so after put_GroupFilter the same index may name
    // another product. Keep the product or its ID, not the index.
    virtual HRESULT get_Item(LONG index, ILumetraProduct** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraProduct** item) = 0;
    virtual HRESULT get_Next(ILumetraProduct** item) = 0;
    virtual HRESULT get_Default(ILumetraProduct** item) = 0;
    // Narrows Item, Count and the cursor to one group; none restores all.
    virtual HRESULT put_GroupFilter(ILumetraProductGroup* group) = 0;
    // Lets a caller note the filter before changing it and put it back afterwards.
    virtual HRESULT get_GroupFilter(ILumetraProductGroup** group) = 0;
    virtual HRESULT Reset() = 0;
    // Looks up by product ID; the filter is described as narrowing Item, Count and the cursor, not
    // this lookup.
    virtual HRESULT Find(LONG id, ILumetraProduct** item) = 0;
};

// The quantity levels of one product. Unlike the other collections, its Find takes a quantity that
// need not equal any stored value: with levels from 1, 50 and 100 prints, 75 belongs to the level
// from 50 and 100 to the level from 100.
class ILumetraPriceQuantityBreaksCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("8E9C8E39-E49E-4399-AC27-1917A9985BB9");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    // Takes a position in the list, not a number of prints; a quantity goes to Find.
    virtual HRESULT get_Item(LONG index, ILumetraPriceQuantityBreak** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraPriceQuantityBreak** item) = 0;
    virtual HRESULT get_Next(ILumetraPriceQuantityBreak** item) = 0;
    virtual HRESULT Reset() = 0;
    // The level that applies to a quantity.
    virtual HRESULT Find(LONG quantity, ILumetraPriceQuantityBreak** item) = 0;
};

} // namespace lumetra::net
