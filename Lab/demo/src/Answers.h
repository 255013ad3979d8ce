// Answer documents: a root element named after the request with its Status first; refusals
// add a StatusText for people reading logs.
#pragma once

#include "ServiceStatus.h"
#include "XmlNode.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class Answers {
public:
    static XmlNode Ok(std::string_view root);
    // `detail` replaces the status's standard text when given.
    static XmlNode Refuse(std::string_view root, int status, std::string detail = {});
    // The Status of an answer, when it has one.
    static std::optional<int> StatusOf(const XmlNode& answer);
};

} // namespace lumetra::lab::demo
