/*
 * Builds a JSON tree in memory and writes it out as one line of compact text. Callers fill objects
 * with set and arrays with push, both of which return the same value so that calls chain. dump
 * then hands a single string down through the recursive dumpTo, which appends to it. Strings and
 * keys go through one escaping routine.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

namespace lumetra::cli {

namespace {

void Escape(const std::string& s, std::string& out) {
    out += '"';
    // The loop variable is unsigned so that bytes of 0x80 and above are not taken for negative
    // values below 0x20; UTF-8 text thus passes through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

// Does nothing on a value that is not an object, null included. A repeated key is appended as a
// second member, so callers keep keys unique.
Json& Json::set(const std::string& key, Json value) {
    if (auto* object = std::get_if<std::shared_ptr<Object>>(&value_))
        (*object)->emplace_back(key, std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    if (auto* array = std::get_if<std::shared_ptr<Array>>(&value_))
        (*array)->push_back(std::move(value));
    return *this;
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

void Json::dumpTo(std::string& out) const {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no notation for NaN or infinity, so both are written as null.
                if (!std::isfinite(v)) {
                    out += "null";
                } else {
                    char buffer[32];
                    std::snprintf(buffer, sizeof buffer, "%.15g", v);
                    out += buffer;
                }
            } else if constexpr (std::is_same_v<T, std::string>) {
                Escape(v, out);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<Object>>) {
                out += '{';
                bool first = true;
                for (const auto& [key, member] : *v) {
                    if (!first)
                        out += ',';
                    first = false;
                    Escape(key, out);
                    out += ':';
                    member.dumpTo(out);
                }
                out += '}';
            } else {
                out += '[';
                bool first = true;
                for (const Json& element : *v) {
                    if (!first)
                        out += ',';
                    first = false;
                    element.dumpTo(out);
                }
                out += ']';
            }
        },
        value_);
}

} // namespace lumetra::cli
