// Settings of a demo lab, fixed when it starts.
#pragma once

#include "lumetra/lab/ClientUpgradeOptions.h"
#include "lumetra/lab/ConnectionLimits.h"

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
    // The request record keeps this many of the latest requests, as summaries (the first
    // bytes of each parameter, never a body) taking at most maxRecordedBytes together.
    std::size_t maxRecordedRequests = 10000;
    std::size_t maxRecordedBytes = std::size_t{16} << 20;
    // The text of form bodies (every text part and part name) that requests being received
    // may hold together, beyond each body's own 16 MB. A body that would take more is
    // answered 503, with Retry-After, instead of the lab growing.
    std::size_t maxBodyMemory = std::size_t{64} << 20;
    // Time-outs and the limit on connections.
    ConnectionLimits connections;
    // Password checks (and hashes) that run at once; each takes tens of megabytes. One that
    // waits longer than passwordCheckWait for its turn is answered 503.
    std::size_t passwordChecks = 2;
    std::chrono::milliseconds passwordCheckWait = std::chrono::seconds(30);
    // Failed logins of one account name, and from one client address, that go unpunished;
    // each further one locks the name (or address) out for loginLockout, doubling each time
    // up to maxLoginLockout. A locked-out login is refused without a check.
    int freeLoginFailuresPerAccount = 5;
    int freeLoginFailuresPerAddress = 20;
    std::chrono::milliseconds loginLockout = std::chrono::seconds(1);
    std::chrono::milliseconds maxLoginLockout = std::chrono::seconds(60);
    // A newer client offered at every login, and how its package is served.
    ClientUpgradeOptions clientUpgrade;
};

} // namespace lumetra::lab
