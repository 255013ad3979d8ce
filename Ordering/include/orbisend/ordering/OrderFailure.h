// How the order core fails: one clear sentence, and what kind of failure it was, so that each
// client can answer in its own terms (an exit code, an exception class) without reading the
// words.
#pragma once

#include "lumetra/Status.h"
#include "lumetra/net/LumetraNet.h"

#include <stdexcept>
#include <string>

namespace orbisend {

enum class FailureKind {
    Other,
    Photo,   // a photo cannot be read, decoded or printed; path() names it
    Service, // the service answered with a status of its own; serviceStatus() says which
    Refused, // the service will not take what was asked: a promotion code, a card, the order
    Network, // the service could not be reached, or the connection broke
};

class OrderFailure : public std::runtime_error {
public:
    // The technical line and the code are those of the last FailureReason on this thread, so
    // that every failure built from one carries them without its maker passing them on.
    explicit OrderFailure(const std::string& message, FailureKind kind = FailureKind::Other,
                          lumetra::HRESULT status = lumetra::E_FAIL, long serviceStatus = 0,
                          std::string path = {});

    FailureKind kind() const { return kind_; }
    lumetra::HRESULT status() const { return status_; }
    long serviceStatus() const { return serviceStatus_; }
    const std::string& path() const { return path_; }
    // The object model's own words and the status, for a diagnostic log or --verbose.
    const std::string& detail() const { return detail_; }
    // A short word for scripts: "unreachable", "service-refused", "service-error", "failed".
    const std::string& code() const { return code_; }

private:
    FailureKind kind_;
    lumetra::HRESULT status_;
    long serviceStatus_;
    std::string path_;
    std::string detail_;
    std::string code_;
};

// Throws OrderFailure "<what>: <reason>" when `hr` is a failure; the reason is the thread's
// error information, else the status in hexadecimal. A transport status makes it a network
// failure; with `connection`, a status the service answered makes it a service failure.
void Check(lumetra::HRESULT hr, const std::string& what,
           lumetra::net::ILumetraConnection* connection = nullptr);
// Why the last failure on this thread happened, in plain words: what the service or the
// network did and what to try. Its technical line (the thread's error information and the
// status) is kept for the next OrderFailure.
std::string FailureReason(lumetra::HRESULT hr);
// The object model's report of a failure, from any thread; the next FailureReason without
// error information of its own explains itself by it.
void NoteServiceReport(const std::string& text);
// The status a failed request of `connection` left: the service's own, or 0.
long LastServiceStatus(lumetra::net::ILumetraConnection* connection);
// Network for a transport status, Service for a status the service answered, else Other.
FailureKind FailureKindOf(lumetra::HRESULT hr, long serviceStatus);
// The statuses of a transport failure (no answer, a broken connection, a name not found).
bool IsNetworkStatus(lumetra::HRESULT hr);

// A photo that cannot be ordered: OrderFailure "<path>: <problem>" naming the photo.
[[noreturn]] void FailPhoto(const std::string& path, const std::string& problem);

} // namespace orbisend
