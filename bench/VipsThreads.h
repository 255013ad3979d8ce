// libvips for a benchmark that also includes Qt headers, which libvips'
// glib headers cannot sit beside (Qt's `signals` keyword).
#pragma once

namespace lumetra::bench {

// False when libvips cannot be started.
bool StartVips(const char* program);
int VipsThreads();
void SetVipsThreads(int threads);

} // namespace lumetra::bench
