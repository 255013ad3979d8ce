// Owning handles for libvips objects: every image and every array argument
// is released by its handle, never by hand.
#pragma once

#include <memory>
#include <vips/vips.h>

namespace lumetra::image {

struct VipsImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsImageUnref>;

struct VipsRegionUnref {
    void operator()(VipsRegion* region) const { g_object_unref(region); }
};
using VipsRegionPtr = std::unique_ptr<VipsRegion, VipsRegionUnref>;

struct VipsAreaUnref {
    void operator()(VipsArrayDouble* array) const { vips_area_unref(VIPS_AREA(array)); }
};
using VipsArrayDoublePtr = std::unique_ptr<VipsArrayDouble, VipsAreaUnref>;

// A second reference to an image already owned elsewhere.
inline VipsImagePtr ShareImage(VipsImage* image) {
    g_object_ref(image);
    return VipsImagePtr(image);
}

} // namespace lumetra::image
