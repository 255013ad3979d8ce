#include "LabFixture.h"

namespace lumetra::lab::test {
namespace {

using ReferenceScriptTest = LabFixture;

TEST_F(ReferenceScriptTest, GetServerLeadsToTheServiceScripts) {
    for (const char* script : {"GetServer", "GetTestServer"}) {
        SCOPED_TRACE(script);
        HttpResult result = client().get(lab().rootUrl() + script + ".cpl?version=20");
        ASSERT_EQ(result.status, 200);
        XmlAnswer answer(result.body);
        EXPECT_EQ(answer.status(), 0);
        EXPECT_EQ(answer.text("/GetServer/HTTPServer"),
                  "127.0.0.1:" + std::to_string(lab().port()));
        std::string path = answer.text("/GetServer/HTTPPath").value_or("");
        // The folder it names serves the scripts over http and https.
        std::string base = "127.0.0.1:" + std::to_string(lab().port()) + path;
        // The address is put together from the answer rather than from the fixture, so a wrong
        // HTTPPath would show up here as a failed request.
        EXPECT_EQ(XmlAnswer(client().get("http://" + base + "GetCountries.cpl").body).status(), 0);
        EXPECT_EQ(XmlAnswer(client().get("https://" + base + "GetCountries.cpl").body).status(), 0);
    }
    // The two scripts must name different folders, though each of them works.
    EXPECT_NE(XmlAnswer(client().get(lab().rootUrl() + "GetServer.cpl?version=20").body)
                  .text("/GetServer/HTTPPath"),
              XmlAnswer(client().get(lab().rootUrl() + "GetTestServer.cpl?version=20").body)
                  .text("/GetServer/HTTPPath"));
}

TEST_F(ReferenceScriptTest, GetServerRefusesOtherProtocolVersions) {
    // A different number, a word and a missing version are refused alike, and no server is named
    // that a client might go on to use.
    for (const char* query : {"?version=19", "?version=abc", ""}) {
        XmlAnswer answer(client().get(lab().rootUrl() + "GetServer.cpl" + query).body);
        EXPECT_GT(answer.status(), 0) << query;
        EXPECT_FALSE(answer.text("/GetServer/HTTPServer")) << query;
    }
}

TEST_F(ReferenceScriptTest, GetCountriesListsCodesNamesAndTranslations) {
    XmlAnswer answer = get("GetCountries");
    EXPECT_EQ(answer.status(), 0);
    EXPECT_GE(answer.count("/GetCountries/Country"), 3);
    EXPECT_EQ(answer.text("/GetCountries/Country[Code='CH']/CountryName"), "Switzerland");
    EXPECT_EQ(answer.text("/GetCountries/Country[Code='CH']/Translation[@language='DEU']"),
              "Schweiz");
    EXPECT_EQ(answer.text("/GetCountries/Country[Code='CH']/Translation[@default='Y']"),
              "Switzerland");
}

TEST_F(ReferenceScriptTest, GetServicesListsTheServicesOfAnOem) {
    struct Case {
        const char* oem;
        int services;
    } cases[] = {{"0", 2}, {"7", 1}, {"99", 0}};
    for (const Case& c : cases) {
        XmlAnswer answer = get("GetServices", std::string("oemid=") + c.oem);
        EXPECT_EQ(answer.status(), 0);
        EXPECT_EQ(answer.count("/GetServices/Service"), c.services) << c.oem;
    }
    XmlAnswer all = get("GetServices", "oemid=0");
    EXPECT_EQ(all.text("/GetServices/Service[Seid=1]/Country"), "CH");
    // The service for customers in any country, with the code the clients list as open.
    EXPECT_EQ(all.text("/GetServices/Service[Seid=2]/Country"), "INT");
    EXPECT_EQ(all.text("/GetServices/Service[Seid=1]/Languages/DftLangId"), "DEU");
    EXPECT_GE(all.count("/GetServices/Service[Seid=1]/Languages/*"), 2);
    EXPECT_EQ(get("GetServices").status(), 1) << "no OEM id";
}

TEST_F(ReferenceScriptTest, GetAllOptionsGivesTheCatalogueOfTheSessionsService) {
    std::string sid = login(1);
    XmlAnswer answer = get("GetAllOptions", "sid=" + sid);
    ASSERT_EQ(answer.status(), 0);
    EXPECT_EQ(answer.text("/GetAllOptions/Currency"), "CHF");
    EXPECT_TRUE(answer.text("/GetAllOptions/Theme"));
    // The lower bounds let the catalogue grow without breaking the test, while exact counts are
    // kept for what must be unique, such as the one default delivery.
    EXPECT_GE(answer.count("/GetAllOptions/ProductGroups/Group"), 2);
    EXPECT_EQ(answer.text("/GetAllOptions/Products/Product[Pid=101]/QuantityDiscount/"
                          "Level[MinQty=25]/Price"),
              "39");
    // A group's default product is found the way the client looks for it.
    EXPECT_EQ(answer.count("/GetAllOptions/Products/Product[ProductGroup=1 and Default='Y']"), 1);
    EXPECT_EQ(answer.text("/GetAllOptions/Products/Product[VariableLength=1]/Pid"), "301");
    EXPECT_EQ(answer.count("/GetAllOptions/DeliveryMethods/Delivery[Default='Y']"), 1);
    EXPECT_EQ(answer.count("/GetAllOptions/PaymentMethods/Payment[PaymentType=1]"), 1);
    // The second login is for service 2, and its currency shows that the session decides which
    // catalogue is returned.
    EXPECT_EQ(get("GetAllOptions", "sid=" + login(2, "ENU")).text("/GetAllOptions/Currency"),
              "EUR");
    // This id has the length of a real one but belongs to no session, so it gets status 10.
    EXPECT_EQ(get("GetAllOptions", "sid=" + std::string(64, 'a')).status(), 10);
}

TEST_F(ReferenceScriptTest, UnknownPathsAndWrongMethodsAreRefusedOverHttp) {
    // An unknown script and a known name with another extension both give 404. A script that
    // exists but is called with the wrong method gives 405: GetCountries refuses POST and
    // CalcOrder refuses GET.
    EXPECT_EQ(client().get(scriptUrl("NoSuchScript")).status, 404);
    EXPECT_EQ(client().get(lab().rootUrl() + "zorv/GetCountries.txt").status, 404);
    EXPECT_EQ(client().postForm(scriptUrl("GetCountries"), {{"a", "b"}}).status, 405);
    EXPECT_EQ(client().get(scriptUrl("CalcOrder", "sid=x")).status, 405);
}

} // namespace
} // namespace lumetra::lab::test
