/*
 * Maps message ids to fixed English texts and stores such a text as error information while the
 * caller's status code passes through, so a failing method can record and return in one statement.
 */
#include "Messages.h"

#include "lumetra/ErrorInfo.h"
#include "lumetra/image/LumetraImage.h"

namespace lumetra::image {

// The texts are string literals, so a returned pointer stays valid for good and must not be freed.
const char* LoadMessage(int id) {
    switch (id) {
    case MSG_FILE_NOT_FOUND:
        return "A file was not found.";
    case MSG_ACCESS_DENIED:
        return "Access was denied.";
    case MSG_FIND_FIRST_FILE_FAILED:
        return "FindFirstFile() failed.";
    case MSG_OUT_OF_MEMORY:
        return "Out of available memory.";
    case MSG_NO_IMAGE:
        return "No image has been set yet.";
    case MSG_NOT_INITIALIZED:
        return "Gdiplus was not initialized.";
    case MSG_INCOMPATIBLE_FILE_TYPE:
        return "Incompatible file type.";
    case MSG_NO_ORIGINAL_PATH:
        return "The original pathname has not been set.";
    case MSG_PICTURE_TOO_LARGE:
        return "The picture is too large to be opened.";
    case MSG_PICTURE_DAMAGED:
        return "The picture file is damaged or incomplete.";
    default:
        return nullptr;
    }
}

HRESULT ReportError(int messageId, HRESULT hr) {
    // An unknown id gives nullptr, recorded as empty text.
    const char* text = LoadMessage(messageId);
    SetErrorInfo(ErrorInfo{kImageProgId, text ? text : "", std::nullopt});
    return hr;
}

} // namespace lumetra::image
