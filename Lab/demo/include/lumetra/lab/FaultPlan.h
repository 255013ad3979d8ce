// Faults waiting for the next requests of each script. Safe to use from any thread while the
// lab serves.
//
//     lab.faults().inject("GetCountries", lumetra::lab::Fault::httpStatus(503));
//     lab.faults().inject("Upload", lumetra::lab::Fault::dropRequest(4096), 2);
#pragma once

#include "lumetra/lab/Fault.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab {

class FaultPlan {
public:
    // The next `times` requests of `script` show `fault`, after the faults already waiting for
    // that script. Scripts are named as the protocol names its requests, without ".cpl":
    // "GetServer", "GetTestServer", "GetCountries", ..., "ConfirmOrder", and "Upload" for the
    // image server.
    void inject(std::string_view script, const Fault& fault, int times = 1);
    // Faults still waiting for `script`.
    std::size_t pending(std::string_view script) const;
    void clear();

    // Takes the fault for the request now arriving, if any.
    std::optional<Fault> take(std::string_view script);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Fault>, std::less<>> waiting_;
};

} // namespace lumetra::lab
