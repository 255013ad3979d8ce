// The demo print lab: a stateful service that speaks the whole service protocol on
// 127.0.0.1, for tests (in-process, on a free port) and for trying the client without an
// account (the lumetra-lab program).
//
// http and https share one port; the TLS certificate comes from a small CA that the lab makes
// in its data folder on first start (caFile()). The root server is rootUrl(): GetServer.cpl
// there leads to the service scripts, SessionLogin leads to the image server. A read-only page
// at pageUrl() lists the orders.
//
//     lumetra::lab::DemoLab lab({.dataFolder = folder, .port = 0});
//     connection->Open(lab.rootUrl(), 0, false, "");   // trust lab.caFile() for https
//     lab.faults().inject("CalcOrder", lumetra::lab::Fault::httpStatus(500));
//     auto order = lab.store().order(id);              // what arrived
//     auto calls = lab.requests("AddOrderItems");      // how it arrived
//
// The shipped catalogue has one service account: "demo" with the password "demo".
#pragma once

#include "lumetra/lab/DemoLabOptions.h"
#include "lumetra/lab/FaultPlan.h"
#include "lumetra/lab/LabRequest.h"
#include "lumetra/lab/LabStore.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

class DemoLab {
public:
    // Serves before it returns. Throws std::runtime_error when the data folder, the catalogue,
    // the database, the certificate or the port cannot be used.
    explicit DemoLab(DemoLabOptions options);
    // Stops at once; requests still being answered are finished first.
    ~DemoLab();
    DemoLab(const DemoLab&) = delete;
    DemoLab& operator=(const DemoLab&) = delete;
    // A stop that answers what is under way: takes no new connections or requests, and waits
    // up to `limit` for the requests in flight to be answered (RawServer::drain).
    void drain(std::chrono::milliseconds limit);

    std::uint16_t port() const;
    std::string rootUrl() const;      // "http://127.0.0.1:PORT/"
    std::string httpsRootUrl() const; // "https://127.0.0.1:PORT/"
    std::string pageUrl() const;      // "http://127.0.0.1:PORT/lab/"
    // The CA certificate (PEM) that clients trust for the lab's https.
    const std::string& caFile() const;
    const std::string& dataFolder() const;
    // The public key (64 hex digits) that verifies the offered client package's signature.
    const std::string& upgradePublicKey() const;

    FaultPlan& faults();
    const LabStore& store() const;

    // Every request, oldest first (at most DemoLabOptions::maxRecordedRequests).
    std::vector<LabRequest> requests() const;
    std::vector<LabRequest> requests(std::string_view script) const;
    // True once at least `count` requests are recorded; false when the time-out passed first.
    // A request cut short is recorded when its connection ends.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();
    // How long logins to the service account `account` stay locked out from now, after repeated
    // failures; zero when it may try. Lets a test wait for a lock-out to begin rather than for a
    // time.
    std::chrono::milliseconds loginLockedFor(std::string_view account) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumetra::lab
