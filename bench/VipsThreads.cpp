#include "VipsThreads.h"

#include <vips/vips.h>

namespace lumetra::bench {

bool StartVips(const char* program) {
    return VIPS_INIT(program) == 0;
}

int VipsThreads() {
    return vips_concurrency_get();
}

void SetVipsThreads(int threads) {
    vips_concurrency_set(threads);
}

} // namespace lumetra::bench
