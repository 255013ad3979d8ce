#include "view/CThumbnailCells.h"

#include "loader/CThumbnailLoader.h"
#include "view/ColourMix.h"
#include "workspace/ItemGeometry.h"
#include "workspace/ItemInfo.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <cmath>
#include <mutex>

namespace orbisend {

namespace {

// Opacity of the image parts the print cuts away, drawn beside the paper.
constexpr double kCropOutOpacity = 45.0 / 255.0;
constexpr int kPlaceholderMix = 80;

QRect ToQRect(const IntRect& r) {
    return QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height()));
}

// Uses left plus width, as QRect::right() names the last pixel while IntRect's right lies one past
// it: a QRect at 10 with width 50 has right() 59 but gives 60 here.
IntRect ToIntRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

IntSize ImageSize(const ItemInfo& item) {
    return {static_cast<std::int32_t>(item.imageRect.Width()),
            static_cast<std::int32_t>(item.imageRect.Height())};
}

// A product whose canvas has no width or no height counts as no paper, so PaperShape falls back to
// the image's shape.
bool HasPaper(const ItemInfo& item) {
    return item.product && item.geometry.canvas.Width() > 0 && item.geometry.canvas.Height() > 0;
}

// Without a product the item prints nothing yet: the picture is shown whole,
// on a paper of its own shape.
IntSize PaperShape(const ItemInfo& item) {
    if (!HasPaper(item))
        return ImageSize(item);
    return {static_cast<std::int32_t>(item.geometry.canvas.Width()),
            static_cast<std::int32_t>(item.geometry.canvas.Height())};
}

// When false, the picture is placed to cover the paper, and what hangs over its edges is cut off
// by the print.
bool FitsWhole(const ItemInfo& item) {
    return item.whiteBorders || !HasPaper(item);
}

// The whole image on the item's paper as the last Prepare laid it out.
QRect PlacedRect(const ItemInfo& item) {
    // Takes the stored paper as its box instead of the layout's image box, so it needs no layout.
    // The result leaves the pan out; a caller that draws the picture adds panShift. It is empty
    // when nothing can be placed.
    CellPlacement onPaper;
    if (!CellGeometry::Place(ToIntRect(item.paperRect), PaperShape(item), ImageSize(item),
                             FitsWhole(item), &onPaper))
        return {};
    return ToQRect(onPaper.placed);
}

// The centred clip of the geometry moved by the item's crop offset.
void MoveClip(ItemInfo* item, IntSize placed) {
    ItemGeometry::Update(item);
    if (!HasPaper(*item) || (item->cropOffset.isNull()))
        return;
    const IntSize image = ImageSize(*item);
    PrintGeometry& g = item->geometry;
    g.clipRect = CellGeometry::ShiftClip(g.clipRect, {item->cropOffset.x(), item->cropOffset.y()},
                                         placed, image);
    g.cropAmounts = {g.clipRect.left, g.clipRect.top, image.cx - g.clipRect.right,
                     image.cy - g.clipRect.bottom};
}

// Pixels of the device painted on per cell pixel. A widget drawn into an
// image of its own (a grab, a print) paints through its engine on that
// image, whose ratio counts rather than the screen's.
qreal PixelRatio(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device =
        engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    return device ? device->devicePixelRatio() : 1.0;
}

// The thumbnail of the picture as its file shows it, turned by the user's
// turn onto its place.
void DrawTurned(QPainter* painter, const QRect& placed, const QImage& thumbnail,
                const QRect& source, int rotation) {
    if (rotation == 0) {
        painter->drawImage(placed, thumbnail, source);
        return;
    }
    painter->save();
    painter->translate(QRectF(placed).center());
    painter->rotate(rotation);
    const bool across = rotation % 180 != 0;
    const QSizeF size = across ? QSizeF(placed.height(), placed.width()) : QSizeF(placed.size());
    painter->drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), thumbnail,
                       source);
    painter->restore();
}

// Draws with the painter's current pen and brush; PaintBars turns the pen off first, so the
// triangle is filled without an outline.
void Triangle(QPainter* painter, QPoint tip, QPoint a, QPoint b) {
    painter->drawPolygon(QPolygon({tip, a, b}));
}

} // namespace

QFont CThumbnailCells::CaptionFont(int zoom) {
    if (zoom == 0)
        return QFont(QStringLiteral("Tahoma"), 8);
    return QGuiApplication::font();
}

