// Shared helpers of the image tests: creating the object by ProgID, reading
// error information and pixels.
#pragma once

#include "Fixtures.h"
#include "lumetra/ComPtr.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

using namespace lumetra;
using namespace lumetra::image;

inline ComPtr<ILumetraImage> NewImage() {
    ComPtr<ILumetraImage> image;
    EXPECT_EQ(CreateInstance(kImageVersionIndependentProgId, &image), S_OK);
    return image;
}

inline ComPtr<ILumetraImage> LoadedImage(const std::string& path) {
    ComPtr<ILumetraImage> image = NewImage();
    EXPECT_EQ(image->put_PathName(path), S_OK) << path;
    return image;
}

// The description of the thread's error information, which is then cleared.
inline std::string TakeErrorText() {
    ErrorInfo info;
    if (GetErrorInfo(&info) != S_OK)
        return "<none>";
    ClearErrorInfo();
    EXPECT_EQ(info.source, "Lumetra.Img.Image.1");
    return info.description;
}

inline fixtures::Colour PixelOf(ILumetraBitmap* bitmap, int x, int y) {
    const std::uint8_t* bits = nullptr;
    LONG stride = 0;
    bitmap->get_Bits(&bits);
    bitmap->get_Stride(&stride);
    const std::uint8_t* p = bits + y * stride + x * 3;
    return fixtures::Colour{p[0], p[1], p[2]};
}

// Colours survive JPEG coding and resampling only approximately.
inline bool Near(fixtures::Colour a, fixtures::Colour b, int tolerance = 40) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

inline std::string Describe(fixtures::Colour c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + ")";
}

// 0x00BBGGRR of a colour.
inline COLORREF ColorRef(fixtures::Colour c) {
    return static_cast<COLORREF>(c.red | (c.green << 8) | (c.blue << 16));
}

} // namespace testsupport
