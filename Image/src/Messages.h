// The module's message catalogue and the one way its object reports a failure.
#pragma once

#include "lumetra/Status.h"

namespace lumetra::image {

enum MessageId : int {
    MSG_FILE_NOT_FOUND = 16396,
    MSG_ACCESS_DENIED = 16397,
    MSG_FIND_FIRST_FILE_FAILED = 16398,
    MSG_OUT_OF_MEMORY = 16403,
    MSG_NO_IMAGE = 20000,
    MSG_NOT_INITIALIZED = 20001,
    MSG_INCOMPATIBLE_FILE_TYPE = 20002,
    MSG_NO_ORIGINAL_PATH = 20003,
    MSG_PICTURE_TOO_LARGE = 20004,
    MSG_PICTURE_DAMAGED = 20005,
};

// The text of a message id, or nullptr when the catalogue has none.
const char* LoadMessage(int id);

// Records the message as the thread's error information, with the image
// class as its source, and returns `hr`.
HRESULT ReportError(int messageId, HRESULT hr);

} // namespace lumetra::image
