#include "orbisend/camera/CameraStatus.h"

#include <gphoto2/gphoto2.h>

namespace orbisend::camera {

CameraStatus CameraStatusOf(int result) {
    if (result >= GP_OK)
        return CameraStatus::Ok;
    switch (result) {
    case GP_ERROR_CANCEL:
        return CameraStatus::Cancelled;
    // The kernel gave the interface to another program, or a lock file
    // names one: gvfs and KDE's device workers claim cameras on sight.
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK:
        return CameraStatus::Busy;
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_IO_INIT:
    case GP_ERROR_IO:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_UPDATE:
    case GP_ERROR_IO_USB_CLEAR_HALT:
    case GP_ERROR_TIMEOUT:
        return CameraStatus::Gone;
    case GP_ERROR_FILE_NOT_FOUND:
    case GP_ERROR_DIRECTORY_NOT_FOUND:
        return CameraStatus::NotFound;
    case GP_ERROR_NOT_SUPPORTED:
        return CameraStatus::NoPreview;
    default:
        return CameraStatus::Failed;
    }
}

const char* CameraStatusText(CameraStatus status) {
    switch (status) {
    case CameraStatus::Ok:
        return "done";
    case CameraStatus::Cancelled:
        return "cancelled";
    case CameraStatus::Busy:
        return "another program is using the device, most likely the desktop's file manager, "
               "which opens cameras and phones as folders; close the file manager's window of "
               "the device and try again, or take the photos from the device's folder instead";
    case CameraStatus::Gone:
        return "the device is no longer connected; connect it again and switch it on";
    case CameraStatus::NotFound:
        return "the photo is no longer on the device";
    case CameraStatus::Incomplete:
        return "the photo arrived incomplete from the device";
    case CameraStatus::NoPreview:
        return "the device keeps no preview of the photo";
    case CameraStatus::WriteFailed:
        return "the photo could not be written to the disk (is it full?)";
    case CameraStatus::Failed:
        break;
    }
    return "the device did not answer as expected; switch it off and on again and try again";
}

} // namespace orbisend::camera
