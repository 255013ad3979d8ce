#include "ImagingSession.h"

#include "OrcThreads.h"

#include <exiv2/exiv2.hpp>
#include <mutex>
#include <vips/vips.h>
// Not in vips.h: the switch for liborc, below.
#include <vips/vector.h>

namespace lumetra::image {

namespace {

struct SessionState {
    std::mutex mutex;
    int live = 0;
    int sessions = 0;
    bool librariesStarted = false;
    bool librariesUsable = false;
};

SessionState& State() {
    static SessionState* state = new SessionState; // outlives every object
    return *state;
}

// libvips cannot be started again once shut down (nor its cache dropped
// without destroying it), so it is started once per process and a session
// end releases only what the ending thread holds.
bool StartLibraries() {
    if (VIPS_INIT("Lumetra.Image"))
        return false;
    // Every decode starts from the file: a cached loader would serve a
    // picture that has changed on disk since.
    vips_cache_set_max(0);
    vips_cache_set_max_files(0);
    // With thumbnails decoded on a thread a core, each resize compiling and
    // dropping its own liborc program, an older liborc crashes now and then;
    // libvips' plain loops are used with it.
    if (!OrcVersionIsThreadSafe(LoadedOrcVersion()))
        vips_vector_set_enabled(FALSE);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
#ifdef EXV_ENABLE_BMFF
    // HEIF and AVIF keep their EXIF block in ISO media boxes, which exiv2
    // reads only when asked to.
    Exiv2::enableBMFF(true);
#endif
    // XMP parsing initialises global state; do it once, before any thread
    // reads metadata.
    Exiv2::XmpParser::initialize();
    return true;
}

} // namespace

bool ImagingSession::Acquire() {
    SessionState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.live++ == 0) {
        ++s.sessions;
        if (!s.librariesStarted) {
            s.librariesStarted = true;
            s.librariesUsable = StartLibraries();
        }
    }
    return s.librariesUsable;
}

void ImagingSession::Release() {
    SessionState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.live > 0 && --s.live == 0 && s.librariesUsable) {
        // The operation cache is off, so nothing is cached between sessions;
        // what remains is this thread's scratch memory and the error text.
        vips_error_clear();
        vips_thread_shutdown();
    }
}

int ImagingSession::LiveObjects() {
    SessionState& s = State();
    std::lock_guard lock(s.mutex);
    return s.live;
}

int ImagingSession::SessionsStarted() {
    SessionState& s = State();
    std::lock_guard lock(s.mutex);
    return s.sessions;
}

} // namespace lumetra::image
