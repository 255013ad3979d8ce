// The read-only orders page at /lab/: every order with its items, prices and uploaded files
// (with small previews), so that a person sees what arrived.
#pragma once

#include "LabContext.h"
#include "lumetra/lab/Response.h"

#include <string>

namespace lumetra::lab::demo {

class LabCore;

class LabPage {
public:
    static constexpr std::size_t kMaxOrdersShown = 200;

    static Response Render(const LabCore& core);
    // An uploaded file by its ImgId, for the previews: images as what they are, anything
    // else as a download. Streamed from disk, whatever its size.
    static Response File(const LabContext& lab, const std::string& imgId);
};

} // namespace lumetra::lab::demo
