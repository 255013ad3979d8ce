/*
 * Splits query strings into decoded name and value pairs and looks them up by name. ParseQuery
 * cuts at & and =, PercentDecode handles each half, and add keeps the pairs in order, duplicates
 * included.
 */
#include "FormFields.h"

namespace lumetra::lab::demo {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

void FormFields::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

// Points into the vector, so a later add may leave the result dangling.
const std::string* FormFields::find(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

bool FormFields::ParseQuery(std::string_view query, FormFields* fields) {
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        // Moves past the pair before it is examined, so skipping an empty one, as in "a=1&&b=2",
        // still makes progress.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        std::size_t eq = pair.find('=');
        std::string name;
        std::string value;
        // Cuts at the first = before decoding, so "a=b=c" gives the value "b=c" and an escaped %3D
        // stays inside its part. A name without = gets an empty value. Pairs added before a broken
        // escape remain in fields.
        if (!PercentDecode(pair.substr(0, eq), &name)) {
            return false;
        }
        if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), &value)) {
            return false;
        }
        fields->add(std::move(name), std::move(value));
    }
    return true;
}

bool PercentDecode(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%2" has size 2, so at i = 0 it is refused.
        if (i + 2 >= text.size()) {
            return false;
        }
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        // For "%2F" this is 2 * 16 + 15 = 47, a slash. The step by 2 and the loop's own step pass
        // the whole escape.
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

} // namespace lumetra::lab::demo
