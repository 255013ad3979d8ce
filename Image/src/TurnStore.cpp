#include "TurnStore.h"

#include "Orientation.h"
#include "lumetra/WholeTransfer.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <vector>

namespace lumetra::image {

namespace {

// Tiles are square, one strip high.
constexpr int kTile = kStripLines;

struct Pixel {
    int x = 0;
    int y = 0;
};

// The stored pixel under the shown pixel (u, v).
Pixel StoredPixel(int orientation, int u, int v, int width, int height) {
    const Area area = StoredArea({static_cast<double>(u), static_cast<double>(v), u + 1.0, v + 1.0},
                                 orientation, width, height);
    return {static_cast<int>(area.left), static_cast<int>(area.top)};
}

bool ReadAll(int fd, std::uint8_t* into, std::size_t count, off_t at) {
    return TransferWhole(count, [&](std::size_t done, std::size_t left) {
        return ::pread(fd, into + done, left, at + static_cast<off_t>(done));
    });
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
    return TransferWhole(count, [&](std::size_t done, std::size_t left) {
        return ::pwrite(fd, bytes + done, left, at + static_cast<off_t>(done));
    });
}

// The tiles one region of the turned picture reads, kept between calls.
struct Sequence {
    std::vector<std::uint8_t> tiles;
};

} // namespace

std::unique_ptr<TurnStore> TurnStore::Create(VipsImage* in) {
    // A file without a name: it goes when it is closed, whatever happens.
    const int fd = ::open(g_get_tmp_dir(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<TurnStore> store(new TurnStore(fd, in));
    // The header and metadata of `in` (its colour profile among them)
    // without its pixels or its pipeline, which can then go.
    store->format_.reset(vips_image_new_memory());
    if (!store->format_ ||
        vips_image_pipelinev(store->format_.get(), VIPS_DEMAND_STYLE_ANY, in, nullptr)) {
        vips_error_clear();
        return nullptr;
    }
    return store;
}

TurnStore::TurnStore(int fd, VipsImage* in)
    : fd_(fd), width_(in->Xsize), height_(in->Ysize),
      pixelBytes_(static_cast<std::size_t>(VIPS_IMAGE_SIZEOF_PEL(in))),
      tilesAcross_((in->Xsize + kTile - 1) / kTile) {
}

RenderStatus TurnStore::Fill(VipsImage* in, const AbortCheck& abort) {
    const std::size_t tileBytes = pixelBytes_ * kTile * kTile;
    std::vector<std::uint8_t> band(tileBytes * static_cast<std::size_t>(tilesAcross_));
    return PullStrips(in, abort, [&](VipsRegion* region, const VipsRect& strip) {
        for (int line = 0; line < strip.height; ++line) {
            for (int column = 0; column < tilesAcross_; ++column) {
                const int left = column * kTile;
                const int count = std::min(kTile, width_ - left);
                std::memcpy(band.data() + tileBytes * static_cast<std::size_t>(column) +
                                pixelBytes_ * kTile * static_cast<std::size_t>(line),
                            VIPS_REGION_ADDR(region, left, strip.top + line),
                            pixelBytes_ * static_cast<std::size_t>(count));
            }
        }
        const off_t at = static_cast<off_t>(band.size()) * (strip.top / kTile);
        if (WriteAll(fd_.get(), band.data(), band.size(), at))
            return true;
        vips_error("Lumetra.Image", "the temporary file could not be written");
        return false;
    });
}

bool TurnStore::Turned(std::unique_ptr<TurnStore> store, int orientation, VipsImagePtr* out) {
    VipsImagePtr image(vips_image_new());
    if (vips_image_pipelinev(image.get(), VIPS_DEMAND_STYLE_THINSTRIP, store->format_.get(),
                             nullptr))
        return false;
    store->orientation_ = orientation;
    if (SwapsAxes(orientation)) {
        image->Xsize = store->height_;
        image->Ysize = store->width_;
    }
    TurnStore* owned = store.get();
    if (vips_image_generate(image.get(), Start, Generate, Stop, owned, nullptr))
        return false;
    g_object_set_data_full(G_OBJECT(image.get()), "lumetra-turn-store", store.release(),
                           [](gpointer p) { delete static_cast<TurnStore*>(p); });
    *out = std::move(image);
    return true;
}

void* TurnStore::Start(VipsImage*, void*, void*) {
    return new (std::nothrow) Sequence;
}

int TurnStore::Stop(void* sequence, void*, void*) {
    delete static_cast<Sequence*>(sequence);
    return 0;
}

bool TurnStore::ReadTiles(int firstColumn, int lastColumn, int firstRow, int lastRow,
                          std::uint8_t* into) const {
    const std::size_t tileBytes = pixelBytes_ * kTile * kTile;
    const std::size_t span = tileBytes * static_cast<std::size_t>(lastColumn - firstColumn + 1);
    for (int row = firstRow; row <= lastRow; ++row, into += span) {
        const off_t at =
            static_cast<off_t>(tileBytes) * (static_cast<off_t>(row) * tilesAcross_ + firstColumn);
        if (!ReadAll(fd_.get(), into, span, at))
            return false;
    }
    return true;
}

// Each pixel of the region is copied from the stored pixel under it: the
// tiles under the region are read first, then walked in steps that the
// orientation gives.
int TurnStore::Generate(VipsRegion* out, void* sequence, void* a, void*, gboolean*) {
    const auto* store = static_cast<const TurnStore*>(a);
    auto* tiles = static_cast<Sequence*>(sequence);
    const VipsRect& r = out->valid;
    const int o = store->orientation_;
    const Area stored =
        StoredArea({static_cast<double>(r.left), static_cast<double>(r.top),
                    static_cast<double>(r.left + r.width), static_cast<double>(r.top + r.height)},
                   o, store->width_, store->height_);
    const int firstColumn = static_cast<int>(stored.left) / kTile;
    const int lastColumn = (static_cast<int>(stored.right) - 1) / kTile;
    const int firstRow = static_cast<int>(stored.top) / kTile;
    const int lastRow = (static_cast<int>(stored.bottom) - 1) / kTile;
    const std::size_t across = static_cast<std::size_t>(lastColumn - firstColumn + 1);
    const std::size_t ps = store->pixelBytes_;
    const std::size_t tileBytes = ps * kTile * kTile;
    try {
        tiles->tiles.resize(tileBytes * across * static_cast<std::size_t>(lastRow - firstRow + 1));
    } catch (const std::bad_alloc&) {
        vips_error("Lumetra.Image", "out of memory");
        return -1;
    }
    if (!store->ReadTiles(firstColumn, lastColumn, firstRow, lastRow, tiles->tiles.data())) {
        vips_error("Lumetra.Image", "the temporary file could not be read");
        return -1;
    }

    const Pixel origin = StoredPixel(o, r.left, r.top, store->width_, store->height_);
    const Pixel right = StoredPixel(o, r.left + 1, r.top, store->width_, store->height_);
    const Pixel down = StoredPixel(o, r.left, r.top + 1, store->width_, store->height_);
    const Pixel du{right.x - origin.x, right.y - origin.y};
    const Pixel dv{down.x - origin.x, down.y - origin.y};
    for (int v = 0; v < r.height; ++v) {
        auto* q = VIPS_REGION_ADDR(out, r.left, r.top + v);
        int x = origin.x + v * dv.x;
        int y = origin.y + v * dv.y;
        for (int u = 0; u < r.width; ++u, x += du.x, y += du.y, q += ps) {
            const std::size_t tile = static_cast<std::size_t>(y / kTile - firstRow) * across +
                                     static_cast<std::size_t>(x / kTile - firstColumn);
            const std::size_t within =
                static_cast<std::size_t>((y % kTile) * kTile + x % kTile) * ps;
            std::memcpy(q, tiles->tiles.data() + tile * tileBytes + within, ps);
        }
    }
    return 0;
}

} // namespace lumetra::image
