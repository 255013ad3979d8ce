#include "chrome/CLumetraWorkingAnimation.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QPainter>
#include <algorithm>
#include <charconv>

namespace orbisend {

namespace {

constexpr int kDefaultRate = 32;
constexpr int kMaxRate = 50;

} // namespace

CLumetraWorkingAnimation::CLumetraWorkingAnimation(const ResourceModule& module, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Lumetra_WorkingAnimation"));
    setFixedWidth(kWidth);
    setAccessibleName(module.Text(ids::kStrWorkingAnimation));
    const QPixmap strip = module.Bitmap(ids::kBitmapWorkingAnimation);
    const int side = strip.height();
    if (side > 0) {
        for (int x = 0; x + side <= strip.width(); x += side)
            frames_.push_back(strip.copy(x, 0, side, side));
    }
    timer_.setInterval(IntervalMs(FrameRate(module.String(ids::kStrAnimationRate))));
    connect(&timer_, &QTimer::timeout, this, &CLumetraWorkingAnimation::Advance);
}

int CLumetraWorkingAnimation::FrameRate(const std::optional<std::string>& text) {
    if (!text)
        return kDefaultRate;
    long long rate = 0;
    const char* begin = text->data();
    while (begin < text->data() + text->size() && *begin == ' ')
        ++begin;
    std::from_chars(begin, text->data() + text->size(), rate);
    if (rate < 1)
        return 1;
    return rate > kMaxRate ? kMaxRate : static_cast<int>(rate);
}

void CLumetraWorkingAnimation::Start() {
    if (!frames_.empty() && !timer_.isActive()) {
        clock_.start();
        timer_.start();
    }
}

void CLumetraWorkingAnimation::Stop() {
    timer_.stop();
    current_ = 0;
    update();
}

void CLumetraWorkingAnimation::Advance() {
    // The frame follows the clock, not the count of ticks: when the GUI
    // thread was held up, the animation catches up instead of lagging.
    const qint64 step = std::max(clock_.elapsed() / timer_.interval(), qint64{1});
    const int frame = static_cast<int>(step % FrameCount());
    current_ = frame == current_ ? (current_ + 1) % FrameCount() : frame;
    update();
}

void CLumetraWorkingAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frames_.empty()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    const QPixmap& frame = frames_[static_cast<std::size_t>(current_)];
    // The frame's corner colour fills the rest, so the square sits in a
    // band of any height without a seam.
    painter.fillRect(rect(), frame.toImage().pixelColor(0, 0));
    // Every frame, the first included, looks like a spinner caught turning:
    // shown while idle it would tell the user the program is busy.
    if (!Playing())
        return;
    const int side = std::min(width(), height());
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, frame);
}

} // namespace orbisend
