#include "Orientation.h"

#include "TurnStore.h"

#include <algorithm>

namespace lumetra::image {

namespace {

// One geometric step of a libvips pipeline.
using Step = int (*)(VipsImage* in, VipsImage** out);

int Rotate90(VipsImage* in, VipsImage** out) {
    return vips_rot(in, out, VIPS_ANGLE_D90, nullptr);
}
int Rotate180(VipsImage* in, VipsImage** out) {
    return vips_rot(in, out, VIPS_ANGLE_D180, nullptr);
}
int Rotate270(VipsImage* in, VipsImage** out) {
    return vips_rot(in, out, VIPS_ANGLE_D270, nullptr);
}
int FlipLeftRight(VipsImage* in, VipsImage** out) {
    return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr);
}
int FlipTopBottom(VipsImage* in, VipsImage** out) {
    return vips_flip(in, out, VIPS_DIRECTION_VERTICAL, nullptr);
}

// The steps run in this order. A null first step means there is nothing to turn, a null second one
// that a single step is enough.
struct Turn {
    Step first = nullptr;
    Step second = nullptr;
};

// Rotations are clockwise, as libvips counts them.
Turn TurnFor(int orientation) {
    switch (orientation) {
    case 2:
        return {FlipLeftRight, nullptr};
    case 3:
        return {Rotate180, nullptr};
    case 4:
        return {FlipTopBottom, nullptr};
    case 5: // transposed
        // With stored height h, the quarter turn takes a stored point (x, y) to (h - y, x), and
        // the mirror then makes that (y, x).
        return {Rotate90, FlipLeftRight};
    case 6:
        return {Rotate90, nullptr};
    case 7: // transposed through the other diagonal
        return {Rotate90, FlipTopBottom};
    case 8:
        return {Rotate270, nullptr};
    default:
        return {};
    }
}

// A null step succeeds and changes nothing, so turns of one step need no special case. After a
// failure the image is still the one passed in.
bool Apply(Step step, VipsImagePtr* image) {
    if (!step)
        return true;
    VipsImage* t = nullptr;
    if (step(image->get(), &t))
        return false;
    image->reset(t);
    return true;
}

// The linear part of how an orientation moves a stored point (x, y) to its
// upright place, in image coordinates (y downwards): {xx, xy, yx, yy}.
struct Matrix {
    int xx, xy, yx, yy;
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

Matrix MatrixOf(int orientation) {
    switch (orientation) {
    case 2:
        return {-1, 0, 0, 1};
    case 3:
        return {-1, 0, 0, -1};
    case 4:
        return {1, 0, 0, -1};
    case 5:
        return {0, 1, 1, 0};
    case 6:
        return {0, -1, 1, 0};
    case 7:
        return {0, -1, -1, 0};
    case 8:
        return {0, 1, -1, 0};
    default:
        return {1, 0, 0, 1};
    }
}

Matrix Times(const Matrix& a, const Matrix& b) {
    return {a.xx * b.xx + a.xy * b.yx, a.xx * b.xy + a.xy * b.yy, a.yx * b.xx + a.yy * b.yx,
            a.yx * b.xy + a.yy * b.yy};
}

} // namespace

int TurnedOrientation(int orientation, int quarterTurns) {
    Matrix turned = MatrixOf(NormalOrientation(orientation));
    const int clockwise = ((quarterTurns % 4) + 4) % 4;
    for (int i = 0; i < clockwise; ++i)
        turned = Times(MatrixOf(6), turned);
    for (int candidate = 1; candidate <= 8; ++candidate)
        if (MatrixOf(candidate) == turned)
            return candidate;
    return 1;
}

int NormalOrientation(int orientation) {
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool SwapsAxes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

Area StoredArea(const Area& upright, int orientation, double storedWidth, double storedHeight) {
    const double w = storedWidth;
    const double h = storedHeight;
    // Where an upright point (u, v) is stored.
    auto stored = [&](double u, double v) -> std::pair<double, double> {
        switch (orientation) {
        case 2:
            return {w - u, v};
        case 3:
            return {w - u, h - v};
        case 4:
            return {u, h - v};
        case 5:
            return {v, u};
        case 6:
            return {v, h - u};
        case 7:
            return {w - v, h - u};
        case 8:
            return {w - v, u};
        default:
            return {u, v};
        }
    };
    // For orientation 6 and 4000 x 3000 stored pixels, the upright area (0, 0)-(1000, 500) gives
    // the corners (0, 3000) and (500, 2000). Turning swaps which corner is top left, so the
    // minimum and maximum restore the order: (0, 2000)-(500, 3000).
    auto [x0, y0] = stored(upright.left, upright.top);
    auto [x1, y1] = stored(upright.right, upright.bottom);
    return Area{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

RenderStatus TurnUpright(VipsImage* in, int orientation, const AbortCheck& abort,
                         VipsImagePtr* out) {
    const Turn turn = TurnFor(orientation);
    if (!turn.first) {
        *out = ShareImage(in);
        return RenderStatus::Ok;
    }
    if (VIPS_IMAGE_SIZEOF_IMAGE(in) > kTurnInMemoryBytes) {
        if (auto store = TurnStore::Create(in)) {
            if (RenderStatus filled = store->Fill(in, abort); filled != RenderStatus::Ok)
                return filled;
            return TurnStore::Turned(std::move(store), orientation, out) ? RenderStatus::Ok
                                                                         : ClassifyVipsFailure();
        }
    }
    VipsImagePtr image;
    RenderStatus status = RenderToMemory(in, abort, &image);
    if (status != RenderStatus::Ok)
        return status;
    if (!Apply(turn.first, &image) || !Apply(turn.second, &image))
        return ClassifyVipsFailure();
    *out = std::move(image);
    return RenderStatus::Ok;
}

} // namespace lumetra::image
