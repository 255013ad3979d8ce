// cameras: the cameras and phones connected now, numbered as camera photo
// arguments name them, with the photos each holds.
#include "CameraPhotos.h"
#include "Command.h"
#include "Json.h"
#include "orbisend/camera/CameraDetection.h"
#include "orbisend/camera/CameraDevice.h"

#include <ostream>

namespace lumetra::cli {

using namespace orbisend::camera;

std::vector<OptionRule> CamerasOptions() {
    return {};
}

int RunCameras(const Arguments&, Output& output) {
    std::vector<CameraInfo> cameras;
    if (CameraStatus status = DetectCameras(&cameras); status != CameraStatus::Ok) {
        output.err << "lumetra: cannot look for cameras: " << CameraStatusText(status) << "\n";
        return 1;
    }
    Json list = Json::array();
    int number = 0;
    bool allRead = true;
    for (const CameraInfo& camera : cameras) {
        ++number;
        std::unique_ptr<CameraDevice> device;
        std::vector<CameraPhoto> photos;
        CameraStatus status = CameraDevice::Open(camera, &device);
        if (status == CameraStatus::Ok)
            status = device->ListPhotos(&photos);
        // A device that cannot be read is still listed: its number stays.
        if (status != CameraStatus::Ok) {
            allRead = false;
            output.err << "lumetra: camera " << number << " (" << camera.model
                       << "): " << CameraStatusText(status) << "\n";
        }
        const bool read = status == CameraStatus::Ok;
        if (output.json) {
            list.push(Json::object()
                          .set("number", number)
                          .set("model", camera.model)
                          .set("port", camera.port)
                          .set("photos", read ? Json(photos.size()) : Json()));
        } else {
            output.out << number << "  " << camera.model << "  " << camera.port << "  "
                       << (read ? std::to_string(photos.size()) + " photos" : "not readable")
                       << "\n";
        }
    }
    if (output.json)
        output.out << list.dump() << "\n";
    else if (cameras.empty())
        output.out << "No camera or phone is connected.\n";
    return allRead ? 0 : 1;
}

} // namespace lumetra::cli
