// A scripted service for the connection's tests: answers GetServer,
// GetCountries and GetServices from fixture documents on a raw loopback
// server, and captures every error box and the log folder.
#pragma once

#include "lumetra/Platform.h"
#include "lumetra/lab/RawServer.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testsvc {

extern const char* const kCountriesXml;
extern const char* const kServicesXml;
extern const char* const kOptionsXml;
extern const char* const kLoginXml;
extern const char* const kCustomerXml;
extern const char* const kCalcOrderXml;
extern const char* const kStartOrderXml;
extern const char* const kAddOrderItemsXml;
extern const char* const kUploadXml;

std::string GetServerXml(const std::string& server, const std::string& path);

// Network time-outs for one test, restored when it ends.
class ScopedNetTimeouts {
public:
    explicit ScopedNetTimeouts(lumetra::NetTimeouts timeouts) : saved_(lumetra::GetNetTimeouts()) {
        lumetra::SetNetTimeouts(timeouts);
    }
    ~ScopedNetTimeouts() { lumetra::SetNetTimeouts(saved_); }
    ScopedNetTimeouts(const ScopedNetTimeouts&) = delete;
    ScopedNetTimeouts& operator=(const ScopedNetTimeouts&) = delete;

private:
    lumetra::NetTimeouts saved_;
};

class TestService {
public:
    TestService();
    ~TestService();

    lumetra::lab::RawServer& server() const { return *server_; }
    std::string root() const { return server_->httpUrl("/root/"); }
    std::string httpsRoot() const { return server_->httpsUrl("/root/"); }

    // Replaces the answer to one script ("GetCountries.cpl"). Every image
    // upload ("cli+-+...xup") is answered as the script "Upload.xup".
    void answer(const std::string& script, lumetra::lab::Response response);
    // Answers the next requests of a script in turn; the last answer stays.
    void answerInTurn(const std::string& script, std::vector<lumetra::lab::Response> responses);
    // Script path ("/zorv/GetCountries.cpl") → requests recorded for it.
    std::vector<lumetra::lab::RecordedRequest> requestsFor(const std::string& script) const;

    std::vector<std::string> boxes() const;
    std::string logText() const;
    const std::string& stateFolder() const { return stateFolder_; }

private:
    lumetra::lab::Response handle(const lumetra::lab::RecordedRequest& request);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<lumetra::lab::Response>> answers_;
    std::vector<std::string> boxes_;
    std::string stateFolder_;
    std::unique_ptr<lumetra::lab::RawServer> server_;
};

} // namespace testsvc
