#include "TestService.h"

#include "lumetra/Platform.h"
#include "lumetra/Report.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsvc {

// The entries differ on purpose: CH has two translations, one with its language in lower case and
// marked as default, DE has one and FR has none.
const char* const kCountriesXml = R"(<?xml version="1.0" encoding="utf-8"?>
<GetCountries><Status>0</Status>
<Country><Code>CH</Code><CountryName>Switzerland</CountryName>
  <Translation language="DEU">Schweiz</Translation>
  <Translation language="fra" default="y">Suisse</Translation></Country>
<Country><Code>DE</Code><CountryName>Germany</CountryName>
  <Translation language="DEU">Deutschland</Translation></Country>
<Country><Code>FR</Code><CountryName>France</CountryName></Country>
</GetCountries>)";

// The first service is the one the session fixture logs in to, so its Seid 12 and language FRA
// must stay. The second has the largest unsigned 32-bit number, 4294967295, as its Seid and spells
// dftlangid in lower case.
const char* const kServicesXml = R"(<?xml version="1.0" encoding="utf-8"?>
<GetServices><Status>0</Status>
<Service><Name>Prints CH</Name><Seid>12</Seid><Country>CH</Country>
  <Languages><DftLangId>DEU</DftLangId><Lang>FRA</Lang><Lang>ENU</Lang></Languages>
  <ServiceDescriptionText>Photo prints</ServiceDescriptionText></Service>
<Service><Name>Prints DE</Name><Seid>4294967295</Seid><Country>DE</Country>
  <Languages><dftlangid>DEU</dftlangid></Languages>
  <ServiceIconURL>http://example.invalid/icon.png</ServiceIconURL></Service>
</GetServices>)";

// The products cover three shapes of discount: levels from quantity 1 (40, then 35 from 10 and 30
// from 50), a first level that starts at 20, and none. The HiRes sizes are a hundred times the
// plain ones, such as 152 and 15200. Default appears as Y, N and y, so a reader must accept both
// cases.
const char* const kOptionsXml = R"(<?xml version="1.0" encoding="utf-8"?>
<GetAllOptions><Status>0</Status><Currency>CHF</Currency><Theme>blue</Theme>
<ProductGroups>
  <Group><Name>Prints</Name><GroupId>1</GroupId><Description>Paper prints</Description><DefaultProductId>10</DefaultProductId></Group>
  <Group><Name>Posters</Name><GroupId>2</GroupId><Description>Large</Description><DefaultProductId>20</DefaultProductId></Group>
</ProductGroups>
<PaymentMethods>
  <Payment><Payname>Invoice</Payname><Payid>1</Payid><PaymentType>0</PaymentType></Payment>
  <Payment><Payname>Card</Payname><Payid>2</Payid><PaymentType>1</PaymentType></Payment>
</PaymentMethods>
<Products>
  <Product><Pname>10 x 15</Pname><Pid>10</Pid><Price>40</Price><GroupId>1</GroupId><ProductGroup>1</ProductGroup>
    <Default>Y</Default><MinXRes>600</MinXRes><MinYRes>400</MinYRes><Height>152</Height><Width>102</Width>
    <HeightHiRes>15200</HeightHiRes><WidthHiRes>10200</WidthHiRes><OptimalDpi>300</OptimalDpi>
    <VariableLength>0</VariableLength><MinAspectRatio>1.2</MinAspectRatio><MaxAspectRatio>1.6</MaxAspectRatio>
    <Ranking>1</Ranking>
    <QuantityDiscount><Price>40</Price>
      <Level><MinQty>1</MinQty><Price>40</Price></Level>
      <Level><MinQty>10</MinQty><Price>35</Price></Level>
      <Level><MinQty>50</MinQty><Price>30</Price></Level>
    </QuantityDiscount></Product>
  <Product><Pname>13 x 18</Pname><Pid>11</Pid><Price>90</Price><GroupId>1</GroupId><ProductGroup>1</ProductGroup>
    <Default>N</Default><MinXRes>700</MinXRes><MinYRes>500</MinYRes><Height>178</Height><Width>127</Width>
    <HeightHiRes>17800</HeightHiRes><WidthHiRes>12700</WidthHiRes><OptimalDpi>300</OptimalDpi>
    <VariableLength>0</VariableLength><MinAspectRatio>1.2</MinAspectRatio><MaxAspectRatio>1.6</MaxAspectRatio>
    <Ranking>2</Ranking>
    <QuantityDiscount><Price>90</Price><Level><MinQty>20</MinQty><Price>80</Price></Level></QuantityDiscount></Product>
  <Product><Pname>Panorama</Pname><Pid>20</Pid><Price>1500</Price><GroupId>2</GroupId><ProductGroup>2</ProductGroup>
    <Default>y</Default><MinXRes>1500</MinXRes><MinYRes>500</MinYRes><Height>500</Height><Width>200</Width>
    <HeightHiRes>50000</HeightHiRes><WidthHiRes>20000</WidthHiRes><OptimalDpi>200</OptimalDpi>
    <VariableLength>1</VariableLength><MinAspectRatio>1.5</MinAspectRatio><MaxAspectRatio>4</MaxAspectRatio>
    <Ranking>3</Ranking></Product>
