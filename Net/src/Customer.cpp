// The customer: values held on the client with their limits, and the
// exchanges with the service through the customer's connection.
#include "ConnectionInternal.h"
#include "CustomerInternal.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "lumetra/Object.h"
#include "lumetra/SecretText.h"
#include "lumetra/Text.h"

namespace lumetra::net {

namespace {

// Holds a customer's details on the client and passes them to and from the service through a
// connection. Text values go through a trimming, length-checked field type, whether they come from
// a caller or from a service answer read by Load. Create, Update, the country lookup in Load and
// the check of a promotion code need a connection, so put_Connection has to come first. State that
// is still missing, such as the connection, country or promotion code, is reported through
// CustomerError with error information and E_UNEXPECTED, while refused arguments return a bare
// E_INVALIDARG.
HRESULT CustomerError(int messageId) {
    SetErrorInfoFromResource(messageId, kCustomerProgId);
    return E_UNEXPECTED;
}

// A text field: stored trimmed, refused when longer than its limit.
class TextField {
public:
    explicit TextField(LONG limit) : limit_(static_cast<std::size_t>(limit)) {}
    // A customer's password, address and e-mail are wiped as they go.
    ~TextField() { WipeString(&value_); }
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    HRESULT put(const std::string& value) {
        std::string trimmed = Trimmed(value);
        if (Utf16Length(trimmed) > limit_) {
            WipeString(&trimmed);
            return E_INVALIDARG;
        }
        WipeString(&value_);
        value_ = std::move(trimmed);
        return S_OK;
    }
    HRESULT get(std::string* out) const {
        if (!out)
            return E_INVALIDARG;
        *out = value_;
        return S_OK;
    }
    const std::string& value() const { return value_; }
    void clear() { WipeString(&value_); }

private:
    std::size_t limit_;
    std::string value_;
};

// The object passes itself to the connection for storing and for promotion checks. The connection
// answers through ILumetraCustomerInternal, which can fill the fields or hand over a promotion
// description without another request.
class CLumetraCustomer final
    : public Object<CLumetraCustomer, ILumetraCustomer, ILumetraCustomerInternal> {
public:
    HRESULT Create() override { return Store(true); }
    HRESULT Update() override { return Store(false); }

    HRESULT get_Connection(ILumetraConnection** connection) override {
        if (!connection)
            return E_INVALIDARG;
        *connection = nullptr;
        if (!connection_)
            return CustomerError(MSG_NO_CONNECTION);
        return connection_.CopyTo(connection);
    }

    // Both pointers are replaced only once the internal interface has been obtained, so they refer
    // to the same connection and a refused argument changes neither. The customer owns a
    // reference, which keeps the connection alive as long as the customer holds it.
    HRESULT put_Connection(ILumetraConnection* connection) override {
        if (!connection)
            return E_INVALIDARG;
        ComPtr<ILumetraConnectionInternal> internal;
        if (Failed(ComPtr<ILumetraConnection>(connection).As(&internal)))
            return E_INVALIDARG;
        connection_ = connection;
        internal_ = internal;
        return S_OK;
    }

    HRESULT get_Title(std::string* v) override { return title_.get(v); }
    HRESULT put_Title(const std::string& v) override { return title_.put(v); }

    HRESULT get_Gender(LONG* v) override {
        if (!v)
            return E_INVALIDARG;
        *v = gender_;
        return S_OK;
    }
    // Only the two constants are accepted. Load uses this setter as well, so any other number in
    // an answer makes the load fail.
    HRESULT put_Gender(LONG v) override {
        if (v != ZORV2_GENDER_FEMALE && v != ZORV2_GENDER_MALE)
            return E_INVALIDARG;
        gender_ = v;
        return S_OK;
    }

    HRESULT get_FirstName(std::string* v) override { return firstName_.get(v); }
    HRESULT put_FirstName(const std::string& v) override { return firstName_.put(v); }
    HRESULT get_LastName(std::string* v) override { return lastName_.get(v); }
    HRESULT put_LastName(const std::string& v) override { return lastName_.put(v); }
    HRESULT get_Address1(std::string* v) override { return address1_.get(v); }
    HRESULT put_Address1(const std::string& v) override { return address1_.put(v); }
    HRESULT get_Address2(std::string* v) override { return address2_.get(v); }
    HRESULT put_Address2(const std::string& v) override { return address2_.put(v); }
    HRESULT get_City(std::string* v) override { return city_.get(v); }
    HRESULT put_City(const std::string& v) override { return city_.put(v); }
    HRESULT get_ZIP(std::string* v) override { return zip_.get(v); }
    HRESULT put_ZIP(const std::string& v) override { return zip_.put(v); }

    HRESULT get_Country(ILumetraCountry** country) override {
        if (!country)
            return E_INVALIDARG;
        *country = nullptr;
        if (!country_)
            return CustomerError(MSG_NO_COUNTRY);
        return country_.CopyTo(country);
    }
    // Only countries of this module's catalogue: their code is what is sent.
    HRESULT put_Country(ILumetraCountry* country) override {
        if (!country)
            return E_INVALIDARG;
        // The code is read only to see that the country can supply one. The value itself is
        // dropped and the object is kept.
        std::string code;
        if (Failed(country->get_Code(&code)))
            return E_INVALIDARG;
        country_ = country;
        return S_OK;
    }

    HRESULT get_State(std::string* v) override { return state_.get(v); }
    HRESULT put_State(const std::string& v) override { return state_.put(v); }
    HRESULT get_PhoneNumber(std::string* v) override { return phone_.get(v); }
    HRESULT put_PhoneNumber(const std::string& v) override { return phone_.put(v); }
    HRESULT get_FaxNumber(std::string* v) override { return fax_.get(v); }
    HRESULT put_FaxNumber(const std::string& v) override { return fax_.put(v); }
    HRESULT get_EmailAddress(std::string* v) override { return email_.get(v); }
    HRESULT put_EmailAddress(const std::string& v) override { return email_.put(v); }

    HRESULT get_RememberMe(VARIANT_BOOL* v) override {
        if (!v)
            return E_INVALIDARG;
        *v = ToVariantBool(rememberMe_);
        return S_OK;
    }
    HRESULT put_RememberMe(VARIANT_BOOL v) override {
        // Any non-zero value counts as true, so 1 works as well as the -1 that COM uses for
        // VARIANT_TRUE. The getter gives back the normalised form.
        rememberMe_ = v != 0;
        return S_OK;
    }
    HRESULT get_NoEmail(VARIANT_BOOL* v) override {
        if (!v)
            return E_INVALIDARG;
        *v = ToVariantBool(noEmail_);
        return S_OK;
    }
    HRESULT put_NoEmail(VARIANT_BOOL v) override {
        noEmail_ = v != 0;
        return S_OK;
    }

    HRESULT get_UserName(std::string* v) override { return userName_.get(v); }
    HRESULT put_UserName(const std::string& v) override { return userName_.put(v); }
    HRESULT get_Password(std::string* v) override { return password_.get(v); }
    HRESULT put_Password(const std::string& v) override { return password_.put(v); }

    HRESULT get_PromoCode(std::string* v) override { return promoCode_.get(v); }

    // The description belongs to the previous code, so it is dropped whatever the new value is.
    // Blank input such as "  " removes the code and leaves nothing to check.
    HRESULT put_PromoCode(const std::string& value) override {
        std::string code = Trimmed(value);
        promoDescription_.clear();
        if (code.empty()) {
            promoCode_.clear();
            promoChanged_ = false;
            return S_OK;
        }
        // Set even when the same code is given again, which forces a new check. It is also set
        // before the length test: if put refuses a code that is too long, the earlier code stays
        // and its description is fetched anew on the next read.
        promoChanged_ = true;
        return promoCode_.put(code);
    }

    // Fetches the description on the first read after the code changed and answers later reads
    // from the stored copy. The output is emptied first, so a caller sees no stale text after a
    // failure.
    HRESULT get_PromoCodeDescription(std::string* value) override {
        if (!value)
            return E_INVALIDARG;
        value->clear();
        if (promoCode_.value().empty())
            return CustomerError(MSG_NO_PROMO_CODE);
        if (promoChanged_) {
            if (!internal_)
                return CustomerError(MSG_NO_CONNECTION);
            promoDescription_.clear();
            std::string description;
            // On failure promoChanged_ stays true, so the next read asks the service again instead
            // of returning an empty description as if it were the answer.
            HRESULT hr = internal_->CheckPromoCode(this, &description);
            if (Failed(hr))
                return hr;
            promoDescription_ = std::move(description);
            promoChanged_ = false;
        }
        *value = promoDescription_;
        return S_OK;
    }

    // ILumetraCustomerInternal
    HRESULT Load(const XmlDocument& answer) override {
        // Values are stored one by one as they are read. A failure stops the load there, with the
        // earlier fields already replaced and the later ones untouched. The promotion fields are
        // not part of the answer and keep their values.
        return Guarded([&] {
            XmlNode root = answer.asNode();
            HRESULT hr;
            // Goes through the public setters, so an answer is trimmed and held to the same limits
            // as a caller's input: one text that is too long ends the load with E_INVALIDARG.
            auto text = [&](const char* path,
                            HRESULT (CLumetraCustomer::*put)(const std::string&)) {
                std::string value;
                HRESULT r = ReadNodeText(root, path, true, &value);
                return Failed(r) ? r : (this->*put)(value);
            };
            // The flag is written only after a successful read, so a failed one leaves its former
            // value.
            auto yes = [&](const char* path, bool* flag) {
                std::string value;
                HRESULT r = ReadNodeText(root, path, true, &value);
                if (Succeeded(r))
                    *flag = IsYes(value);
                return r;
            };
            if (Failed(hr = text("/GetCustomer/Title", &CLumetraCustomer::put_Title)))
                return hr;
            LONG gender = 0;
            if (Failed(hr = ReadNodeLong(root, "/GetCustomer/Gender", true, &gender)))
                return hr;
            if (Failed(hr = put_Gender(gender)))
                return hr;
            if (Failed(hr = text("/GetCustomer/First", &CLumetraCustomer::put_FirstName)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Last", &CLumetraCustomer::put_LastName)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Addr1", &CLumetraCustomer::put_Address1)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Addr2", &CLumetraCustomer::put_Address2)))
                return hr;
            if (Failed(hr = text("/GetCustomer/City", &CLumetraCustomer::put_City)))
                return hr;
            if (Failed(hr = text("/GetCustomer/State", &CLumetraCustomer::put_State)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Zip", &CLumetraCustomer::put_ZIP)))
                return hr;
            // The answer carries just the country's code, and the connection turns it into the
            // catalogue object that put_Country expects. This is why loading needs a connection
            // although the answer has already arrived.
            std::string code;
            if (Failed(hr = ReadNodeText(root, "/GetCustomer/Country", true, &code)))
                return hr;
            if (!internal_)
                return CustomerError(MSG_NO_CONNECTION);
            ComPtr<ILumetraCountry> country;
            if (Failed(hr = internal_->FindCountry(code, country.GetAddressOf())))
                return hr;
            if (Failed(hr = put_Country(country.Get())))
                return hr;
            if (Failed(hr = text("/GetCustomer/Email", &CLumetraCustomer::put_EmailAddress)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Username", &CLumetraCustomer::put_UserName)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Userpw", &CLumetraCustomer::put_Password)))
                return hr;
            if (Failed(hr = yes("/GetCustomer/Remember", &rememberMe_)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Phone", &CLumetraCustomer::put_PhoneNumber)))
                return hr;
            if (Failed(hr = text("/GetCustomer/Fax", &CLumetraCustomer::put_FaxNumber)))
                return hr;
            return yes("/GetCustomer/NoEmail", &noEmail_);
        });
    }

    // Clearing promoChanged_ makes the handed-over text count as current, so the next
    // get_PromoCodeDescription returns it without a request. That getter still fails while no code
    // is set.
    HRESULT SetPromoDescription(const std::string& description) override {
        promoDescription_ = Trimmed(description);
        promoChanged_ = false;
        return S_OK;
    }

private:
    // Create and Update differ only in the connection method called. The result of that request is
    // returned unchanged.
    HRESULT Store(bool create) {
        if (!internal_)
            return CustomerError(MSG_NO_CONNECTION);
        return create ? internal_->CreateCustomer(this) : internal_->UpdateCustomer(this);
    }

    // Two interfaces of one connection: this one is handed out by get_Connection, the internal one
    // carries the requests. Set them together.
    ComPtr<ILumetraConnection> connection_;
    ComPtr<ILumetraConnectionInternal> internal_;
    TextField title_{ZORV2_CUSTOMER_MAX_TITLE_LEN};
    // Starts with a value put_Gender would accept, so the getter never returns a number outside
    // the two constants.
    LONG gender_ = ZORV2_GENDER_MALE;
    TextField firstName_{ZORV2_CUSTOMER_MAX_FIRSTNAME_LEN};
    TextField lastName_{ZORV2_CUSTOMER_MAX_LASTNAME_LEN};
    TextField address1_{ZORV2_CUSTOMER_MAX_ADDR1_LEN};
    TextField address2_{ZORV2_CUSTOMER_MAX_ADDR2_LEN};
    TextField city_{ZORV2_CUSTOMER_MAX_CITY_LEN};
    TextField zip_{ZORV2_CUSTOMER_MAX_ZIP_LEN};
    TextField state_{ZORV2_CUSTOMER_MAX_STATE_LEN};
    TextField email_{ZORV2_CUSTOMER_MAX_EMAIL_LEN};
    TextField phone_{ZORV2_CUSTOMER_MAX_PHONE_LEN};
    TextField fax_{ZORV2_CUSTOMER_MAX_FAX_LEN};
    ComPtr<ILumetraCountry> country_;
    TextField userName_{ZORV2_CUSTOMER_MAX_USERNAME_LEN};
    TextField password_{ZORV2_CUSTOMER_MAX_PASSWD_LEN};
    bool rememberMe_ = true;
    bool noEmail_ = false;
    TextField promoCode_{ZORV2_CUSTOMER_MAX_PROMOCODE_LEN};
    std::string promoDescription_;
    // True while promoCode_ holds a code whose description has not been obtained yet. Code that
    // changes promoCode_ must keep this flag and promoDescription_ in step with it.
    bool promoChanged_ = false;
};

} // namespace

// QueryInterface takes the caller's own reference before the local one is released on return. If
// the interface is not supported, that release destroys the new customer and the failure is passed
// on.
HRESULT CreateCustomerObject(const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    ComPtr<CLumetraCustomer> customer = MakeObject<CLumetraCustomer>();
    if (!customer)
        return E_OUTOFMEMORY;
    return customer->QueryInterface(iid, object);
}

} // namespace lumetra::net
