/*
 * Gathers the facts about the process and its system, then formats them as one User-Agent line.
 * The two steps are separate, so a caller can fill in or change facts before composing.
 * CurrentUserAgentFacts leaves the stack kind, browser and runtime at their defaults. Composing
 * limits the length and then replaces control characters, so the finished text holds no line
 * break.
 */
#include "channel/UserAgent.h"

#include "Messages.h"
#include "lumetra/Platform.h"
#include "lumetra/Text.h"

namespace lumetra::net {

namespace {

// "6.1.0-18-amd64" gives 6, 1, 0 and the rest "18-amd64", which takes the
// place of the service-pack text.
std::string SystemField(const std::string& name, const std::string& release) {
    int parts[3] = {0, 0, 0};
    std::size_t p = 0;
    for (int i = 0; i < 3 && p < release.size(); ++i) {
        std::size_t start = p;
        while (p < release.size() && release[p] >= '0' && release[p] <= '9')
            ++p;
        // No digits where a number is expected: the remaining parts stay 0 and the text from here
        // on goes into the rest.
        if (p == start)
            break;
        parts[i] = static_cast<int>(ParseLong(release.substr(start, p - start)));
        if (i < 2 && p < release.size() && release[p] == '.')
            ++p;
        else
            break;
    }
    std::string rest = release.substr(p);
    while (!rest.empty() && (rest.front() == '-' || rest.front() == '.' || rest.front() == '+'))
        rest.erase(rest.begin());
    std::string servicePack = rest.empty() ? "" : Format(" (%s)", rest.c_str());
    // The third number is padded to four digits, so "6.1.0-18-amd64" under Linux gives "Linux
    // 6.1.0000 (18-amd64)". Without a rest the brackets are left out.
    return Format("%s %d.%d.%04d%s%s", name.empty() ? "Linux" : name.c_str(), parts[0], parts[1],
                  parts[2], servicePack.c_str(), "");
}

} // namespace

UserAgentFacts CurrentUserAgentFacts(const std::string& suffix) {
    UserAgentFacts facts;
    facts.product = LoadMessage(MSG_PRODUCT_TOKEN);
    facts.versionMajor = LUMETRA_VERSION_MAJOR;
    facts.versionMinor = LUMETRA_VERSION_MINOR;
    facts.versionBuild = LUMETRA_VERSION_PATCH;
    SystemVersion system = GetSystemVersion();
    facts.systemName = system.name;
    facts.systemRelease = system.release;
    GetPrimaryScreenSize(&facts.screenWidth, &facts.screenHeight);
    facts.suffix = suffix;
    return facts;
}

std::string ComposeUserAgent(const UserAgentFacts& f) {
    // The minor version has at least two digits: 3, 5 and 12 give "3.05.12".
    std::string version = Format("%d.%02d.%d", f.versionMajor, f.versionMinor, f.versionBuild);
    std::string system = SystemField(f.systemName, f.systemRelease);
    // An empty fact still keeps its semicolon, so the fields hold their positions in the brackets.
    std::string text =
        Format("%s/%s %s (%s; %s; %s; %s; %dx%d; %s)", f.product.c_str(), version.c_str(),
               "Unicode", f.serverStack ? "WinHTTP" : "WinINET", f.browser.c_str(),
               f.runtime.c_str(), system.c_str(), f.screenWidth, f.screenHeight, f.suffix.c_str());
    // The cut comes before the replacement below, which swaps single bytes and so leaves the
    // length as it is. There the bytes are compared as unsigned, otherwise those of UTF-8
    // sequences could count as negative and become spaces.
    if (text.size() > 1023)
        text = std::string(Utf16Prefix(text, 1023));
    // The suffix comes from the caller: a line break in it would end the
    // header and start another one on the wire.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

} // namespace lumetra::net
