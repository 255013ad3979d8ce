// How far the checkout took the order on the service; one value per wizard.
#pragma once

namespace orbisend {

enum class CheckoutOrderState {
    NotStarted = 0,
    Started = 1,   // Start succeeded (payment page, or summary page for a free order)
    Confirmed = 2, // uploaded and confirmed
    Failed = 3,    // the upload or its confirmation failed
    Cancelled = 4, // the user cancelled after the start, or aborted the upload
};

} // namespace orbisend
