#include "RequestContext.h"

namespace lumetra::lab::demo {

RequestContext::~RequestContext() {
    if (answered_) {
        return;
    }
    // Spooled files go before the record says the request is over.
    parser.reset();
    try {
        record.bodyBytes = bodyBytes;
        record.answered = false;
        recorder_->add(std::move(record));
    } catch (...) {
        // Out of memory while recording a request that is gone anyway.
    }
}

void RequestContext::takeBody(std::string_view piece) {
    bodyBytes += piece.size();
    if (parser) {
        parser->feed(piece);
    }
}

void RequestContext::answered(int httpStatus, std::optional<int> serviceStatus) {
    record.bodyBytes = bodyBytes;
    record.answered = true;
    record.httpStatus = httpStatus;
    record.serviceStatus = serviceStatus;
    answered_ = true;
    recorder_->add(record);
}

} // namespace lumetra::lab::demo
