// Owning handles for libgphoto2's objects: each is freed by its own
// function, once, whatever path a call takes.
#pragma once

#include <gphoto2/gphoto2.h>
#include <memory>

namespace orbisend::camera {

template <typename T, auto Free> struct GPhotoDeleter {
    void operator()(T* object) const {
        if (object)
            Free(object);
    }
};

using ContextPtr = std::unique_ptr<GPContext, GPhotoDeleter<GPContext, gp_context_unref>>;
using CameraPtr = std::unique_ptr<Camera, GPhotoDeleter<Camera, gp_camera_unref>>;
using ListPtr = std::unique_ptr<CameraList, GPhotoDeleter<CameraList, gp_list_unref>>;
using FilePtr = std::unique_ptr<CameraFile, GPhotoDeleter<CameraFile, gp_file_unref>>;
using AbilitiesListPtr =
    std::unique_ptr<CameraAbilitiesList,
                    GPhotoDeleter<CameraAbilitiesList, gp_abilities_list_free>>;
using PortInfoListPtr =
    std::unique_ptr<GPPortInfoList, GPhotoDeleter<GPPortInfoList, gp_port_info_list_free>>;

inline ListPtr NewList() {
    CameraList* list = nullptr;
    gp_list_new(&list);
    return ListPtr(list);
}

} // namespace orbisend::camera
