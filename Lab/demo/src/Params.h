// Reads the parameters of one request with their limits; the first problem is kept so that
// a script can refuse the request with one clear text.
#pragma once

#include "FormFields.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class Params {
public:
    explicit Params(const FormFields& fields) : fields_(fields) {}

    bool has(std::string_view name) const { return fields_.find(name) != nullptr; }
    // A single-line text of at most `maxUnits` UTF-16 code units. Required: present and not
    // empty. Optional: empty when absent.
    std::string text(std::string_view name, std::size_t maxUnits, bool required = true);
    // A decimal integer within [min, max]; `fallback` when optional and absent.
    std::int64_t number(std::string_view name, std::int64_t min, std::int64_t max,
                        bool required = true, std::int64_t fallback = 0);
    // "Y"/"N" and the like: true when the text holds Y, y or 1 (the client's own rule).
    bool yes(std::string_view name, bool fallback);

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(std::string problem);

private:
    const FormFields& fields_;
    std::string problem_;
};

} // namespace lumetra::lab::demo
