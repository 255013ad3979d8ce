#include "lumetra/lab/Fault.h"

namespace lumetra::lab {

// Shares the value field with serviceStatus; only the kind tells an HTTP status from a service
// status.
Fault Fault::httpStatus(int status) {
    Fault f;
    f.kind = Kind::HttpStatus;
    f.value = status;
    return f;
}

Fault Fault::notXml() {
    Fault f;
    f.kind = Kind::NotXml;
    return f;
}

Fault Fault::missingNode(std::string path) {
    Fault f;
    f.kind = Kind::MissingNode;
    f.node = std::move(path);
    return f;
}

Fault Fault::serviceStatus(int status) {
    Fault f;
    f.kind = Kind::ServiceStatus;
    f.value = status;
    return f;
}

Fault Fault::wait(std::chrono::milliseconds delay) {
    Fault f;
    f.kind = Kind::Delay;
    f.delay = delay;
    return f;
}

// Counts bytes of the request body, while dropResponse counts bytes of the answer in the same
// field.
Fault Fault::dropRequest(std::uint64_t afterBodyBytes) {
    Fault f;
    f.kind = Kind::DropRequest;
    f.bytes = afterBodyBytes;
    return f;
}

Fault Fault::dropResponse(std::uint64_t afterBytes) {
    Fault f;
    f.kind = Kind::DropResponse;
    f.bytes = afterBytes;
    return f;
}

Fault Fault::lostAnswer(int httpStatus) {
    Fault f;
    f.kind = Kind::LostAnswer;
    f.value = httpStatus;
    return f;
}

Fault Fault::transferStatus(int status) {
    Fault f;
    f.kind = Kind::TransferStatus;
    f.value = status;
    return f;
}

std::string Fault::describe() const {
    switch (kind) {
    case Kind::HttpStatus:
        return "http " + std::to_string(value);
    case Kind::NotXml:
        return "not xml";
    case Kind::MissingNode:
        return "missing " + node;
    case Kind::ServiceStatus:
        return "status " + std::to_string(value);
    case Kind::Delay:
        return "delay " + std::to_string(delay.count()) + " ms";
    case Kind::DropRequest:
        return "drop request after " + std::to_string(bytes) + " bytes";
    case Kind::DropResponse:
        return "drop response after " + std::to_string(bytes) + " bytes";
    case Kind::LostAnswer:
        return "lost answer, http " + std::to_string(value);
    case Kind::TransferStatus:
        return "transfer status " + std::to_string(value);
    }
    return {};
}

} // namespace lumetra::lab
