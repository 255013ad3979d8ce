/*
 * Gives each test its own lab on a temporary data folder, and turns protocol calls into one-line
 * helpers. A request runs from a helper through the URL builders to the libcurl client, and the
 * reply comes back parsed as XML. The helpers check the transport and the HTTP status themselves,
 * so a test looks only at the status inside the answer. Lab and client live and die together: each
 * start replaces both, while the folder stays until the test ends.
 */
#include "LabFixture.h"

#include <cstdlib>
#include <filesystem>

namespace lumetra::lab::test {

void LabFixture::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumetra-lab-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, hence the writable buffer. A failure here
    // returns from SetUp, so no lab starts on an empty folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    startLab();
}

void LabFixture::TearDown() {
    // The lab goes before its folder, so that nothing still uses the files being removed. The
    // error code overload keeps a failed removal from throwing.
    stopLab();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// A call without arguments lands here, through the default in the header.
void LabFixture::startLab(std::chrono::milliseconds sessionLifetime) {
    DemoLabOptions options = labOptions();
    options.sessionLifetime = sessionLifetime;
    startLab(options);
}

DemoLabOptions LabFixture::labOptions() const {
    DemoLabOptions options;
    options.dataFolder = folder_ + "/data";
    options.catalogueFile = LUMETRA_LAB_SOURCE_CATALOGUE;
    options.fastPasswordHashing = true;
    return options;
}

void LabFixture::startLab(const DemoLabOptions& options) {
    // Stopping first matters: make_unique would otherwise build the new lab while the old one
    // still runs on the same data folder.
    stopLab();
    lab_ = std::make_unique<DemoLab>(options);
    // Built after the lab, which supplies the certificate file the client trusts.
    client_ = std::make_unique<LabClient>(lab_->caFile());
}

void LabFixture::stopLab() {
    client_.reset();
    lab_.reset();
}

std::string LabFixture::scriptUrl(const std::string& script, const std::string& query,
                                  bool https) const {
    // "zorv/" is joined on directly, so both root URLs have to end in a slash.
    std::string base = https ? lab_->httpsRootUrl() : lab_->rootUrl();
    return base + "zorv/" + script + ".cpl" + (query.empty() ? "" : "?" + query);
}

// EXPECT is used since ASSERT cannot return from a function with a result. A request meant to end
// in another HTTP status has to go through client() instead.
XmlAnswer LabFixture::get(const std::string& script, const std::string& query, bool https) {
    HttpResult result = client_->get(scriptUrl(script, query, https));
    EXPECT_EQ(result.code, CURLE_OK) << script;
    EXPECT_EQ(result.status, 200) << script << ": " << result.body;
    return XmlAnswer(result.body);
}

XmlAnswer LabFixture::post(const std::string& script, const std::vector<FormPart>& parts) {
    HttpResult result = client_->postForm(scriptUrl(script), parts);
    EXPECT_EQ(result.code, CURLE_OK) << script;
    EXPECT_EQ(result.status, 200) << script << ": " << result.body;
    return XmlAnswer(result.body);
}

std::string LabFixture::uploadUrl(const std::string& sid, const std::string& image) const {
    return lab_->rootUrl() + "img/cli+-+" + sid + "+1+-+-+-+-+yes+" + Encode(image) + ".xup";
}

XmlAnswer LabFixture::upload(const std::string& sid, const std::string& image,
                             const std::string& bytes) {
    HttpResult result =
        client_->postForm(uploadUrl(sid, image), {{"file1", bytes, true, "photo.jpg"}});
    EXPECT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.status, 200) << result.body;
    return XmlAnswer(result.body);
}

// Signs in over https. Without an Id in the answer the result is an empty string, and the test
// goes on with it.
std::string LabFixture::login(int serviceId, const std::string& language) {
    XmlAnswer answer =
        get("SessionLogin",
            "login=demo&pw=demo&seid=" + std::to_string(serviceId) +
                "&swid=1&swversion=1.00.400&langid=" + language + "&oemid=0&no-cache=1",
            true);
    EXPECT_EQ(answer.status(), 0);
    return answer.text("/SessionLogin/Id").value_or("");
}

// The fixed values are already written in query form, as in "Main%20Street%201"; `country` goes in
// as given.
CustomerLogin LabFixture::newCustomer(const std::string& sid, const std::string& country) {
    XmlAnswer answer = get("NewCustomer",
                           "sid=" + sid +
                               "&title=&gender=0&first=Anna&last=Berg&addr1=Main%20Street%201"
                               "&addr2=&city=Bern&zip=3000&cntry=" +
                               country +
                               "&state=&phone=031&fax=&email=anna@example.invalid&remember=Y"
                               "&noemail=N&no-cache=1",
                           true);
    EXPECT_EQ(answer.status(), 0);
    return {answer.text("/NewCustomer/Username").value_or(""),
            answer.text("/NewCustomer/Userpw").value_or("")};
}

// `extraQuery` is appended untouched, so it has to start with "&" and be encoded already.
std::string LabFixture::startOrder(const std::string& sid, const std::string& userName,
                                   const std::string& extraQuery) {
    XmlAnswer answer =
        get("StartOrder", "sid=" + sid + "&username=" + Encode(userName) + extraQuery);
    EXPECT_EQ(answer.status(), 0);
    return answer.text("/StartOrder/OrderId").value_or("");
}

// Items {101, 20} and {102, 1} without an order id give sid, count=2, pid1=101, qty1=20, pid2=102,
// qty2=1. The last part is then the last quantity, which CalcOrderRefusals relies on.
std::vector<FormPart> LabFixture::itemParts(const std::string& sid, const std::string& orderId,
                                            const std::vector<ItemSpec>& items) {
    std::vector<FormPart> parts = {{"sid", sid}};
    if (!orderId.empty()) {
        parts.push_back({"orderid", orderId});
        parts.push_back({"calc", "1"});
    }
    parts.push_back({"count", std::to_string(items.size())});
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string n = std::to_string(i + 1);
        parts.push_back({"pid" + n, std::to_string(items[i].productId)});
        parts.push_back({"qty" + n, std::to_string(items[i].quantity)});
        if (orderId.empty()) {
            continue;
        }
        // Every item gets the same size and quality figures; just the image name and the number in
        // the display name differ.
        const std::vector<std::pair<std::string, std::string>> more = {
            {"img", items[i].image},
            {"dname", "IMG_" + n + ".JPG"},
            {"opt", "1"},
            {"origx", "3000"},
            {"origy", "2000"},
            {"origb", "1500000"},
            {"qi", "95"},
            {"vw", "0"},
            {"wb", "0"}};
        for (const auto& [name, value] : more) {
            parts.push_back({name + n, value});
        }
    }
    return parts;
}

std::string JpegLikeBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 97 term shifts the pattern, which would otherwise repeat every 256 bytes. With
        // seed 1, byte 3 is 393 + 17 + 0 = 410, stored as 154.
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 97) & 0xFF);
    }
    if (size >= 3) {
        bytes[0] = static_cast<char>(0xFF);
        bytes[1] = static_cast<char>(0xD8);
        bytes[2] = static_cast<char>(0xFF);
    }
    return bytes;
}

} // namespace lumetra::lab::test
