#include "dialogs/ErrorBoxText.h"

#include <lumetra/Text.h>

namespace orbisend {

std::string FormatPositional(const std::string& format, const std::string* args,
                             std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                auto index = static_cast<std::size_t>(next - '1');
                // A placeholder beyond the arguments vanishes: with three arguments, "%4" adds
                // nothing. A "%" before any other character, or at the very end, is copied as it
                // stands.
                if (index < count)
                    out += args[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {

std::string DetailLine(const ErrorBoxParts& parts) {
    bool described = parts.errorDescription && !parts.errorDescription->empty();
    if (parts.brief)
        return described ? *parts.errorDescription : std::string();
    std::string args[3] = {
        lumetra::Format("%08X", static_cast<unsigned>(parts.status)),
        parts.statusText.empty() ? parts.noInformation : parts.statusText,
        described ? *parts.errorDescription : parts.noInformation,
    };
    return FormatPositional(parts.detailFormat, args, 3);
}

} // namespace

ErrorBoxContent FormatErrorBoxText(const ErrorBoxParts& parts) {
    ErrorBoxContent content;
    content.text =
        parts.message && !parts.message->empty() ? *parts.message : parts.fallbackMessage;
    content.details = DetailLine(parts);
    return content;
}

} // namespace orbisend
