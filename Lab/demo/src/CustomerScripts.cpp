/*
 * Answers the customer requests: looking up, creating and changing a customer, and checking a
 * promotion code. Each script opens the session first, then reads its parameters, and touches the
 * store only after these have passed. SignIn proves the password for lookups and changes, while
 * ReadCustomer checks the fields for creation and changes. Success ties the session to the
 * customer, except for the promotion check, which has no customer to sign in. Failures come back
 * as refusal answers with a status.
 */
#include "CustomerScripts.h"

#include "Answers.h"
#include "SessionGate.h"
#include "Tokens.h"

namespace lumetra::lab::demo {

namespace {

constexpr std::size_t kMaxUserName = 200;
constexpr std::size_t kMaxPassword = 32;
constexpr std::size_t kGeneratedPasswordLength = 10;

// The customer fields of NewCustomer and UpdateCustomer, with the client's own limits.
// Gives kOk, or a status with *problem naming the field.
int ReadCustomer(const LabContext& lab, const CatalogueService& service, Params& p,
                 StoredCustomer* c, std::string* problem) {
    // The reads run without a check in between because Params remembers a failure; one test after
    // the last read covers them all, and also reads the caller made earlier on the same Params.
    c->title = p.text("title", 20, false);
    c->gender = static_cast<int>(p.number("gender", 0, 1));
    c->firstName = p.text("first", 128, false);
    c->lastName = p.text("last", 128, false);
    c->address1 = p.text("addr1", 128, false);
    c->address2 = p.text("addr2", 128, false);
    c->city = p.text("city", 128, false);
    c->zip = p.text("zip", 35, false);
    c->countryCode = p.text("cntry", 3, false);
    c->state = p.text("state", 50, false);
    c->phone = p.text("phone", 50, false);
    c->fax = p.text("fax", 50, false);
    c->email = p.text("email", 128, false);
    c->rememberMe = p.yes("remember", true);
    c->noEmail = p.yes("noemail", false);
    if (p.failed()) {
        *problem = p.problem();
        return kBadParameter;
    }
    // The order decides which field is named when several are empty: with both names missing, the
    // answer speaks of the first name. Title, second address line, zip, state, phone and fax may
    // be empty.
    const std::pair<const std::string*, const char*> required[] = {
        {&c->firstName, "first name"}, {&c->lastName, "last name"},
        {&c->address1, "address"},     {&c->city, "city"},
        {&c->email, "e-mail address"}, {&c->countryCode, "country"},
    };
    for (const auto& [value, what] : required) {
        if (value->empty()) {
            *problem = std::string("The ") + what + " is missing.";
            return kInvalidCustomer;
        }
    }
    std::size_t at = c->email.find('@');
    // Asks for exactly one @ with text on both sides: "a@b" passes, while "@b", "a@", "ab" and
    // "a@b@c" fail. The test for npos must come before at + 1 is used.
    if (at == 0 || at == std::string::npos || at + 1 == c->email.size() ||
        c->email.find('@', at + 1) != std::string::npos) {
        *problem = "The e-mail address is not valid.";
        return kInvalidCustomer;
    }
    if (lab.catalogue.country(c->countryCode) == nullptr) {
        *problem = "The country is unknown.";
        return kInvalidCustomer;
    }
    // A country can be in the catalogue and still be outside this session's service. The status
    // alone tells this; *problem is left as it was.
    if (!Catalogue::ServesCountry(service, c->countryCode)) {
        return kCountryNotServed;
    }
    return kOk;
}

// The customer named by "username" whose password is "userpw"; nothing when either is wrong.
std::optional<CustomerRecord> SignIn(LabContext& lab, const ScriptCall& call,
                                     std::string* password) {
    Params& p = call.params;
    std::string userName = p.text("username", kMaxUserName);
    *password = p.text("userpw", kMaxUserName);
    // Nothing is returned here for a bad parameter and below for a wrong login, so callers must
    // look at failed() first to choose between kBadParameter and kCustomerNotFound.
    if (p.failed()) {
        return std::nullopt;
    }
    std::optional<CustomerRecord> customer = lab.store.customer(userName);
    // Stays empty for an unknown user name. The check runs all the same, so an unknown name and a
    // wrong password take one path and end in the same refusal.
    std::optional<std::string> hash;
    if (customer) {
        hash = customer->passwordHash;
    }
    PasswordChecks::Outcome check =
        lab.passwords.verify("customer:" + userName, call.clientAddress, hash, *password);
    // The delay goes out through the call's pointer, as the return value has no room for it. It is
    // set only when the check refuses.
    if (!check.accepted) {
        *call.answerDelay = check.delay;
        return std::nullopt;
    }
    return customer;
}

std::string YesNo(bool value) {
    return value ? "Y" : "N";
}

} // namespace

XmlNode CustomerScripts::GetCustomer(LabContext& lab, const ScriptCall& call) {
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, call.params, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, call.params.problem());
    }
    std::string password;
    std::optional<CustomerRecord> customer = SignIn(lab, call, &password);
    if (call.params.failed()) {
        return Answers::Refuse(call.root, kBadParameter, call.params.problem());
    }
    if (!customer) {
        return Answers::Refuse(call.root, kCustomerNotFound);
    }
    // The session is signed in only after the password was accepted, and before the answer is
    // built.
    lab.store.signIn(session->digest, customer->id);
    const StoredCustomer& c = customer->data;
    XmlNode answer = Answers::Ok(call.root);
    answer.add("Title", c.title);
    answer.add("Gender", std::int64_t{c.gender});
    answer.add("First", c.firstName);
    answer.add("Last", c.lastName);
    answer.add("Addr1", c.address1);
    answer.add("Addr2", c.address2);
    answer.add("City", c.city);
    answer.add("State", c.state);
    answer.add("Zip", c.zip);
    answer.add("Country", c.countryCode);
    answer.add("Email", c.email);
    answer.add("Username", c.userName);
    // Only a hash is kept: the password is the one this request just proved.
    answer.add("Userpw", password);
    answer.add("Remember", YesNo(c.rememberMe));
    answer.add("Phone", c.phone);
    answer.add("Fax", c.fax);
    answer.add("NoEmail", YesNo(c.noEmail));
    return answer;
}

