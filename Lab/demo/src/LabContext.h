// What the scripts share: the catalogue, the store, the password checks and the lab's
// settings. Created once; the port is filled in when the server listens.
#pragma once

#include "Catalogue.h"
#include "ClientPackage.h"
#include "PasswordChecks.h"
#include "Store.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace lumetra::lab::demo {

struct LabContext {
    LabContext(Catalogue catalogue, const std::string& databaseFile, std::string uploadsFolder,
               std::string spoolFolder, std::chrono::milliseconds sessionLifetime, bool fastHashing,
               PasswordChecks::Limits passwordLimits, ClientUpgradeOptions clientUpgrade)
        : catalogue(std::move(catalogue)), clientPackage(std::move(clientUpgrade)),
          store(databaseFile, uploadsFolder), passwords(fastHashing, std::move(passwordLimits)),
          uploadsFolder(std::move(uploadsFolder)), spoolFolder(std::move(spoolFolder)),
          sessionLifetime(sessionLifetime) {}

    // "127.0.0.1:PORT"
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port.load()); }
    // Replaces "{lab}" in catalogue addresses with the lab's own http address.
    std::string expand(const std::string& text) const;

    const Catalogue catalogue;
    const ClientPackage clientPackage;
    Store store;
    PasswordChecks passwords;
    const std::string uploadsFolder;
    const std::string spoolFolder; // uploads being received
    const std::chrono::milliseconds sessionLifetime;
    std::atomic<std::uint16_t> port{0};
};

// Milliseconds since the epoch, the unit the store keeps times in.
std::int64_t NowMs();

} // namespace lumetra::lab::demo
