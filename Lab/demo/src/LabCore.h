// The lab between the raw server and the scripts: routes each request, applies the fault
// planned for it, parses its query or form body, runs its script and records it.
#pragma once

#include "BodyMemory.h"
#include "LabContext.h"
#include "RequestContext.h"
#include "RequestRecorder.h"
#include "lumetra/lab/BodyPlan.h"
#include "lumetra/lab/DemoLabOptions.h"
#include "lumetra/lab/FaultPlan.h"
#include "lumetra/lab/RecordedRequest.h"
#include "lumetra/lab/Response.h"
#include "lumetra/lab/StoredOrder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace lumetra::lab::demo {

class LabCore {
public:
    LabCore(Catalogue catalogue, const std::string& dataFolder, const DemoLabOptions& options);

    LabContext& lab() { return lab_; }
    const LabContext& lab() const { return lab_; }
    FaultPlan& faults() { return faults_; }
    RequestRecorder& recorder() { return *recorder_; }
    const RequestRecorder& recorder() const { return *recorder_; }
    const BodyMemory& bodyMemory() const { return *bodyMemory_; }
    // A stored order with its prices filled in.
    StoredOrder view(const OrderRow& row) const;

    // The raw server's hooks. onHeaders runs on its I/O thread, handle on a worker thread.
    BodyPlan onHeaders(const RecordedRequest& request);
    Response handle(const RecordedRequest& request);

private:
    std::shared_ptr<RequestContext> takeContext(const RecordedRequest& request);
    Response dispatch(RequestContext& context, const RecordedRequest& request);
    Response runScript(RequestContext& context, const RecordedRequest& request);

    LabContext lab_;
    FaultPlan faults_;
    std::shared_ptr<RequestRecorder> recorder_;
    std::shared_ptr<BodyMemory> bodyMemory_;
    // Requests between their headers and their handler, by connection: a connection carries
    // one request at a time, so its serial number names the request. The contexts belong to
    // the raw server's body plans; these are only for finding them again.
    std::mutex contextsMutex_;
    std::map<std::uint64_t, std::weak_ptr<RequestContext>> contexts_;
};

} // namespace lumetra::lab::demo
