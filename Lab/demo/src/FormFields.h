// Named values of a request, from its query string or from the text parts of its form body,
// in the order they came.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::lab::demo {

class FormFields {
public:
    void add(std::string name, std::string value);
    // The first value with this name, or none.
    const std::string* find(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

    // Splits "a=1&b=x%20y" and decodes each name and value. A plus sign stays a plus sign:
    // clients write a space as %20. False for a broken escape.
    static bool ParseQuery(std::string_view query, FormFields* fields);

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Decodes %XX escapes; false for a percent sign not followed by two hexadecimal digits.
bool PercentDecode(std::string_view text, std::string* out);

} // namespace lumetra::lab::demo
