// What the lab knows of one request between its headers and its answer: where it goes, the
// fault it shows, and the form parser its body streams into. Owned by the raw server's body
// plan (through the sink), so it lives as long as the request does; a request that never gets
// its answer (the client went, or a fault dropped it) is recorded when this goes, and its
// spooled files go with it.
#pragma once

#include "MultipartParser.h"
#include "RequestRecorder.h"
#include "Router.h"
#include "lumetra/lab/Fault.h"
#include "lumetra/lab/LabRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumetra::lab::demo {

class RequestContext {
public:
    RequestContext(std::shared_ptr<RequestRecorder> recorder, Route route, LabRequest record)
        : route(std::move(route)), record(std::move(record)), recorder_(std::move(recorder)) {}
    ~RequestContext();
    RequestContext(const RequestContext&) = delete;
    RequestContext& operator=(const RequestContext&) = delete;

    // The raw server's sink: called on its I/O thread with each piece of the body.
    void takeBody(std::string_view piece);
    // Records the request as answered.
    void answered(int httpStatus, std::optional<int> serviceStatus);

    Route route;
    LabRequest record;
    std::optional<Fault> fault;
    std::optional<MultipartParser> parser;
    std::uint64_t bodyBytes = 0;

private:
    std::shared_ptr<RequestRecorder> recorder_;
    bool answered_ = false;
};

} // namespace lumetra::lab::demo