// Has to run before captions are painted: the line height starts at 0, and PaintCaptions takes
// both the height of a line and the step to the next from it.
void CThumbnailCells::SetCaptionFont(const QFont& font) {
    captionFont_ = font;
    captionLineHeight_ = QFontMetrics(font).height();
}

// Cell sizes come from the layout alone; Prepare uses the zoom just to choose the thumbnail
// quality.
void CThumbnailCells::SetLayout(const ThumbnailLayout& layout, int zoom) {
    layout_ = layout;
    zoom_ = zoom;
}

// An odd remainder goes to the right: an entry 120 wide with a cell of 101 leaves 19, so the cell
// starts 9 in and 10 stay free behind it.
QRect CThumbnailCells::CellRect(const QRect& entryRect) const {
    const int x = entryRect.left() + (entryRect.width() - layout_.cell.cx) / 2;
    return QRect(x, entryRect.top(), layout_.cell.cx, layout_.cell.cy);
}

void CThumbnailCells::Prepare(ItemInfo* item, qreal ratio) const {
    ItemGeometry::Update(item);
    CellPlacement placement;
    if (!CellGeometry::Place(layout_.imageBox, PaperShape(*item), ImageSize(*item),
                             FitsWhole(*item), &placement)) {
        item->paperRect = item->horizontalBar = item->verticalBar = QRect();
        return;
    }
    const IntSize placed{static_cast<std::int32_t>(placement.placed.Width()),
                         static_cast<std::int32_t>(placement.placed.Height())};
    // The thumbnail is made for the screen's pixels, not the cell's, and of
    // the picture as its file shows it: the cell turns it.
    QSize pixels(static_cast<int>(std::lround(placed.cx * ratio)),
                 static_cast<int>(std::lround(placed.cy * ratio)));
    if (item->rotation % 180 != 0)
        pixels.transpose();
    bool request = false;
    {
        std::lock_guard hold(item->lock);
        request = (item->thumbnail.isNull() && !item->queued) || item->thumbSize != pixels ||
                  item->thumbRatio != ratio;
    }
    CropOffset cropOffset{item->cropOffset.x(), item->cropOffset.y()};
    const QSize before = item->placedSize;
    if (before != QSize(placed.cx, placed.cy))
        cropOffset = CellGeometry::RescaleCropOffset(cropOffset, item->barLimits,
                                                     {before.width(), before.height()},
                                                     placement.limits, placed);
    item->placedSize = QSize(placed.cx, placed.cy);
    item->paperRect = ToQRect(placement.paper);
    item->horizontalBar = ToQRect(placement.horizontalBar);
    item->verticalBar = ToQRect(placement.verticalBar);
    item->barLimits = placement.limits;
    if (display_.indicators) {
        if (item->savedClip && HasPaper(*item)) {
            // A restored crop, laid out for the first time.
            const IntRect& centred = item->geometry.clipRect;
            cropOffset = CellGeometry::CropOffsetForShift(
                {item->savedClip->left - centred.left, item->savedClip->top - centred.top}, placed,
                ImageSize(*item));
            item->savedClip.reset();
        }
        cropOffset = CellGeometry::ClampCropOffset(cropOffset, placement.limits);
        item->cropOffset = QPoint(cropOffset.x, cropOffset.y);
        item->cropShift = -item->cropOffset;
        MoveClip(item, placed);
    } else {
        item->cropOffset = item->cropShift = QPoint();
        item->savedClip.reset();
    }

    if (!request)
        return;
    if (loader_) {
        loader_->Request(item, pixels, item->background, zoom_ >= kHighQualityZoom, ratio);
        return;
    }
    std::lock_guard hold(item->lock);
    item->thumbSize = pixels;
    item->thumbRatio = ratio;
}

bool CThumbnailCells::MoveCrop(ItemInfo* item, int x, int y) const {
    const CropOffset cropOffset = CellGeometry::ClampCropOffset({x, y}, item->barLimits);
    if (QPoint(cropOffset.x, cropOffset.y) == item->cropOffset)
        return false;
    item->cropOffset = QPoint(cropOffset.x, cropOffset.y);
    item->cropShift = -item->cropOffset;
    const QRect placed = PlacedRect(*item);
    MoveClip(item, {placed.width(), placed.height()});
    return true;
}

// The bars are tested before the paper, so their slack wins where it overlaps the picture. A
// horizontal bar on rows 100 to 103 answers on rows 99 to 105.
CellPart CThumbnailCells::HitTest(const ItemInfo& item, QPoint at) {
    // A little slack around the thin bars makes them easier to catch.
    if (item.horizontalBar.adjusted(0, -1, 0, 2).contains(at))
        return CellPart::HorizontalBar;
    if (item.verticalBar.adjusted(-1, 0, 2, 0).contains(at))
        return CellPart::VerticalBar;
    if (item.paperRect.contains(at))
        return CellPart::Picture;
    return CellPart::None;
}

