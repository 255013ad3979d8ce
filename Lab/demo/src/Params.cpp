/*
 * Looks up request fields and checks them against the caller's limits. A reader that finds a fault
 * records it through fail and returns an empty text or the fallback, so scripts can read several
 * parameters in a row and test failed() once before using them. Only the first problem is kept.
 */
#include "Params.h"

#include "Utf8.h"

#include <charconv>

namespace lumetra::lab::demo {

void Params::fail(std::string problem) {
    if (problem_.empty()) {
        problem_ = std::move(problem);
    }
}

std::string Params::text(std::string_view name, std::size_t maxUnits, bool required) {
    const std::string* value = fields_.find(name);
    std::string quoted = "\"" + std::string(name) + "\"";
    // For a text, empty counts as absent; number instead refuses an empty field even when it is
    // optional.
    if (value == nullptr || value->empty()) {
        if (required) {
            fail("the parameter " + quoted + " is missing");
        }
        return {};
    }
    if (!Utf8::IsPlainLine(*value)) {
        fail("the parameter " + quoted + " is not a single line of UTF-8 text");
        return {};
    }
    if (Utf8::Utf16Length(*value) > maxUnits) {
        fail("the parameter " + quoted + " is longer than " + std::to_string(maxUnits) +
             " characters");
        return {};
    }
    return *value;
}

std::int64_t Params::number(std::string_view name, std::int64_t min, std::int64_t max,
                            bool required, std::int64_t fallback) {
    const std::string* value = fields_.find(name);
    std::string quoted = "\"" + std::string(name) + "\"";
    if (value == nullptr) {
        if (required) {
            fail("the parameter " + quoted + " is missing");
        }
        return fallback;
    }
    std::int64_t number = 0;
    const char* end = value->data() + value->size();
    auto [ptr, error] = std::from_chars(value->data(), end, number);
    // from_chars stops at the first character it cannot use, so "12a" is caught by ptr != end; a
    // value beyond 64 bits is reported in error.
    if (value->empty() || error != std::errc() || ptr != end) {
        fail("the parameter " + quoted + " is not a whole number");
        return fallback;
    }
    if (number < min || number > max) {
        fail("the parameter " + quoted + " is out of range");
        return fallback;
    }
    return number;
}

bool Params::yes(std::string_view name, bool fallback) {
    const std::string* value = fields_.find(name);
    if (value == nullptr) {
        return fallback;
    }
    // One matching character anywhere decides: "Yes" and "01" are true, "No" is false.
    return value->find_first_of("Yy1") != std::string::npos;
}

} // namespace lumetra::lab::demo
