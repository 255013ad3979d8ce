// A demo lab started for one test, in a fresh data folder, with helpers that speak its
// protocol through plain libcurl.
#pragma once

#include "LabClient.h"
#include "XmlAnswer.h"
#include "lumetra/lab/DemoLab.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::lab::test {

struct CustomerLogin {
    std::string userName;
    std::string password;
};

struct ItemSpec {
    ItemSpec(int productId, int quantity, std::string image = {})
        : productId(productId), quantity(quantity), image(std::move(image)) {}

    int productId = 0;
    int quantity = 1;
    std::string image; // the client's name for the image
};

class LabFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stops the lab (when running) and starts it again on the same data folder.
    void startLab(std::chrono::milliseconds sessionLifetime = std::chrono::minutes(30));
    // The settings every test's lab starts with; change some and give them to startLab.
    DemoLabOptions labOptions() const;
    void startLab(const DemoLabOptions& options);
    void stopLab();

    DemoLab& lab() { return *lab_; }
    LabClient& client() { return *client_; }
    const std::string& folder() const { return folder_; }

    // A service script on the http or https base; the query without "?".
    std::string scriptUrl(const std::string& script, const std::string& query = {},
                          bool https = false) const;
    XmlAnswer get(const std::string& script, const std::string& query = {}, bool https = false);
    XmlAnswer post(const std::string& script, const std::vector<FormPart>& parts);
    std::string uploadUrl(const std::string& sid, const std::string& image) const;
    XmlAnswer upload(const std::string& sid, const std::string& image, const std::string& bytes);

    // A session of the demo account; fails the test when the login fails.
    std::string login(int serviceId = 1, const std::string& language = "DEU");
    // A new customer of `country` with generated credentials, signed in to `sid`.
    CustomerLogin newCustomer(const std::string& sid, const std::string& country = "CH");
    std::string startOrder(const std::string& sid, const std::string& userName,
                           const std::string& extraQuery = {});
    // The parts of AddOrderItems (or, without order id, of CalcOrder) for these items.
    static std::vector<FormPart> itemParts(const std::string& sid, const std::string& orderId,
                                           const std::vector<ItemSpec>& items);

private:
    std::string folder_;
    std::unique_ptr<DemoLab> lab_;
    std::unique_ptr<LabClient> client_;
};

// Bytes that start like a JPEG file, `size` long.
std::string JpegLikeBytes(std::size_t size, unsigned seed = 1);

} // namespace lumetra::lab::test
