// The crop view of one item: the whole photo with the parts its print cuts
// off dimmed, the print's frame, its quality, and the photo's turn. The item
// is read when the view opens; OK hands back the turn and the printed part.
#pragma once

#include "orbisend/ordering/PrintGeometry.h"
#include "view/CropPictureLoad.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace orbisend {

class CCropCanvas;
class ResourceModule;
struct ItemInfo;

class CCropDialog : public QDialog {
    Q_OBJECT
public:
    CCropDialog(const ResourceModule& module, const ItemInfo& item, QWidget* parent = nullptr);
    ~CCropDialog() override;

    // Quarter turns clockwise to add to the item's turn, 0..3.
    int QuarterTurns() const { return (rotation_ - startRotation_ + 360) % 360 / 90; }
    // The printed part, in pixels of the turned photo.
    IntRect Clip() const;
    CCropCanvas* Canvas() const { return canvas_; }
    QLabel* QualityLabel() const { return quality_; }

    void Turn(int quarterTurns);

private:
    void Layout();
    IntSize TurnedSize() const;
    void ShowPicture();
    void ShowFrame();
    void ShowQuality();

    const ResourceModule& module_;
    ProductGeometry product_;
    PrintOptions options_;
    IntSize unturned_;
    int startRotation_ = 0;
    int rotation_ = 0;
    PrintGeometry geometry_;
    std::int32_t qualityValue_ = 0;
    QImage unturnedPicture_;
    CCropCanvas* canvas_ = nullptr;
    QLabel* quality_ = nullptr;
    std::unique_ptr<CropPictureLoad> load_;
};

} // namespace orbisend
