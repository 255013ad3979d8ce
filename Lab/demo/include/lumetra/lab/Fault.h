// One misbehaviour the demo lab can show instead of (or on top of) its normal answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumetra::lab {

struct Fault {
    enum class Kind {
        HttpStatus,     // answers `value` as the HTTP status; the request is not carried out
        NotXml,         // answers 200 with a body that is not XML; not carried out
        MissingNode,    // carries the request out and leaves the element `node` out of the answer
        ServiceStatus,  // answers only the root element with Status `value`; not carried out
        Delay,          // carries the request out and waits `delay` before answering
        DropRequest,    // closes the connection after `bytes` body bytes arrived (0: right after
                        // the headers), without an answer; not carried out
        DropResponse,   // carries the request out and closes the connection after `bytes` bytes
                        // of the answer were sent
        LostAnswer,     // carries the request out and answers `value` as the HTTP status instead
                        // of its answer, as a proxy that lost it would
        TransferStatus, // "Upload" only: answers the image's TransferStatus `value`; not
                        // carried out
    };

    Kind kind = Kind::HttpStatus;
    int value = 0;
    // Path of the element to leave out, from the root: "/GetServer/HTTPPath".
    std::string node;
    std::chrono::milliseconds delay{0};
    std::uint64_t bytes = 0;

    static Fault httpStatus(int status);
    static Fault notXml();
    static Fault missingNode(std::string path);
    static Fault serviceStatus(int status);
    static Fault wait(std::chrono::milliseconds delay);
    static Fault dropRequest(std::uint64_t afterBodyBytes);
    static Fault dropResponse(std::uint64_t afterBytes);
    static Fault lostAnswer(int httpStatus);
    static Fault transferStatus(int status);

    // For the request record: "http 503", "missing /GetServer/HTTPPath", "lost answer, http
    // 503", ...
    std::string describe() const;
};

} // namespace lumetra::lab
