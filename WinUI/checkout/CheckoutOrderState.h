// How far the checkout took the order on the service; one value per wizard.
#pragma once

namespace orbisend {

enum class CheckoutOrderState {
    NotStarted = 0,
    Started = 1,    // Start succeeded (payment page, or summary page for a free order)
    Confirmed = 2,  // uploaded and confirmed
    Failed = 3,     // the service refused the order, and it was cancelled
    Cancelled = 4,  // the user cancelled after the start, or aborted the upload
    Unfinished = 5, // the upload or its confirmation failed: the order waits to be resumed
    Unknown = 6,    // nobody knows whether the service took the order: it may be placed
};

} // namespace orbisend
