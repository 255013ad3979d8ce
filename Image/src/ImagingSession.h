// The process-wide start and stop of the imaging libraries: the first image
// object starts them, the last one to go releases what they hold.
#pragma once

namespace lumetra::image {

class ImagingSession {
public:
    // Counts a live object; starts the libraries when it is the first.
    // False when they could not be started.
    static bool Acquire();
    // Uncounts an object; the last one drops the libraries' caches.
    static void Release();

    static int LiveObjects();
    // How many times a session began (the count went from 0 to 1).
    static int SessionsStarted();
};

} // namespace lumetra::image