XmlNode CustomerScripts::NewCustomer(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, p, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    CustomerRecord customer;
    // A failure in these two reads is not tested here: ReadCustomer finds it on the shared Params
    // and gives kBadParameter.
    customer.data.userName = p.text("username", kMaxUserName, false);
    std::string password = p.text("userpw", kMaxPassword, false);
    std::string problem;
    status =
        ReadCustomer(lab, *lab.catalogue.service(session->serviceId), p, &customer.data, &problem);
    if (status != kOk) {
        return Answers::Refuse(call.root, status, problem);
    }
    // An empty password is not an error: a 10-character one is made up. The answer must carry it,
    // because the store gets only the hash and the client could not learn it otherwise.
    if (password.empty()) {
        password = Tokens::RandomPassword(kGeneratedPasswordLength);
    }
    customer.passwordHash = lab.passwords.hash(password);
    // Whether the name is free is decided by the creation itself, with no lookup beforehand. The
    // id used for the sign-in below is read only after this succeeded.
    if (!lab.store.createCustomer(&customer)) {
        return Answers::Refuse(call.root, kUserNameTaken);
    }
    lab.store.signIn(session->digest, customer.id);
    XmlNode answer = Answers::Ok(call.root);
    answer.add("Username", customer.data.userName);
    answer.add("Userpw", password);
    return answer;
}

XmlNode CustomerScripts::UpdateCustomer(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, p, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    std::string password;
    // The user name and password here prove who is asking; ReadCustomer reads neither, so this
    // request cannot change them through its fields.
    std::optional<CustomerRecord> customer = SignIn(lab, call, &password);
    if (p.failed()) {
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    if (!customer) {
        return Answers::Refuse(call.root, kCustomerNotFound);
    }
    // The new fields go into a separate record and reach the store only when all have passed, so a
    // refused request leaves the stored customer as it was.
    StoredCustomer data;
    std::string problem;
    status = ReadCustomer(lab, *lab.catalogue.service(session->serviceId), p, &data, &problem);
    if (status != kOk) {
        return Answers::Refuse(call.root, status, problem);
    }
    lab.store.updateCustomer(customer->id, data);
    lab.store.signIn(session->digest, customer->id);
    return Answers::Ok(call.root);
}

XmlNode CustomerScripts::CheckPromoCode(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    int status = kOk;
    // The session only has to be valid; nothing from it is used further on.
    if (!SessionGate::Open(lab, p, call.nowMs, &status)) {
        return Answers::Refuse(call.root, status, p.problem());
    }
    // The value is dropped, but the read still matters: a user name that Params rejects makes the
    // failed() test below refuse the request.
    p.text("username", kMaxUserName, false);
    std::string code = p.text("promo", 50);
    if (p.failed()) {
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    const CataloguePromotion* promotion = lab.catalogue.promotion(code);
    if (promotion == nullptr) {
        return Answers::Refuse(call.root, kUnknownPromotion);
    }
    XmlNode answer = Answers::Ok(call.root);
    answer.add("PromoDescription", promotion->description);
    return answer;
}

} // namespace lumetra::lab::demo
