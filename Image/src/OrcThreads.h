// Whether libvips may use liborc, its run-time SIMD compiler, while many
// threads decode at once. liborc before 0.4.34 frees compiled programs in a
// way that is not safe across threads: with a thumbnail decoder a core it
// crashed now and then in orc_code_free (Debian 12 ships 0.4.33). Newer
// versions keep it, and with it about a third of the time of a resize.
#pragma once

#include <string_view>

namespace lumetra::image {

// True for a liborc version ("0.4.34", "0.4.38.1") that is safe across
// threads; false for older ones and for text that is not a version.
bool OrcVersionIsThreadSafe(std::string_view version);

// The version of the liborc libvips loaded, empty when none is loaded.
std::string_view LoadedOrcVersion();

} // namespace lumetra::image
