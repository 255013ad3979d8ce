#include "orbisend/camera/CameraDetection.h"

#include "GPhotoHandles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orbisend::camera {

std::vector<std::string> ParseCameraPorts(std::string_view text) {
    std::vector<std::string> ports;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        std::string port(text.substr(start, end - start));
        if (std::find(ports.begin(), ports.end(), port) == ports.end())
            ports.push_back(std::move(port));
        at = end;
    }
    return ports;
}

std::string ModelForNamedPort(const std::string& port) {
    // libgphoto2's own driver names.
    if (port.rfind("disk:", 0) == 0)
        return "Directory Browse";
    if (port.rfind("ptpip:", 0) == 0)
        return "PTP/IP Camera";
    return "USB PTP Class Camera";
}

CameraStatus DetectCameras(std::vector<CameraInfo>* cameras) {
    const char* named = std::getenv(kCameraPortVariable);
    return DetectCameras(cameras, named ? named : "");
}

CameraStatus DetectCameras(std::vector<CameraInfo>* cameras, std::string_view namedPorts) {
    cameras->clear();
    ContextPtr context(gp_context_new());
    ListPtr list = NewList();
    const int found = gp_camera_autodetect(list.get(), context.get());
    for (int i = 0; found > 0 && i < gp_list_count(list.get()); ++i) {
        const char* model = nullptr;
        const char* port = nullptr;
        gp_list_get_name(list.get(), i, &model);
        gp_list_get_value(list.get(), i, &port);
        if (model && port)
            cameras->push_back({model, port});
    }
    for (const std::string& port : ParseCameraPorts(namedPorts)) {
        const bool known = std::any_of(cameras->begin(), cameras->end(),
                                       [&](const CameraInfo& c) { return c.port == port; });
        // A folder served as a camera is connected while it exists.
        std::error_code error;
        const bool absent =
            port.rfind("disk:", 0) == 0 && !std::filesystem::is_directory(port.substr(5), error);
        if (!known && !absent)
            cameras->push_back({ModelForNamedPort(port), port});
    }
    // A failed detection still lists the named ports.
    return found < 0 && cameras->empty() ? CameraStatusOf(found) : CameraStatus::Ok;
}

} // namespace orbisend::camera
