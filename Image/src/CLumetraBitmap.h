// The bitmap object a thumbnail is handed out in.
#pragma once

#include "Bitmap24.h"
#include "lumetra/Object.h"
#include "lumetra/image/LumetraImage.h"

namespace lumetra::image {

class CLumetraBitmap final : public Object<CLumetraBitmap, ILumetraBitmap> {
public:
    explicit CLumetraBitmap(Bitmap24 bitmap) : bitmap_(std::move(bitmap)) {}

    HRESULT get_Width(LONG* width) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT get_Stride(LONG* stride) override;
    HRESULT get_Bits(const std::uint8_t** bits) override;

private:
    const Bitmap24 bitmap_;
};

} // namespace lumetra::image
