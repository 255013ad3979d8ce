#include "LibraryMessages.h"

#include "lumetra/Report.h"

#include <glib.h>
#include <string>

namespace lumetra::cli {

namespace {

std::ostream* g_verboseStream = nullptr;

// Control characters become '?': a file's text inside a warning must not
// steer the terminal.
std::string Printable(const char* text) {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return line;
}

void OnLibraryMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    std::string line = "libvips: " + Printable(message);
    AppendLogLine(line);
    if (g_verboseStream)
        *g_verboseStream << "lumetra: " << line << "\n" << std::flush;
}

} // namespace

void RouteLibraryMessages(bool verbose, std::ostream& err) {
    g_verboseStream = verbose ? &err : nullptr;
    // Errors and criticals stay with GLib (an error ends the process there);
    // info and debug stay silent as GLib keeps them by default.
    auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    g_log_set_handler("VIPS", levels, OnLibraryMessage, nullptr);
}

} // namespace lumetra::cli
