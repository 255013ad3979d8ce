// The thumbnail cells of the work area: lays out their size, prepares each
// item's paper, placement and crop bars when it is drawn (asking the loader
// for a thumbnail of the size it is drawn at), draws the cell, and answers
// which part of a cell lies under the mouse.
#pragma once

#include "view/CellCaptions.h"
#include "view/CellGeometry.h"
#include "view/ThumbnailLayout.h"

#include <QFont>
#include <QPixmap>
#include <QRect>

class QPainter;
class QPalette;

namespace orbisend {

class CThumbnailLoader;
struct ItemInfo;

struct CellDisplay {
    bool quantity = true;
    bool productName = true;
    bool paperSize = true;
    bool indicators = true;
    bool trimMargins = true;
    bool cropOutZone = true;

    std::int32_t CaptionLines() const { return int(quantity) + int(productName) + int(paperSize); }
};

enum class CellPart { None, Picture, HorizontalBar, VerticalBar };

class CThumbnailCells {
public:
    // Zoom from which thumbnails are asked for in high quality.
    static constexpr int kHighQualityZoom = 40;

    void SetLoader(CThumbnailLoader* loader) { loader_ = loader; }
    void SetDisplay(const CellDisplay& display) { display_ = display; }
    const CellDisplay& Display() const { return display_; }
    void SetStrings(const CaptionStrings& strings, const QString& loading) {
        strings_ = strings;
        loading_ = loading;
    }
    // Drawn around the printable area; a dotted line without it.
    void SetTrimPattern(const QPixmap& pattern) { trimPattern_ = pattern; }

    // The caption font for a zoom: small at zoom 0, the GUI font above.
    static QFont CaptionFont(int zoom);
    void SetCaptionFont(const QFont& font);
    const QFont& CaptionFontInUse() const { return captionFont_; }
    int CaptionLineHeight() const { return captionLineHeight_; }

    void SetLayout(const ThumbnailLayout& layout, int zoom);
    const ThumbnailLayout& Layout() const { return layout_; }
    int Zoom() const { return zoom_; }

    // The cell inside a list entry's rectangle: centred across, at its top.
    QRect CellRect(const QRect& entryRect) const;

    // Paper, placement, bars and crop offset of the item for the current cell size,
    // the clip rectangle moved by the crop offset, and a thumbnail request when the
    // drawn size changed or the thumbnail went. `ratio` is the screen's
    // pixels per cell pixel. GUI thread.
    void Prepare(ItemInfo* item, qreal ratio) const;
    // Sets the item's crop offset from a bar drag (cell pixels) and moves its clip.
    // Returns whether the crop offset changed.
    bool MoveCrop(ItemInfo* item, int x, int y) const;

    void Paint(QPainter* painter, const QRect& cell, ItemInfo* item, bool selected,
               const QPalette& palette) const;

    // `at` in cell coordinates; uses what the last Prepare stored.
    static CellPart HitTest(const ItemInfo& item, QPoint at);

private:
    void PaintCaptions(QPainter* painter, const ItemInfo& item, bool selected,
                       const QPalette& palette) const;
    void PaintPicture(QPainter* painter, const ItemInfo& item, const QRect& box,
                      const QColor& face) const;
    void PaintBars(QPainter* painter, const ItemInfo& item, const QPalette& palette) const;
    void PaintTrimMargins(QPainter* painter, const QRect& paper) const;

    CThumbnailLoader* loader_ = nullptr;
    CellDisplay display_;
    CaptionStrings strings_;
    QString loading_;
    QPixmap trimPattern_;
    QFont captionFont_;
    int captionLineHeight_ = 0;
    ThumbnailLayout layout_;
    int zoom_ = 0;
};

} // namespace orbisend
