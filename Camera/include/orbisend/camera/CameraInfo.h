// One camera or phone as libgphoto2 names it: the driver's model name and
// the port it sits on ("usb:001,004", "disk:/media/card").
#pragma once

#include <string>

namespace orbisend::camera {

struct CameraInfo {
    std::string model;
    std::string port;

    bool operator==(const CameraInfo&) const = default;
};

} // namespace orbisend::camera
