/*
 * Sends the lab broken, huge and hostile input and restarts it, to show that it keeps answering
 * and keeps its data. Bad form bodies get HTTP 200 with a service status in the XML, and a valid
 * request with the same session follows to prove that nothing was left damaged. Orders and uploads
 * are tied together by a key in braces that the client sends with both. A restart runs on the same
 * stored data, so orders, customers, files and the certificate must come back.
 */
#include "LabFixture.h"

#include <fstream>
#include <iterator>

namespace lumetra::lab::test {
namespace {

using RobustnessTest = LabFixture;

TEST_F(RobustnessTest, MalformedFormBodiesAreRefusedWithAServiceStatus) {
    std::string sid = login();
    std::string boundary = "b0und4ry";
    std::string type = "multipart/form-data; boundary=" + boundary;
    // A complete part with a real session id, so that the cases using it fail for the shape of the
    // form and not for a missing session.
    std::string part =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"sid\"\r\n\r\n" + sid + "\r\n";
    struct Case {
        const char* what;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"no closing delimiter", type, part},
        {"garbage", type, std::string("\x00\xFF\r\n--\r\n\r\n", 9)},
        {"part without headers", type, "--" + boundary + "\r\n\r\nxyz\r\n--" + boundary + "--\r\n"},
        {"no boundary", "multipart/form-data", part + "--" + boundary + "--\r\n"},
        {"not a form", "text/plain", "sid=" + sid},
        {"empty", type, ""},
    };
    for (const Case& c : cases) {
        HttpResult result = client().postBody(scriptUrl("CalcOrder"), c.contentType, c.body);
        ASSERT_EQ(result.status, 200) << c.what;
        XmlAnswer answer(result.body);
        EXPECT_EQ(answer.status(), 60) << c.what;
        EXPECT_TRUE(answer.text("/CalcOrder/StatusText")) << c.what;
    }
    EXPECT_EQ(post("CalcOrder", itemParts(sid, "", {{101, 1}})).status(), 0);
}

TEST_F(RobustnessTest, AHundredMegabyteTextPartIsRefusedWithoutHoldingIt) {
    std::string sid = login();
    std::string boundary = "b0und4ry";
    std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"sid\"\r\n\r\n";
    std::string tail = "\r\n--" + boundary + "--\r\n";
    // This is 104,857,600 bytes. The size of the whole body is computed up front because it is
    // passed along with the request.
    const std::uint64_t text = 100ull * 1024 * 1024;
    const std::uint64_t size = head.size() + text + tail.size();
    HttpResult result =
        client().postStream(scriptUrl("AddOrderItems"), "multipart/form-data; boundary=" + boundary,
                            size, [&](std::uint64_t offset, char* out, std::size_t count) {
                                for (std::size_t i = 0; i < count; ++i) {
                                    std::uint64_t at = offset + i;
                                    out[i] = at < head.size() ? head[at]
                                             : at < head.size() + text
                                                 ? 'a'
                                                 : tail[at - head.size() - text];
                                }
                                return true;
                            });
    ASSERT_EQ(result.code, CURLE_OK);
    XmlAnswer answer(result.body);
    EXPECT_EQ(answer.status(), 61);
    std::vector<LabRequest> record = lab().requests("AddOrderItems");
    ASSERT_EQ(record.size(), 1u);
    // The whole body was counted although the text was refused, and the record holds none of its
    // fields.
    EXPECT_EQ(record[0].bodyBytes, size);
    EXPECT_TRUE(record[0].params.empty());
    EXPECT_EQ(get("GetAllOptions", "sid=" + sid).status(), 0);
}

TEST_F(RobustnessTest, TheOrdersPageShowsOrdersAndEscapesWhatClientsSent) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    std::string orderId = startOrder(sid, anna.userName);
    std::vector<FormPart> parts = itemParts(sid, orderId, {{101, 3, "{x}"}});
    // The display name of the first item is swapped for markup, which the page later has to show
    // as text.
    for (FormPart& part : parts) {
        if (part.name == "dname1") {
            part.value = "<script>alert(1)</script>";
        }
    }
    ASSERT_EQ(post("AddOrderItems", parts).status(), 0);
    XmlAnswer uploaded = upload(sid, "{x}", JpegLikeBytes(5000));
    std::string imgId = uploaded.text("/Upload/Images/Image/ImgId").value_or("");

    HttpResult page = client().get(lab().pageUrl());
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Order " + orderId), std::string::npos);
    EXPECT_NE(page.body.find("Print 10 x 15 cm"), std::string::npos);
    EXPECT_NE(page.body.find(imgId), std::string::npos);
    // This searches the whole page, so the page can't have a plain script tag of its own without
    // failing here.
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);

    HttpResult preview = client().get(lab().rootUrl() + "lab/files/" + imgId);
    EXPECT_EQ(preview.status, 200);
    EXPECT_EQ(preview.body, JpegLikeBytes(5000));
    EXPECT_EQ(client().get(lab().rootUrl() + "lab/files/IMGnothing").status, 404);
    // %2F is an escaped slash: once decoded, the name would lead out of the files folder to a
    // neighbouring file, so it has to be answered like an unknown one.
    EXPECT_EQ(client().get(lab().rootUrl() + "lab/files/..%2Flab.sqlite").status, 404);
    HttpResult root = client().get(lab().rootUrl());
    EXPECT_EQ(root.status, 302);
}

TEST_F(RobustnessTest, ARestartKeepsOrdersCustomersUploadsAndTheCertificate) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    std::string orderId = startOrder(sid, anna.userName);
    ASSERT_EQ(post("AddOrderItems", itemParts(sid, orderId, {{101, 1, "{r}"}})).status(), 0);
    ASSERT_EQ(upload(sid, "{r}", JpegLikeBytes(100)).status(), 0);
    std::string caFile = lab().caFile();
    std::ifstream before(caFile);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    std::string ca((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

    // Anything needed from the first lab, such as its CA text, must be copied out before this call
    // replaces it.
    startLab();
    std::ifstream after(lab().caFile());
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), ca)
        << "a client set up with the CA file keeps trusting the lab";
    std::optional<StoredOrder> order = lab().store().order(orderId);
    ASSERT_TRUE(order);
    // The file is still attached to its item, so the link made by "{r}" was stored as well as the
    // order.
    ASSERT_TRUE(order->items[0].upload);
    std::string next = login();
    // The true at the end asks for https, needed because the query carries a password.
    EXPECT_EQ(get("GetCustomer",
                  "sid=" + next + "&username=" + Encode(anna.userName) +
                      "&userpw=" + Encode(anna.password),
                  true)
                  .status(),
              0);
}

} // namespace
} // namespace lumetra::lab::test
