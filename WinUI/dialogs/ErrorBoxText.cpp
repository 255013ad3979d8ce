/*
 * Builds the text of an error box without touching any widget. FormatErrorBoxText prepares three
 * arguments, lets FormatPositional put them into the detail format and joins the detail with the
 * message.
 */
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

std::string FormatErrorBoxText(const ErrorBoxParts& parts) {
    std::string detail;
    if (!parts.brief) {
        std::string args[3] = {
            lumetra::Format("%08X", static_cast<unsigned>(parts.status)),
            parts.statusText.empty() ? parts.noInformation : parts.statusText,
            parts.errorDescription && !parts.errorDescription->empty() ? *parts.errorDescription
                                                                       : parts.noInformation,
        };
        detail = FormatPositional(parts.detailFormat, args, 3);
    }
    std::string message = parts.message.value_or(std::string());
    if (detail.empty())
        return message;
    if (message.empty())
        return detail;
    return detail + "\r\n" + message;
}

} // namespace orbisend
