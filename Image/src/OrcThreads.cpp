#include "OrcThreads.h"

#include <charconv>
#include <dlfcn.h>

namespace lumetra::image {

namespace {

// Reads "N." or a last "N" from the front of `text`; false if no digits.
bool TakeNumber(std::string_view& text, int* number) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, *number);
    if (error != std::errc() || at == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(at - text.data()));
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    return true;
}

} // namespace

bool OrcVersionIsThreadSafe(std::string_view version) {
    int major = 0, minor = 0, micro = 0;
    if (!TakeNumber(version, &major) || !TakeNumber(version, &minor) ||
        !TakeNumber(version, &micro))
        return false;
    if (major != 0)
        return major > 0;
    if (minor != 4)
        return minor > 4;
    return micro >= 34;
}

std::string_view LoadedOrcVersion() {
    // libvips brought liborc in with it; it is looked up, never loaded here.
    void* orc = ::dlopen("liborc-0.4.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!orc)
        return {};
    using VersionText = const char* (*)();
    auto version = reinterpret_cast<VersionText>(::dlsym(orc, "orc_version_string"));
    std::string_view text = version ? version() : "";
    ::dlclose(orc);
    return text;
}

} // namespace lumetra::image
