// What the checkout says about the end of an order's run, by the end rule's message: the
// upload page's status and result, the result page's heading. String ids; a result of 0
// says nothing more. Results that name the order take its number for %1.
#pragma once

#include "orbisend/ordering/OrderEnd.h"

#include <lumetra/Status.h>

namespace orbisend {

struct OrderEndTexts {
    int status = 0;
    int result = 0;
    int heading = 0;
};

// `stopAsked`: the user answered Yes to "Stop the upload?" (or the program's end stopped
// it); `uploadStatus` is how the upload itself ended.
OrderEndTexts TextsForOrderEnd(EndMessage message, bool stopAsked, lumetra::HRESULT uploadStatus);

} // namespace orbisend