</Products>
<DeliveryMethods>
  <Delivery><Dname>Post</Dname><Did>7</Did><Dprice>495</Dprice><Default>N</Default></Delivery>
  <Delivery><Dname>Express</Dname><Did>8</Did><Dprice>1250</Dprice><Default>y</Default></Delivery>
</DeliveryMethods>
</GetAllOptions>)";

// The login test compares these values literally, so a change here needs one there. ImageServer
// has no scheme and there is no upgrade address; both are cases that test relies on.
const char* const kLoginXml = R"(<SessionLogin><Status>0</Status><Id>S3SS10N</Id>
<CurrSwVersion>2.0.1</CurrSwVersion><SwVersionAction>2</SwVersionAction><SwInfo>A new version is out</SwInfo>
<WhatsNewURL>http://example.invalid/new</WhatsNewURL><ForceUpdate>N</ForceUpdate>
<NewClientPackageSizeBytes>123456</NewClientPackageSizeBytes><ImageServer>images.example.invalid/up</ImageServer>
</SessionLogin>)";

// Addr2, State and Fax are present but empty, which is a different case from an element that is
// absent.
const char* const kCustomerXml =
    R"(<GetCustomer><Status>0</Status><Title>Dr.</Title><Gender>0</Gender>
<First>Anna</First><Last>Berg</Last><Addr1>Main Street 1</Addr1><Addr2></Addr2><City>Bern</City>
<State></State><Zip>3000</Zip><Country>CH</Country><Email>anna@example.invalid</Email>
<Username>anna</Username><Userpw>secret</Userpw><Remember>Y</Remember><Phone>031</Phone><Fax></Fax>
<NoEmail>N</NoEmail></GetCustomer>)";

const char* const kCalcOrderXml =
    R"(<CalcOrder><Status>0</Status><Currency>CHF</Currency><Total>1995</Total>
<VatText>VAT 7.6%</VatText><VatPercent>76</VatPercent><VatAmount>141</VatAmount><DeliveryPrice>495</DeliveryPrice>
<DeliveryName>Post</DeliveryName><PromoDiscount>250</PromoDiscount><PromoDescription> Spring sale </PromoDescription>
<Row><Name>10 x 15</Name><Qty>4</Qty><Price>150</Price><Pid>10</Pid></Row>
<Row><Name>13 x 18</Name><Qty>2</Qty><Price>90</Price><Pid>11</Pid></Row>
</CalcOrder>)";

// The order id holds letters, so it has to be kept as text.
const char* const kStartOrderXml =
    "<StartOrder><Status>0</Status><OrderId>ORD-77</OrderId><PromoDescription>Welcome</"
    "PromoDescription></StartOrder>";

// The discount is 0 while its description is filled, so the one cannot be derived from the other.
const char* const kAddOrderItemsXml =
    R"(<AddOrderItems><Status>0</Status><Currency>CHF</Currency><Total>2495</Total>
<VatText>VAT</VatText><VatPercent>80</VatPercent><VatAmount>200</VatAmount><DeliveryPrice>495</DeliveryPrice>
<PromoDiscount>0</PromoDiscount><PromoDescription>Added</PromoDescription>
<Row><Name>10 x 15</Name><Qty>5</Qty><Price>40</Price><Pid>10</Pid></Row></AddOrderItems>)";

// Two levels of result: Status speaks for the request, TransferStatus for the single image.
const char* const kUploadXml = "<Upload><Status>0</Status><Images><Image><TransferStatus>0</"
                               "TransferStatus><ImgId>srv-1</ImgId></Image>"
                               "</Images></Upload>";

// Both values are pasted in unescaped, so they must not contain "&" or "<". The path ends in a
// slash because script names follow it, as in /zorv/GetCountries.cpl.
std::string GetServerXml(const std::string& server, const std::string& path) {
    return "<GetServer><Status>0</Status><HTTPServer>" + server + "</HTTPServer><HTTPPath>" + path +
           "</HTTPPath></GetServer>";
}

