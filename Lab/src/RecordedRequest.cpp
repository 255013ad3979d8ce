/*
 * Case-insensitive header lookup over the recorded list, and the two halves of the target split at
 * its first '?'.
 */
#include "lumetra/lab/RecordedRequest.h"

#include "HttpText.h"

namespace lumetra::lab {

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const Header& h : headers) {
        if (http::EqualsNoCase(h.name, name)) {
            return h.value;
        }
    }
    return std::nullopt;
}

// Repeated headers each give a value, in the order recorded; header() stops at the first.
std::vector<std::string> RecordedRequest::headerValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const Header& h : headers) {
        if (http::EqualsNoCase(h.name, name)) {
            values.push_back(h.value);
        }
    }
    return values;
}

std::string RecordedRequest::path() const {
    // Without a '?', find gives npos and substr returns the whole target.
    return target.substr(0, target.find('?'));
}

std::string RecordedRequest::query() const {
    std::size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

} // namespace lumetra::lab
