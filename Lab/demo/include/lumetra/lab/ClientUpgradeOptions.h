// Whether the demo lab offers a newer client, and how it serves it, so that the desktop
// program's update notice and forced upgrade can be tried and tested.
#pragma once

#include <chrono>
#include <string>

namespace lumetra::lab {

struct ClientUpgradeOptions {
    enum class Offer {
        None,    // the login announces nothing
        Offered, // the login names the upgrade page and the package; not forced
        Forced,  // the same with ForceUpdate
    };
    Offer offer = Offer::None;
    // The package's signature is made over other bytes: a client must refuse to run it.
    bool wrongSignature = false;
    // The version of the client offered, part of what is signed. One not newer than the
    // client that asks is an old set-up served again: a client must refuse it.
    std::string version = "1.0.401";
    // False: the login gives the package size as 0, as a service that does not know it.
    bool announceSize = true;
    // The package goes out one byte at a time, this long apart: a slow download.
    std::chrono::milliseconds dripInterval{0};
    // 64 hexadecimal digits: the Ed25519 seed of the key that signs the package. Empty: a key
    // made afresh when the lab starts (DemoLab::upgradePublicKey() tells its public half).
    std::string keySeed;
};

} // namespace lumetra::lab