void CThumbnailCells::Paint(QPainter* painter, const QRect& cell, ItemInfo* item, bool selected,
                            const QPalette& palette) const {
    // Must come before any drawing, as it sets the rectangles used below. The ratio is that of the
    // device painted on, so a grab may ask for another thumbnail size than the screen.
    Prepare(item, PixelRatio(*painter));
    painter->save();
    // From here on all drawing is in cell coordinates, the ones Prepare stored.
    painter->translate(cell.topLeft());
    const QColor face = palette.color(QPalette::Button);
    const QColor background = Mix(face, palette.color(QPalette::Light), 60);
    painter->fillRect(QRect(0, 0, cell.width(), cell.height()), background);

    const bool cropOut = display_.cropOutZone && !FitsWhole(*item);
    const QColor boxColour = Mix(background, palette.color(QPalette::Mid), cropOut ? 60 : 50);
    const QRect box = ToQRect(layout_.imageBox);
    painter->fillRect(box, boxColour);
    // Empty when the item could not be placed; the box then stays plain, but the captions are
    // still drawn.
    if (!item->paperRect.isEmpty()) {
        painter->fillRect(item->paperRect, Qt::white);
        painter->setPen(boxColour.darker(130));
        // A one pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it
        // is made one smaller to keep the outline on the paper.
        painter->drawRect(item->paperRect.adjusted(0, 0, -1, -1));
        PaintPicture(painter, *item, box, face);
        if (display_.indicators)
            PaintBars(painter, *item, palette);
        if (display_.trimMargins && HasPaper(*item))
            PaintTrimMargins(painter, item->paperRect);
    }
    PaintCaptions(painter, *item, selected, palette);
    painter->restore();
}

