// How the checkout ends an order once its upload run is over: the one decision the wizard
// takes about it, kept apart so that every page asks the same question the same way.
#pragma once

namespace orbisend {

struct UploadRunFacts {
    unsigned images = 0;        // the images the run had to send
    unsigned acknowledged = 0;  // those the image server took
    bool stopRequested = false; // the user stopped the run (or the program's end did)
    bool failed = false;        // the run reported a failure
};

enum class UploadRunEnd {
    Confirm,       // the order is placed: every image arrived, even after a stop was asked
    CancelStopped, // the stop came while images were still missing
    CancelFailed,  // the upload failed
};

UploadRunEnd OrderEndForUploadRun(const UploadRunFacts& facts);

} // namespace orbisend
