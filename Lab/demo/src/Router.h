// Which part of the lab a request path reaches: a script of the protocol (on the root server,
// the service's script folders or the image server), the orders page, or nothing.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

#include <string>
#include <string_view>

namespace lumetra::lab::demo {

struct ScriptInfo {
    std::string_view name;  // request name, as fault plans and the record know it
    std::string_view root;  // root element of its answer
    bool post = false;      // a multipart form POST; otherwise a GET with a query
    bool httpsOnly = false; // carries passwords or card numbers
    XmlNode (*run)(LabContext&, const ScriptCall&) = nullptr;
};

struct Route {
    enum class Kind {
        NotFound,
        Redirect,
        Script,
        Page,
        PageFile,
        ClientPage,
        ClientPackage,
        ClientSignature
    };
    Kind kind = Kind::NotFound;
    const ScriptInfo* script = nullptr;
    bool testServer = false;
    std::string rest; // Script: the image server's decoded file name; PageFile: the ImgId
};

class Router {
public:
    static constexpr std::string_view kPagePath = "/lab/";

    // `path` as it came, still percent-encoded, without the query.
    static Route Resolve(std::string_view path);
};

} // namespace lumetra::lab::demo
