#include "LabFixture.h"

namespace lumetra::lab::test {
namespace {

using namespace std::chrono_literals;
using FaultTest = LabFixture;

TEST_F(FaultTest, EachKindOfFaultShowsOnTheNextRequestOfItsScript) {
    std::string sid = login();
    std::string options = scriptUrl("GetAllOptions", "sid=" + sid);

    lab().faults().inject("GetAllOptions", Fault::httpStatus(503));
    HttpResult http = client().get(options);
    EXPECT_EQ(http.code, CURLE_OK);
    EXPECT_EQ(http.status, 503);

    lab().faults().inject("GetAllOptions", Fault::notXml());
    HttpResult notXml = client().get(options);
    EXPECT_EQ(notXml.status, 200);
    // The HTTP layer reports success, so only parsing the body reveals this fault.
    EXPECT_FALSE(XmlAnswer(notXml.body).parsed());

    lab().faults().inject("GetAllOptions", Fault::missingNode("/GetAllOptions/Currency"));
    XmlAnswer missing(client().get(options).body);
    // The service status stays 0; just the named node is taken out, and its sibling below is still
    // there.
    EXPECT_EQ(missing.status(), 0);
    EXPECT_FALSE(missing.text("/GetAllOptions/Currency"));
    EXPECT_TRUE(missing.text("/GetAllOptions/Theme"));

    lab().faults().inject("GetAllOptions", Fault::serviceStatus(7));
    XmlAnswer status(client().get(options).body);
    EXPECT_EQ(status.status(), 7);
    // The replaced answer is cut down to a single child, with none of the options left in it.
    EXPECT_EQ(status.count("/GetAllOptions/*"), 1);

    lab().faults().inject("GetAllOptions", Fault::wait(400ms));
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(XmlAnswer(client().get(options).body).status(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);

    // Cut inside the body: the client sees fewer bytes than announced.
    lab().faults().inject("GetAllOptions", Fault::dropResponse(150));
    HttpResult cut = client().get(options);
    EXPECT_NE(cut.code, CURLE_OK);

    // With the login, this makes eight requests: one login and seven faulted ones.
    lab().faults().inject("GetAllOptions", Fault::dropRequest(0));
    EXPECT_NE(client().get(options).code, CURLE_OK);
    // A dropped request is recorded once its connection is gone.
    ASSERT_TRUE(lab().waitForRequests(8, 5s));

    EXPECT_EQ(XmlAnswer(client().get(options).body).status(), 0) << "all used up";
    EXPECT_TRUE(lab().waitForRequests(9, 5s));
    // Filtering by script leaves the login out, hence eight records here against nine requests in
    // total.
    std::vector<LabRequest> record = lab().requests("GetAllOptions");
    ASSERT_EQ(record.size(), 8u);
    const char* described[] = {"http 503",
                               "not xml",
                               "missing /GetAllOptions/Currency",
                               "status 7",
                               "delay 400 ms",
                               "drop response after 150 bytes",
                               "drop request after 0 bytes",
                               ""};
    for (std::size_t i = 0; i < record.size(); ++i) {
        EXPECT_EQ(record[i].fault, described[i]) << i;
    }
    EXPECT_EQ(record[3].serviceStatus, 7);
    // Index 6 is the request dropped after 0 bytes, which never got an answer.
    EXPECT_FALSE(record[6].answered);
}

TEST_F(FaultTest, AFaultLastsForTheGivenNumberOfRequestsOfItsScriptOnly) {
    lab().faults().inject("GetCountries", Fault::httpStatus(500), 2);
    // Without a count a fault lasts for one request, so 2 + 1 = 3 are pending: two answers with
    // HTTP 500, then one with status 3, then normal service.
    lab().faults().inject("GetCountries", Fault::serviceStatus(3));
    EXPECT_EQ(lab().faults().pending("GetCountries"), 3u);
    EXPECT_EQ(get("GetServices", "oemid=0").status(), 0) << "other scripts are not touched";
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 500);
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 500);
    EXPECT_EQ(get("GetCountries").status(), 3);
    EXPECT_EQ(get("GetCountries").status(), 0);
    EXPECT_EQ(lab().faults().pending("GetCountries"), 0u);
    lab().faults().inject("GetCountries", Fault::httpStatus(500));
    // Clearing removes the fault still waiting, so the next request is served normally.
    lab().faults().clear();
    EXPECT_EQ(get("GetCountries").status(), 0);
}

TEST_F(FaultTest, AReplacedAnswerCarriesNothingOut) {
    std::string sid = login();
    // This fault stands in for the script's work, so no customer is created.
    lab().faults().inject("NewCustomer", Fault::serviceStatus(5));
    EXPECT_EQ(get("NewCustomer",
                  "sid=" + sid + "&gender=1&first=A&last=B&addr1=C&city=D&cntry=CH&email=a@b", true)
                  .status(),
              5);
    EXPECT_TRUE(lab().store().customers().empty());
    // By contrast, this one edits the finished answer after the script has run.
    lab().faults().inject("NewCustomer", Fault::missingNode("/NewCustomer/Userpw"));
    XmlAnswer created =
        get("NewCustomer",
            "sid=" + sid + "&gender=1&first=A&last=B&addr1=C&city=D&cntry=CH&email=a@b", true);
    EXPECT_EQ(created.status(), 0);
    EXPECT_FALSE(created.text("/NewCustomer/Userpw"));
    EXPECT_EQ(lab().store().customers().size(), 1u) << "a missing node still carries it out";
}

// A lost answer is the one fault that carries the request out and tells the client nothing:
// the service holds what the client cannot know it holds.
TEST_F(FaultTest, ALostAnswerCarriesTheRequestOut) {
    std::string sid = login();
    const std::string customer =
        "sid=" + sid + "&gender=1&first=A&last=B&addr1=C&city=D&cntry=CH&email=a@b";
    lab().faults().inject("NewCustomer", Fault::lostAnswer(503));
    HttpResult lost = client().get(scriptUrl("NewCustomer", customer, true));
    EXPECT_EQ(lost.status, 503);
    EXPECT_EQ(lab().store().customers().size(), 1u);
    ASSERT_EQ(lab().requests("NewCustomer").size(), 1u);
    EXPECT_EQ(lab().requests("NewCustomer").at(0).fault, "lost answer, http 503");
}

TEST_F(FaultTest, AnImagesTransferStatusIsTheInjectedOne) {
    std::string sid = login();
    lab().faults().inject("Upload", Fault::transferStatus(3));
    XmlAnswer answer = upload(sid, "{NO-SUCH-IMAGE}", JpegLikeBytes(1000));
    EXPECT_EQ(answer.status(), 0);
    EXPECT_EQ(answer.text("/Upload/Images/Image/TransferStatus"), "3");
    EXPECT_EQ(upload(sid, "{NO-SUCH-IMAGE}", JpegLikeBytes(1000))
                  .text("/Upload/Images/Image/TransferStatus"),
              "2")
        << "without the fault: no item has this image";
}

} // namespace
} // namespace lumetra::lab::test
