// One order item: one image printed on one product in some quantity. The
// record is made, changed and freed on the GUI thread; only the thumbnail
// fields are shared with the loader threads, and only under `lock`.
#pragma once

#include "ItemFileFacts.h"
#include "orbisend/ordering/PrintGeometry.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <lumetra/ComPtr.h>
#include <lumetra/image/LumetraImage.h>
#include <lumetra/net/LumetraNet.h>
#include <mutex>
#include <optional>
#include <string>

class QObject;

namespace orbisend {

class CThumbnailLoader;

// Set by another thread to make the load in progress end early.
using AbortFlag = std::atomic<lumetra::LONG>;

struct ItemInfo {
    QObject* owner = nullptr; // the work area: where loader notices are posted
    lumetra::ComPtr<lumetra::image::ILumetraImage> image;
    lumetra::ComPtr<lumetra::net::ILumetraProduct> product;
    // 0, 0, image width, image height: upright, then turned by `rotation`.
    // Changed under `lock`, since the loader reads it.
    IntRect imageRect;
    // How far the user turned the picture clockwise: 0, 90, 180 or 270. The
    // image object and the thumbnail stay as the file shows them; the cell
    // draws the thumbnail turned and the print file is made turned.
    std::int32_t rotation = 0;
    // The picture's size as its file shows it, before the user's turn: what
    // thumbnails are made of.
    IntSize UnturnedSize() const {
        const auto width = static_cast<std::int32_t>(imageRect.Width());
        const auto height = static_cast<std::int32_t>(imageRect.Height());
        return rotation % 180 != 0 ? IntSize{height, width} : IntSize{width, height};
    }
    bool isOriginal = true; // false: uses a working copy, deleted with the item
    ItemFileFacts file;     // what the list shows of the file

    // Thumbnail state, guarded by `lock`.
    QImage thumbnail;       // current thumbnail or placeholder; null when none
    QSize thumbSize;        // size it was asked for, in pixels of the screen
    qreal thumbRatio = 1.0; // screen pixels per cell pixel when it was asked for
    QSize loadedSize;       // real size of the loaded thumbnail
    lumetra::COLORREF background = 0xFFFFFF;
    bool highQuality = true;
    std::uint32_t thumbBytes = 0; // bytes per row x rows
    bool queued = false;
    bool placeholder = false;
    AbortFlag* abortFlag = nullptr; // of the load in progress
    mutable std::mutex lock;
    CThumbnailLoader* pool = nullptr;

    // Order options.
    std::uint32_t quantity = 1;
    bool colorCorrection = true;
    bool whiteBorders = false;
    bool useVariableWidth = false;
    std::int32_t productId = 0;
    std::string productGroupName;
    std::string productName;

    // Print geometry (optimalDpi, clipRect, cropAmounts, placement,
    // visibleRect, cropMargins, canvas, printSize and the two "matter"
    // flags), recomputed whenever the product or an option changes.
    PrintGeometry geometry;
    std::int32_t quality = 0; // 0..100

    // What the work area keeps per item for drawing and the crop bars, in
    // cell pixels.
    QRect paperRect;
    QSize placedSize; // the whole picture's size on the paper
    QRect horizontalBar;
    QRect verticalBar;
    IntEdges barLimits; // how far the crop window may move left, up, right, down
    QPoint cropOffset;  // offset of the crop window
    QPoint cropShift;   // drawing offset that follows from `cropOffset`
    // The printed part a restored item had, in image pixels: printed as it
    // is until the cell is laid out and turns it into a crop offset. Dropped when
    // the print changes (another product, white borders).
    std::optional<IntRect> savedClip;
    // A restored item's choice of variable width, kept until its product is
    // known (a restore runs before the session has started).
    std::optional<bool> savedVariableWidth;
};

} // namespace orbisend
