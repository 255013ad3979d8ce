#include "TestService.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lumetra/Platform.h"
#include "lumetra/Report.h"

namespace testsvc {

const char* const kCountriesXml = R"(<?xml version="1.0" encoding="utf-8"?>
<GetCountries><Status>0</Status>
<Country><Code>CH</Code><CountryName>Switzerland</CountryName>
  <Translation language="DEU">Schweiz</Translation>
  <Translation language="fra" default="y">Suisse</Translation></Country>
<Country><Code>DE</Code><CountryName>Germany</CountryName>
  <Translation language="DEU">Deutschland</Translation></Country>
<Country><Code>FR</Code><CountryName>France</CountryName></Country>
</GetCountries>)";

const char* const kServicesXml = R"(<?xml version="1.0" encoding="utf-8"?>
<GetServices><Status>0</Status>
<Service><Name>Prints CH</Name><Seid>12</Seid><Country>CH</Country>
  <Languages><DftLangId>DEU</DftLangId><Lang>FRA</Lang><Lang>ENU</Lang></Languages>
  <ServiceDescriptionText>Photo prints</ServiceDescriptionText></Service>
<Service><Name>Prints DE</Name><Seid>4294967295</Seid><Country>DE</Country>
  <Languages><dftlangid>DEU</dftlangid></Languages>
  <ServiceIconURL>http://example.invalid/icon.png</ServiceIconURL></Service>
</GetServices>)";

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
<DeliveryMethods>
  <Delivery><Dname>Post</Dname><Did>7</Did><Dprice>495</Dprice><Default>N</Default></Delivery>
  <Delivery><Dname>Express</Dname><Did>8</Did><Dprice>1250</Dprice><Default>y</Default></Delivery>
</DeliveryMethods>
</GetAllOptions>)";

std::string GetServerXml(const std::string& server, const std::string& path) {
    return "<GetServer><Status>0</Status><HTTPServer>" + server + "</HTTPServer><HTTPPath>" + path +
           "</HTTPPath></GetServer>";
}

TestService::TestService() {
    static int serial = 0;
    stateFolder_ = (std::filesystem::temp_directory_path() /
                    ("lumetra-net-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                       .string();
    std::filesystem::remove_all(stateFolder_);
    setenv("XDG_STATE_HOME", stateFolder_.c_str(), 1);
    lumetra::SetErrorBoxHandler([this](const std::string& text) {
        std::lock_guard lock(mutex_);
        boxes_.push_back(text);
    });
    server_ = std::make_unique<lumetra::lab::RawServer>(
        [this](const lumetra::lab::RecordedRequest& r) { return handle(r); });
    lumetra::SetExtraCaFile(server_->caFile());
    answers_["GetServer.cpl"] = lumetra::lab::Response::xml(GetServerXml(server_->hostPort(), "/zorv/"));
    answers_["GetTestServer.cpl"] = lumetra::lab::Response::xml(GetServerXml(server_->hostPort(), "/test/"));
    answers_["GetCountries.cpl"] = lumetra::lab::Response::xml(kCountriesXml);
    answers_["GetServices.cpl"] = lumetra::lab::Response::xml(kServicesXml);
}

TestService::~TestService() {
    server_.reset();
    lumetra::SetErrorBoxHandler({});
    std::filesystem::remove_all(stateFolder_);
}

void TestService::answer(const std::string& script, lumetra::lab::Response response) {
    std::lock_guard lock(mutex_);
    answers_[script] = std::move(response);
}

lumetra::lab::Response TestService::handle(const lumetra::lab::RecordedRequest& request) {
    std::string path = request.path();
    std::string script = path.substr(path.rfind('/') + 1);
    std::lock_guard lock(mutex_);
    auto it = answers_.find(script);
    if (it == answers_.end()) return lumetra::lab::Response::text(404, "Not Found");
    return it->second;
}

std::vector<lumetra::lab::RecordedRequest> TestService::requestsFor(const std::string& script) const {
    std::vector<lumetra::lab::RecordedRequest> found;
    for (auto& r : server_->requests())
        if (r.path() == script) found.push_back(r);
    return found;
}

std::vector<std::string> TestService::boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::string TestService::logText() const {
    std::ifstream in(stateFolder_ + "/Lumetra/Lumetra.Net.Log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace testsvc
