/*
 * Shows a message in a small tool-tip window below another widget. The labels are laid out once,
 * in the constructor; ShowUnder fills them, sizes and places the window and starts the single-shot
 * timer that hides it, unless a click does so first. One balloon can serve many messages, so the
 * accessible texts are replaced along with the visible ones.
 */
#include "CBalloonTip.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace orbisend {

CBalloonTip::CBalloonTip(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), icon_(new QLabel(this)),
      title_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("QuantityBalloon"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAccessibleDescription(QString());
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    text_->setWordWrap(true);
    text_->setMaximumWidth(320);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon_, 0, 0, Qt::AlignTop);
    layout->addWidget(title_, 0, 1);
    layout->addWidget(text_, 1, 1);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kShowMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void CBalloonTip::ShowUnder(QWidget* anchor, const QString& title, const QString& text) {
    title_->setText(title);
    text_->setText(text);
    setAccessibleName(title);
    setAccessibleDescription(text);
    // Sized after the texts are set, since the size follows from them.
    adjustSize();
    // The left edge sits a quarter of the way along the anchor: 50 pixels in for one 200 wide.
    move(anchor->mapToGlobal(QPoint(anchor->width() / 4, anchor->height())));
    show();
    raise();
    // Starting a running timer restarts it, so a new message gets its full time.
    hideTimer_.start();
}

QString CBalloonTip::Title() const {
    return title_->text();
}

QString CBalloonTip::Text() const {
    return text_->text();
}

void CBalloonTip::mousePressEvent(QMouseEvent*) {
    hide();
}

} // namespace orbisend
