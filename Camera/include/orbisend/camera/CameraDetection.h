// The cameras and phones connected now: libgphoto2's autodetection, then the
// ports named in LUMETRA_CAMERA_PORT (space-separated, "disk:/media/card"
// serves a folder as a camera) that detection did not find.
#pragma once

#include "orbisend/camera/CameraInfo.h"
#include "orbisend/camera/CameraStatus.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbisend::camera {

inline constexpr const char* kCameraPortVariable = "LUMETRA_CAMERA_PORT";

// The ports of the variable's text, in order, each once.
std::vector<std::string> ParseCameraPorts(std::string_view text);

// The driver model that serves a port named by hand.
std::string ModelForNamedPort(const std::string& port);

// The detected devices, then the named ports. `namedPorts` defaults to the
// variable's value.
CameraStatus DetectCameras(std::vector<CameraInfo>* cameras);
CameraStatus DetectCameras(std::vector<CameraInfo>* cameras, std::string_view namedPorts);

} // namespace orbisend::camera
