/*
 * Drives the customer scripts of a running lab over HTTP: creating, finding and updating
 * customers, and describing promotion codes. A test first logs in for a session id, puts it in
 * front of a query string, and reads the status and nodes of the XML answer. Several tests then
 * look into the lab's store as well, so that a right answer with wrong data behind it, or a
 * refusal that still changed something, is noticed. The checks cover both escaping layers,
 * percent-encoding on the way in and XML on the way out.
 */
#include "LabFixture.h"

#include <fstream>
#include <iterator>

namespace lumetra::lab::test {
namespace {

using CustomerScriptTest = LabFixture;

// Builds the customer fields without a leading ampersand, so callers join it to the session id
// themselves. The first name and e-mail address are encoded here, while the country goes in as
// given and must need no encoding.
std::string CustomerQuery(const std::string& first, const std::string& country,
                          const std::string& email = "anna@example.invalid") {
    return "title=Dr.&gender=0&first=" + Encode(first) +
           "&last=Berg&addr1=Main%20Street%201&addr2=&city=Bern&zip=3000&cntry=" + country +
           "&state=&phone=031&fax=&email=" + Encode(email) + "&remember=N&noemail=Y&no-cache=1";
}

TEST_F(CustomerScriptTest, ANewCustomerIsFoundAgainWithTheCredentialsItWasGiven) {
    std::string sid = login();
    // Mixes a two-byte character, the characters XML has to escape, spaces and a plus sign. Encode
    // leaves the plus as it is, so the name comes back intact only if the lab does not read it as
    // a space.
    std::string first = "Zoë <\"&'> +1";
    XmlAnswer created = get("NewCustomer", "sid=" + sid + "&" + CustomerQuery(first, "CH"), true);
    ASSERT_EQ(created.status(), 0);
    std::string userName = created.text("/NewCustomer/Username").value_or("");
    std::string password = created.text("/NewCustomer/Userpw").value_or("");
    EXPECT_FALSE(userName.empty());
    EXPECT_GE(password.size(), 8u);

    XmlAnswer found = get("GetCustomer",
                          "sid=" + sid + "&username=" + Encode(userName) +
                              "&userpw=" + Encode(password) + "&no-cache=1",
                          true);
    ASSERT_EQ(found.status(), 0);
    EXPECT_EQ(found.text("/GetCustomer/First"), first);
    EXPECT_EQ(found.text("/GetCustomer/Title"), "Dr.");
    EXPECT_EQ(found.text("/GetCustomer/Gender"), "0");
    EXPECT_EQ(found.text("/GetCustomer/Addr1"), "Main Street 1");
    // An empty field still has to be present as a node: a missing one would give no value, which
    // is not equal to an empty string.
    EXPECT_EQ(found.text("/GetCustomer/Addr2"), "");
    EXPECT_EQ(found.text("/GetCustomer/Country"), "CH");
    EXPECT_EQ(found.text("/GetCustomer/Username"), userName);
    EXPECT_EQ(found.text("/GetCustomer/Userpw"), password);
    EXPECT_EQ(found.text("/GetCustomer/Remember"), "N");
    EXPECT_EQ(found.text("/GetCustomer/NoEmail"), "Y");
    EXPECT_EQ(lab().store().customer(userName)->firstName, first);
}

TEST_F(CustomerScriptTest, ACustomerMayChooseUserNameAndPassword) {
    std::string sid = login();
    // The values are encoded by hand: %20 stands for the space and %26 for an ampersand that would
    // otherwise end the parameter, so the password is "p&ss+word".
    std::string query =
        "sid=" + sid + "&username=anna%20b&userpw=p%26ss+word&" + CustomerQuery("Anna", "CH");
    XmlAnswer created = get("NewCustomer", query, true);
    ASSERT_EQ(created.status(), 0);
    EXPECT_EQ(created.text("/NewCustomer/Username"), "anna b");
    EXPECT_EQ(created.text("/NewCustomer/Userpw"), "p&ss+word");
    EXPECT_EQ(get("NewCustomer", query, true).status(), 21) << "the user name is taken";
    EXPECT_EQ(
        get("GetCustomer", "sid=" + sid + "&username=anna%20b&userpw=p%26ss%20word", true).status(),
        20)
        << "a plus sign is not a space";
}

TEST_F(CustomerScriptTest, PasswordsAreStoredOnlyAsLibsodiumHashes) {
    std::string sid = login();
    ASSERT_EQ(get("NewCustomer",
                  "sid=" + sid + "&username=hash.check&userpw=Cle4rTextSecret&" +
                      CustomerQuery("Anna", "CH"),
                  true)
                  .status(),
              0);
    // Restarts the lab on the same data before the files are read.
    startLab(); // the database is written through
    std::ifstream in(lab().store().databaseFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // SQLite may keep recent writes in the write-ahead log instead of the main file, so both are
    // searched. If there is no log, nothing is appended.
    std::ifstream wal(lab().store().databaseFile() + "-wal", std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(wal), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Cle4rTextSecret"), std::string::npos);
    // Shows that the search covered real account data; without it, an empty read would pass the
    // check above.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST_F(CustomerScriptTest, GetCustomerRefusesWrongCredentials) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    // A wrong password and an unknown user name give the same status 20, so the answer does not
    // reveal which was wrong. Leaving the password out is a parameter error, 1.
    struct Case {
        std::string query;
        int status;
    } cases[] = {
        {"username=" + anna.userName + "&userpw=wrong", 20},
        {"username=nobody&userpw=" + anna.password, 20},
        {"username=" + anna.userName, 1},
    };
    for (const Case& c : cases) {
        XmlAnswer answer = get("GetCustomer", "sid=" + sid + "&" + c.query, true);
        EXPECT_EQ(answer.status(), c.status) << c.query;
        EXPECT_FALSE(answer.text("/GetCustomer/First"));
    }
    // The credentials are right here, but the request is built without the true the others pass,
    // and it is turned down with HTTP 403 before any service status counts.
    EXPECT_EQ(client()
                  .get(scriptUrl("GetCustomer", "sid=" + sid + "&username=" + anna.userName +
                                                    "&userpw=" + anna.password))
                  .status,
              403);
}

TEST_F(CustomerScriptTest, NewCustomerChecksTheFieldsAndTheServicesCountries) {
    std::string sid = login(1); // the Swiss service takes Swiss customers only
    // Three kinds of refusal are told apart: 22 for a field whose content is not acceptable, 24
    // for a known country this service does not serve, and 1 for a parameter that is malformed or
    // out of range. XX is therefore 22, but DE is 24.
    struct Case {
        const char* what;
        std::string query;
        int status;
    } cases[] = {
        {"no first name", CustomerQuery("", "CH"), 22},
        {"broken e-mail address", CustomerQuery("Anna", "CH", "anna.example"), 22},
        {"unknown country", CustomerQuery("Anna", "XX"), 22},
        {"country not served", CustomerQuery("Anna", "DE"), 24},
        // A parameter named twice counts by its first value.
        {"gender 2", "gender=2&" + CustomerQuery("Anna", "CH"), 1},
        {"title over 20 characters",
         "title=" + std::string(21, 'T') + "&" + CustomerQuery("Anna", "CH"), 1},
        {"control character", CustomerQuery("Anna\n", "CH"), 1},
    };
    for (const Case& c : cases) {
        XmlAnswer answer = get("NewCustomer", "sid=" + sid + "&" + c.query, true);
        EXPECT_EQ(answer.status(), c.status) << c.what;
        EXPECT_TRUE(answer.text("/NewCustomer/StatusText")) << c.what;
    }
    // None of the refused requests may have left a customer behind.
    EXPECT_TRUE(lab().store().customers().empty());
    std::string europe = login(2, "ENU"); // takes customers from any country
    EXPECT_EQ(
        get("NewCustomer", "sid=" + europe + "&" + CustomerQuery("Anna", "DE"), true).status(), 0);
}

TEST_F(CustomerScriptTest, UpdateCustomerNeedsThePasswordAndChangesTheData) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    // Ends in an open password parameter, so that each request below only appends the password and
    // the new fields.
    std::string who = "sid=" + sid + "&username=" + Encode(anna.userName) + "&userpw=";
    EXPECT_EQ(get("UpdateCustomer", who + "wrong&" + CustomerQuery("Hanna", "CH"), true).status(),
              20);
    // The refused update must not have touched the stored name.
    EXPECT_EQ(lab().store().customer(anna.userName)->firstName, "Anna");
    EXPECT_EQ(get("UpdateCustomer",
                  who + Encode(anna.password) + "&" + CustomerQuery("Hanna", "CH"), true)
                  .status(),
              0);
    EXPECT_EQ(lab().store().customer(anna.userName)->firstName, "Hanna");
    // The right password does not excuse the data from the field checks.
    EXPECT_EQ(
        get("UpdateCustomer", who + Encode(anna.password) + "&" + CustomerQuery("", "CH"), true)
            .status(),
        22);
}

TEST_F(CustomerScriptTest, CheckPromoCodeDescribesKnownCodes) {
    std::string sid = login();
    // An empty user name is accepted here, so a code can be described before there is a customer.
    XmlAnswer known = get("CheckPromoCode", "sid=" + sid + "&username=&promo=welcome10");
    EXPECT_EQ(known.status(), 0);
    EXPECT_EQ(known.text("/CheckPromoCode/PromoDescription"), "10% off all prints");
    EXPECT_EQ(get("CheckPromoCode", "sid=" + sid + "&username=anna&promo=NOPE").status(), 23);
    EXPECT_EQ(get("CheckPromoCode", "sid=" + sid + "&username=anna&promo=").status(), 1);
    // No login in this test returned this id, so the answer is 10 for the session, even though a
    // code is given too.
    EXPECT_EQ(get("CheckPromoCode", "sid=" + std::string(64, 'f') + "&promo=LAB5").status(), 10);
}

} // namespace
} // namespace lumetra::lab::test
