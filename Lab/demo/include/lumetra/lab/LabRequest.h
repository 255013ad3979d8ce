// What the demo lab recorded of one request, for tests to inspect.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::lab {

struct LabRequest {
    struct FilePart {
        std::string name;
        std::uint64_t size = 0;
    };

    std::uint64_t sequence = 0; // from 1, in the order the requests ended
    // The request name ("GetCountries", "Upload"), "LabPage" for the orders page, or empty
    // for a path the lab does not serve.
    std::string script;
    std::string method;
    std::string path; // without the query string
    bool tls = false;
    // Query parameters, or the text parts of a form body, decoded and in the order sent.
    // Passwords are given as "(hidden)" and card numbers by their last four digits only.
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<FilePart> files;
    std::uint64_t bodyBytes = 0;
    // False when the connection ended, or was dropped on purpose, before the lab answered.
    bool answered = false;
    int httpStatus = 0;
    std::optional<int> serviceStatus; // the answer's Status, when it carried one
    std::string fault;                // Fault::describe() of the fault shown, or empty
    // How long the lab held its answer back on purpose: a login lock-out, an injected delay.
    std::chrono::milliseconds heldBack{0};

    // The first value of a parameter, or nothing.
    std::optional<std::string> param(std::string_view name) const;
};

} // namespace lumetra::lab
