/*
 * Looks up a recorded parameter by name; the first of several equal names wins.
 */
#include "lumetra/lab/LabRequest.h"

namespace lumetra::lab {

std::optional<std::string> LabRequest::param(std::string_view name) const {
    for (const auto& [key, value] : params) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace lumetra::lab