TestService::TestService() {
    // The process id keeps test programs that run side by side apart, the serial number the
    // services within one program.
    static int serial = 0;
    stateFolder_ =
        (std::filesystem::temp_directory_path() /
         ("lumetra-net-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
            .string();
    // Process ids are reused, so a folder left by an earlier run could otherwise lend its log to
    // this one.
    std::filesystem::remove_all(stateFolder_);
    // The final 1 overwrites a value already set, so the log goes to this folder and not to the
    // user's own. logText() reads it back from there.
    setenv("XDG_STATE_HOME", stateFolder_.c_str(), 1);
    // The handler keeps a pointer to this service, so it must be removed before the service is
    // gone. It locks because a box need not come from the test's own thread.
    lumetra::SetErrorBoxHandler([this](const std::string& text) {
        std::lock_guard lock(mutex_);
        boxes_.push_back(text);
    });
    // The server runs before it has any answers. That does no harm, since no client knows its port
    // until the constructor returns.
    server_ = std::make_unique<lumetra::lab::RawServer>(
        [this](const lumetra::lab::RecordedRequest& r) { return handle(r); });
    // Has to follow the server's start, as the server supplies the file. Login uses https, so the
    // client needs this certificate authority to accept the loopback server.
    lumetra::SetExtraCaFile(server_->caFile());
    using lumetra::lab::Response;
    // Sends the client back to this same server under /zorv/, which is why tests look for their
    // requests below that folder.
    answer("GetServer.cpl", Response::xml(GetServerXml(server_->hostPort(), "/zorv/")));
    answer("GetTestServer.cpl", Response::xml(GetServerXml(server_->hostPort(), "/test/")));
    answer("GetCountries.cpl", Response::xml(kCountriesXml));
    answer("GetServices.cpl", Response::xml(kServicesXml));
    answer("SessionLogin.cpl", Response::xml(kLoginXml));
    answer("GetAllOptions.cpl", Response::xml(kOptionsXml));
    answer("SessionLogout.cpl", Response::xml("<SessionLogout><Status>0</Status></SessionLogout>"));
    answer("RefreshSession.cpl",
           Response::xml("<RefreshSession><Status>0</Status></RefreshSession>"));
    answer("GetCustomer.cpl", Response::xml(kCustomerXml));
    answer("NewCustomer.cpl", Response::xml("<NewCustomer><Status>0</Status><Username>u-1001</"
                                            "Username><Userpw>pw-1001</Userpw></NewCustomer>"));
    answer("UpdateCustomer.cpl",
           Response::xml("<UpdateCustomer><Status>0</Status></UpdateCustomer>"));
    answer("CheckPromoCode.cpl",
           Response::xml("<CheckPromoCode><Status>0</Status><PromoDescription> 10% off "
                         "</PromoDescription></CheckPromoCode>"));
    answer("CalcOrder.cpl", Response::xml(kCalcOrderXml));
    answer("StartOrder.cpl", Response::xml(kStartOrderXml));
    answer("AddOrderItems.cpl", Response::xml(kAddOrderItemsXml));
    // These six answer with a status alone, in a root element named like the script: VerifyCC.cpl
    // gives <VerifyCC><Status>0</Status></VerifyCC>.
    for (const char* name : {"SetDeliveryMethod", "SetPaymentMethod", "VerifyCC", "ClearOrder",
                             "CancelOrder", "ConfirmOrder"})
        answer(std::string(name) + ".cpl",
               Response::xml("<" + std::string(name) + "><Status>0</Status></" + std::string(name) +
                             ">"));
    answer("Upload.xup", Response::xml(kUploadXml));
}

TestService::~TestService() {
    // The server goes first, because its requests use the answers and the mutex. Then the handler
    // goes, which points to this object, and the folder last, when nothing here needs it.
    server_.reset();
    lumetra::SetErrorBoxHandler({});
    std::filesystem::remove_all(stateFolder_);
}

void TestService::answer(const std::string& script, lumetra::lab::Response response) {
    // A list of one: as the last answer stays, it is repeated for every later request.
    answerInTurn(script, {std::move(response)});
}

void TestService::answerInTurn(const std::string& script,
                               std::vector<lumetra::lab::Response> responses) {
    std::lock_guard lock(mutex_);
    // Drops whatever was left of an earlier list. The key is the bare script name, unlike
    // requestsFor(), which wants the full path.
    answers_[script] = std::move(responses);
}

lumetra::lab::Response TestService::handle(const lumetra::lab::RecordedRequest& request) {
    std::string path = request.path();
    // The folder is cut off, so /zorv/ and /test/ share their answers. For a path without a slash,
    // npos + 1 wraps to 0 and the whole path is kept.
    std::string script = path.substr(path.rfind('/') + 1);
    if (script.ends_with(".xup"))
        script = "Upload.xup";
    // Held to the end, since finding an answer and removing it must be one step when two requests
    // arrive together.
    std::lock_guard lock(mutex_);
    auto it = answers_.find(script);
    if (it == answers_.end() || it->second.empty())
        return lumetra::lab::Response::text(404, "Not Found");
    // A copy, because the erase below destroys the stored one.
    lumetra::lab::Response response = it->second.front();
    // With answers A and B, the first request gets A, the second B, and so does the third, because
    // a list of one is not shortened.
    if (it->second.size() > 1)
        it->second.erase(it->second.begin());
    return response;
}

std::vector<lumetra::lab::RecordedRequest>
TestService::requestsFor(const std::string& script) const {
    // Compares the whole path, without the query, so "GetCountries.cpl" alone finds nothing; the
    // order of arrival is kept.
    std::vector<lumetra::lab::RecordedRequest> found;
    for (auto& r : server_->requests())
        if (r.path() == script)
            found.push_back(r);
    return found;
}

std::vector<std::string> TestService::boxes() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk through it while further boxes
    // arrive.
    return boxes_;
}

std::string TestService::logText() const {
    // If nothing was logged the file does not exist; the stream then yields no characters and the
    // result is an empty string, which tests for silence compare with.
    std::ifstream in(stateFolder_ + "/Lumetra/Lumetra.Net.Log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace testsvc
