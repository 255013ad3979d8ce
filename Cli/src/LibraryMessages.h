// The imaging libraries' own warnings (libvips through GLib's log) would land
// on the terminal in their raw form between our lines. The client takes them
// over: they go to the diagnostic log, and with --verbose to standard error
// as lines of ours.
#pragma once

#include <ostream>

namespace lumetra::cli {

// Installs the handler for the rest of the process; `verbose` also shows
// each message on `err`.
void RouteLibraryMessages(bool verbose, std::ostream& err);

} // namespace lumetra::cli
