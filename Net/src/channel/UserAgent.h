// The User-Agent text the connection sends with every request.
#pragma once

#include <string>

namespace lumetra::net {

struct UserAgentFacts {
    std::string product; // "Lumetra.Net"
    int versionMajor = 0, versionMinor = 0, versionBuild = 0;
    bool serverStack = false;  // the request stack is of the server kind
    std::string browser;       // empty when unknown
    std::string runtime;       // empty when unknown
    std::string systemName;    // kernel name, "Linux"
    std::string systemRelease; // kernel release, "6.1.0-18-amd64"
    int screenWidth = 0, screenHeight = 0;
    std::string suffix;
};

// The facts of this process: module version, kernel, primary screen size.
UserAgentFacts CurrentUserAgentFacts(const std::string& suffix);

// "<product>/<M.mm.b> Unicode (<stack>; <browser>; <runtime>; <system>; <w>x<h>; <suffix>)",
// at most 1023 characters.
std::string ComposeUserAgent(const UserAgentFacts& facts);

} // namespace lumetra::net
