// The encoder's failures: catalogue texts set as error information with the
// encoder's registration as source; no error box, no log line.
#pragma once

#include "lumetra/Status.h"

namespace lumetra::net {

enum FormDataMessageId : int {
    MSG_FORM_INVALID_ARGUMENT = 16393,
    MSG_FORM_STREAMING_STARTED = 16394,
    MSG_FORM_INVALID_POINTER = 16395,
    MSG_FORM_FILE_NOT_FOUND = 16396,
    MSG_FORM_ACCESS_DENIED = 16397,
    MSG_FORM_FILE_LOOKUP_FAILED = 16398,
    MSG_FORM_INVALID_FILE_PART = 16399,
    MSG_FORM_FILE_NOT_OPENED = 16400,
    MSG_FORM_FILE_NOT_READ = 16401,
    MSG_FORM_NO_MORE_DATA = 16402,
    MSG_FORM_OUT_OF_MEMORY = 16403,
};

// Records the text of `messageId` for the caller and returns `hr`.
HRESULT FormDataError(int messageId, HRESULT hr);

} // namespace lumetra::net
