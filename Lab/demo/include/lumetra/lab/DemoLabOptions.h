// Settings of a demo lab, fixed when it starts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumetra::lab {

struct DemoLabOptions {
    // Where the lab keeps its database, its TLS files and the uploaded images; created when
    // missing. Required. A second start on the same folder finds everything again.
    std::string dataFolder;
    // Port on 127.0.0.1 for http and https alike; 0 takes a free one (DemoLab::port()).
    std::uint16_t port = 0;
    // The catalogue (countries, services, products, prices, accounts). Empty: the one shipped
    // with the lab, looked for beside the program and then in the source tree.
    std::string catalogueFile;
    // A session ends this long after its login or its last request, unless it is refreshed.
    std::chrono::milliseconds sessionLifetime = std::chrono::minutes(30);
    // Hash new customer passwords with libsodium's cheapest settings: for tests, which create
    // many customers. Existing hashes are checked with whatever settings they carry.
    bool fastPasswordHashing = false;
    // The request record keeps this many of the latest requests.
    std::size_t maxRecordedRequests = 10000;
};

} // namespace lumetra::lab
