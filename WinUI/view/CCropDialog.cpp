#include "view/CCropDialog.h"

#include "orbisend/ordering/ProductGeometryRead.h"
#include "orbisend/ordering/QualityIndicator.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "view/CCropCanvas.h"
#include "workspace/ItemInfo.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>
#include <mutex>

namespace orbisend {

namespace {

// The large picture: enough to see what is cut, at most what the screen shows.
constexpr int kPictureSide = 1600;

QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

CCropDialog::CCropDialog(const ResourceModule& module, const ItemInfo& item, QWidget* parent)
    : QDialog(parent), module_(module) {
    setObjectName(QStringLiteral("CropView"));
    setWindowTitle(module.Text(ids::kStrCropViewTitle));
    options_ = {item.whiteBorders, item.useVariableWidth};
    if (item.product)
        ReadProductGeometry(item.product.Get(), &product_);
    startRotation_ = rotation_ = item.rotation;
    unturned_ = item.UnturnedSize();
    geometry_ = item.geometry;
    qualityValue_ = item.quality;
    {
        std::lock_guard hold(item.lock);
        // A stand-in until the larger picture is decoded.
        QSize loaded = item.loadedSize.isValid() ? item.loadedSize : item.thumbnail.size();
        QRect part(QPoint(0, 0), loaded);
        part.moveCenter(item.thumbnail.rect().center());
        unturnedPicture_ = item.thumbnail.isNull() ? QImage() : item.thumbnail.copy(part);
    }
    Layout();
    ShowPicture();
    ShowFrame();
    ShowQuality();
    if (item.image)
        load_ = std::make_unique<CropPictureLoad>(item.image, QSize(kPictureSide, kPictureSide),
                                                  this, [this](const QImage& picture) {
                                                      unturnedPicture_ = picture;
                                                      ShowPicture();
                                                  });
}

CCropDialog::~CCropDialog() = default;

void CCropDialog::Layout() {
    auto* column = new QVBoxLayout(this);
    auto* hint = new QLabel(module_.Text(ids::kStrCropViewHint), this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    canvas_ = new CCropCanvas(this);
    canvas_->setObjectName(QStringLiteral("CropCanvas"));
    canvas_->setAccessibleName(module_.Text(ids::kStrCropViewPicture));
    canvas_->setAccessibleDescription(hint->text());
    column->addWidget(canvas_, 1);

    auto* row = new QHBoxLayout;
    const std::pair<int, int> turns[] = {{ids::kStrCropViewTurnLeft, -1},
                                         {ids::kStrCropViewTurnRight, 1}};
    for (auto [text, quarterTurns] : turns) {
        auto* button = new QPushButton(module_.Text(text), this);
        button->setObjectName(quarterTurns < 0 ? QStringLiteral("TurnLeft")
                                               : QStringLiteral("TurnRight"));
        button->setAccessibleName(Plain(button->text()));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, q = quarterTurns] { Turn(q); });
        row->addWidget(button);
    }
    row->addStretch(1);
    quality_ = new QLabel(this);
    quality_->setObjectName(QStringLiteral("CropQuality"));
    row->addWidget(quality_);
    column->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(Plain(button->text()));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(720, 560);
    canvas_->setFocus(Qt::OtherFocusReason);
}

IntRect CCropDialog::Clip() const {
    return canvas_->Frame().Clip();
}

void CCropDialog::Turn(int quarterTurns) {
    rotation_ = ((rotation_ + quarterTurns * 90) % 360 + 360) % 360;
    const IntSize size = TurnedSize();
    PrintGeometry turned;
    std::int32_t quality = 0;
    if (PrintGeometry::Compute(size, product_, options_, &turned) == GeometryStatus::Ok &&
        QualityIndicator::Compute(turned, &quality) == GeometryStatus::Ok) {
        geometry_ = turned;
        qualityValue_ = quality;
    } else {
        geometry_ = PrintGeometry{};
        geometry_.imageRect = geometry_.clipRect = {0, 0, size.cx, size.cy};
        qualityValue_ = 0;
    }
    ShowPicture();
    ShowFrame();
    ShowQuality();
}

IntSize CCropDialog::TurnedSize() const {
    return rotation_ % 180 != 0 ? IntSize{unturned_.cy, unturned_.cx} : unturned_;
}

void CCropDialog::ShowFrame() {
    const IntSize size = TurnedSize();
    const IntRect clip =
        geometry_.clipRect.Width() > 0 ? geometry_.clipRect : IntRect{0, 0, size.cx, size.cy};
    canvas_->SetFrame(CropFrame(size, clip));
}

void CCropDialog::ShowPicture() {
    // Quarter turns move pixels: the turned picture is exact.
    const QImage turned = unturnedPicture_.isNull()
                              ? QImage()
                              : unturnedPicture_.transformed(QTransform().rotate(rotation_));
    canvas_->SetPicture(turned);
}

void CCropDialog::ShowQuality() {
    QString text;
    if (geometry_.optimalDpi > 0) {
        text = module_.Text(ids::kStrQualityLabel) + QStringLiteral(" %1 %").arg(qualityValue_);
        const std::int32_t share = geometry_.PrintedSharePerMille();
        text += QStringLiteral(" · ") +
                module_.Text(ids::kStrCropViewPrinted).arg(QString::number(share / 10.0, 'f', 1));
        if (QualityIndicator::IsLowResolution(qualityValue_))
            text += QLatin1Char('\n') + module_.Text(ids::kStrLowResolutionHint);
    }
    quality_->setText(text);
    quality_->setAccessibleName(text);
}

} // namespace orbisend