void CThumbnailCells::PaintPicture(QPainter* painter, const ItemInfo& item, const QRect& box,
                                   const QColor& face) const {
    QImage thumbnail;
    QSize loaded;
    bool placeholder = false;
    {
        std::lock_guard hold(item.lock);
        thumbnail = item.thumbnail;
        loaded = item.loadedSize;
        placeholder = item.placeholder;
    }
    const QRect placed = PlacedRect(item).translated(item.cropShift);
    if (placed.isEmpty())
        return;
    QRect source;
    if (!thumbnail.isNull()) {
        // The loaded picture sits in the middle of the bitmap.
        source = QRect(QPoint(0, 0), loaded.isValid() ? loaded : thumbnail.size());
        source.moveCenter(thumbnail.rect().center());
        source &= thumbnail.rect();
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(item.paperRect.adjusted(1, 1, -1, -1));
    if (source.isEmpty()) {
        painter->fillRect(placed, Mix(face, QColor::fromRgb(item.background), kPlaceholderMix));
        placeholder = true;
    } else {
        DrawTurned(painter, placed, thumbnail, source, item.rotation);
    }
    if (placeholder && !loading_.isEmpty()) {
        QColor faded = painter->pen().color();
        faded.setAlpha(110);
        painter->setPen(faded);
        painter->setFont(captionFont_);
        painter->drawText(placed & item.paperRect, Qt::AlignCenter | Qt::TextWordWrap, loading_);
    }
    painter->restore();

    if (display_.cropOutZone && !FitsWhole(item) && !source.isEmpty()) {
        painter->save();
        painter->setClipRegion(QRegion(box) - QRegion(item.paperRect));
        painter->setOpacity(kCropOutOpacity);
        DrawTurned(painter, placed, thumbnail, source, item.rotation);
        painter->restore();
    }
}

void CThumbnailCells::PaintBars(QPainter* painter, const ItemInfo& item,
                                const QPalette& palette) const {
    const QRect placed = PlacedRect(item);
    const IntEdges& limits = item.barLimits;
    const QColor track = palette.color(QPalette::Midlight);
    const QColor thumb = palette.color(QPalette::Dark);
    const QColor arrow = palette.color(QPalette::ButtonText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QRect h = item.horizontalBar;
    painter->fillRect(h, track);
    if (placed.width() > 0) {
        const int left =
            h.left() + h.width() * (limits.left + item.cropOffset.x()) / placed.width();
        const int width = std::max(2, h.width() * item.paperRect.width() / placed.width());
        painter->fillRect(QRect(left, h.top(), width, h.height()), thumb);
    }
    const QRect v = item.verticalBar;
    painter->fillRect(v, track);
    if (placed.height() > 0) {
        const int top = v.top() + v.height() * (limits.top + item.cropOffset.y()) / placed.height();
        const int height = std::max(2, v.height() * item.paperRect.height() / placed.height());
        painter->fillRect(QRect(v.left(), top, v.width(), height), thumb);
    }

    // A triangle at each end toward which the crop window can still move.
    painter->setPen(Qt::NoPen);
    painter->setBrush(arrow);
    const int mid = h.center().y();
    if (item.cropOffset.x() > -limits.left)
        Triangle(painter, {h.left() - 4, mid}, {h.left() - 1, mid - 3}, {h.left() - 1, mid + 3});
    if (item.cropOffset.x() < limits.right)
        Triangle(painter, {h.right() + 4, mid}, {h.right() + 1, mid - 3}, {h.right() + 1, mid + 3});
    const int centre = v.center().x();
    if (item.cropOffset.y() > -limits.top)
        Triangle(painter, {centre, v.top() - 4}, {centre - 3, v.top() - 1},
                 {centre + 3, v.top() - 1});
    if (item.cropOffset.y() < limits.bottom)
        Triangle(painter, {centre, v.bottom() + 4}, {centre - 3, v.bottom() + 1},
                 {centre + 3, v.bottom() + 1});
    painter->restore();
}

// The frame is inset by 1.5 percent of the long side along that side and by 1 percent of the short
// side along the other: 3 and 1 pixels for a paper of 200 by 100. A square paper counts as wide.
void CThumbnailCells::PaintTrimMargins(QPainter* painter, const QRect& paper) const {
    const bool wide = paper.width() >= paper.height();
    const int longSide = std::max(paper.width(), paper.height());
    const int shortSide = std::min(paper.width(), paper.height());
    const int alongLong = static_cast<int>(std::lround(longSide * 0.015));
    const int alongShort = static_cast<int>(std::lround(shortSide * 0.010));
    const int dx = wide ? alongLong : alongShort;
    const int dy = wide ? alongShort : alongLong;
    // The extra 1 makes up for drawRect's additional pixel, so that opposite margins are equal.
    const QRect frame = paper.adjusted(dx, dy, -dx - 1, -dy - 1);
    painter->save();
    QPen pen(trimPattern_.isNull() ? QBrush(QColor(0, 0, 0, 140), Qt::Dense4Pattern)
                                   : QBrush(trimPattern_),
             1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();
}

void CThumbnailCells::PaintCaptions(QPainter* painter, const ItemInfo& item, bool selected,
                                    const QPalette& palette) const {
    const QRect area = ToQRect(layout_.captions);
    if (selected) {
        QColor top = palette.color(QPalette::Highlight);
        QColor bottom = top;
        top.setAlpha(235);
        bottom.setAlpha(150);
        QLinearGradient band(area.topLeft(), area.bottomLeft());
        band.setColorAt(0, top);
        band.setColorAt(1, bottom);
        painter->fillRect(area.adjusted(-2, -2, 2, 2), band);
    }
    QStringList lines;
    // In thousandths; without a paper nothing is cut, so the whole image counts.
    const std::int32_t share = HasPaper(item) ? item.geometry.PrintedSharePerMille() : 1000;
    if (display_.quantity)
        lines << CellCaptions::Quantity(item.quantity);
    if (display_.productName)
        lines << CellCaptions::ProductName(QString::fromStdString(item.productName),
                                           item.useVariableWidth, share, strings_);
    // Without a paper an empty line is added rather than none, so the number of lines stays what
    // CellDisplay::CaptionLines counts.
    if (display_.paperSize)
        lines << (HasPaper(item) ? CellCaptions::PaperLine(item.geometry.printSize, share, strings_)
                                 : QString());
    painter->save();
    painter->setFont(captionFont_);
    const QFontMetrics metrics(captionFont_);
    const QColor text =
        selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::ButtonText);
    const QColor shadow =
        selected ? palette.color(QPalette::Highlight).darker(150) : palette.color(QPalette::Light);
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(area.left(), area.top() + i * captionLineHeight_, area.width(),
                         captionLineHeight_);
        const QString shown = metrics.elidedText(lines[i], Qt::ElideRight, line.width());
        // The shadow goes first, one pixel right and down, so that the text lies over it.
        painter->setPen(shadow);
        painter->drawText(line.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter->setPen(text);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter->restore();
}

} // namespace orbisend
