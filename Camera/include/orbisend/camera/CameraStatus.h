// What a camera call came to, in this program's terms: libgphoto2's many
// result codes are mapped once, here, to the few cases a user can act on.
#pragma once

namespace orbisend::camera {

enum class CameraStatus {
    Ok,
    Cancelled,   // the caller's abort flag stopped it
    Busy,        // another program holds the device (often the desktop's file manager)
    Gone,        // the device is no longer connected
    NotFound,    // the photo or folder is not on the device (any more)
    Incomplete,  // fewer bytes arrived than the device listed
    NoPreview,   // the device keeps no preview of this photo
    WriteFailed, // the local file could not be written (a full disk)
    Failed,      // anything else the device answered
};

// The status of a libgphoto2 result code.
CameraStatus CameraStatusOf(int result);

// A plain English sentence for the headless client ("another program is
// using the device ..."); the desktop program has its own translated texts.
const char* CameraStatusText(CameraStatus status);

} // namespace orbisend::camera
