/*
 * Stacks the given content, a set of hidden panes and a strip with tab buttons and a zoom slider
 * in one column. AddTab registers a pane under a command id, and open_ holds the id of the pane
 * that shows, or -1; ToggleTab and CloseOpenTab change it and emit OpenTabChanged. Slider moves
 * restart a timer whose end posts the zoom to the window, and a ZoomFactorChanged message sets the
 * slider in the other direction.
 */
#include "chrome/CLumetraBottomTabBar.h"

#include "common/RegisteredMessages.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace orbisend {

namespace {

// Serves both as the slider's highest position and as the zoom per position, so 0 to 10 stands for
// 0 to 100. Position 7 is sent as 70; a zoom of 75 comes back as 75 / 10 = 7.
constexpr int kZoomSteps = 10;

} // namespace

CLumetraBottomTabBar::CLumetraBottomTabBar(const ResourceModule& module, QWidget* content,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Lumetra_BottomTabBar"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(content, 1);

    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("BottomTabStrip"));
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(3, 2, 2, 2);
    row->setSpacing(4);
    tabs_ = new QWidget(strip_);
    auto* tabRow = new QHBoxLayout(tabs_);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(4);
    row->addWidget(tabs_);
    row->addStretch(1);

    zoomLabel_ = new QLabel(module.Text(ids::kStrZoomLabel), strip_);
    zoomLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(zoomLabel_);
    slider_ = new QSlider(Qt::Horizontal, strip_);
    slider_->setObjectName(QStringLiteral("ZoomSlider"));
    slider_->setRange(0, kZoomSteps);
    slider_->setPageStep(1);
    slider_->setFixedWidth(kSliderWidth);
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setAccessibleName(zoomLabel_->text().remove(QLatin1Char(':')).trimmed());
    slider_->setToolTip(slider_->accessibleName());
    zoomLabel_->setBuddy(slider_);
    row->addWidget(slider_);
    layout_->addWidget(strip_);

    zoomTimer_.setSingleShot(true);
    zoomTimer_.setInterval(kZoomDelayMs);
    connect(slider_, &QSlider::valueChanged, this, [this] { zoomTimer_.start(); });
    connect(&zoomTimer_, &QTimer::timeout, this, &CLumetraBottomTabBar::SendZoom);
}

void CLumetraBottomTabBar::AddTab(int commandId, const QString& text, QWidget* pane) {
    auto* button = new QToolButton(tabs_);
    button->setObjectName(QStringLiteral("BottomTab%1").arg(commandId));
    button->setText(text);
    button->setAccessibleName(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    tabs_->layout()->addWidget(button);
    pane->setParent(this);
    pane->hide();
    // Panes open between the content and the strip.
    layout_->insertWidget(layout_->indexOf(strip_), pane);
    tabList_.push_back({commandId, button, pane});
    // The button has already flipped its own checked state when clicked arrives; ToggleTab sets it
    // again to match the pane. setChecked does not emit clicked, so this cannot loop.
    connect(button, &QToolButton::clicked, this, [this, commandId] {
        if (QWidget* top = window())
            top->activateWindow();
        ToggleTab(commandId);
    });
}

// The first tab with the id wins. The pointer leads into tabList_, so it must not be kept across
// an AddTab, which may move the entries.
const CLumetraBottomTabBar::Tab* CLumetraBottomTabBar::Find(int commandId) const {
    for (const auto& tab : tabList_) {
        if (tab.commandId == commandId)
            return &tab;
    }
    return nullptr;
}

bool CLumetraBottomTabBar::HasTab(int commandId) const {
    return Find(commandId) != nullptr;
}

QToolButton* CLumetraBottomTabBar::TabButton(int commandId) const {
    const Tab* tab = Find(commandId);
    return tab ? tab->button : nullptr;
}

void CLumetraBottomTabBar::ToggleTab(int commandId) {
    const Tab* tab = Find(commandId);
    if (!tab)
        return;
    if (open_ == commandId) {
        CloseOpenTab();
        return;
    }
    // Going from one open tab to another emits OpenTabChanged twice, first with -1 and then with
    // the new id.
    CloseOpenTab();
    tab->pane->show();
    tab->button->setChecked(true);
    open_ = commandId;
    emit OpenTabChanged(open_);
}

void CLumetraBottomTabBar::CloseOpenTab() {
    if (const Tab* tab = Find(open_)) {
        tab->pane->hide();
        tab->button->setChecked(false);
    }
    if (open_ != -1) {
        // Cleared before the signal, so that a slot asking OpenTab sees -1.
        open_ = -1;
        emit OpenTabChanged(open_);
    }
}

bool CLumetraBottomTabBar::IsOpen(int commandId) const {
    return open_ == commandId;
}

int CLumetraBottomTabBar::OpenTab() const {
    return open_;
}

// Hiding a tab that is not open changes nothing, even when another pane is open.
void CLumetraBottomTabBar::SetTabVisible(int commandId, bool visible) {
    if (IsOpen(commandId) != visible)
        ToggleTab(commandId);
}

bool CLumetraBottomTabBar::IsTabVisible(int commandId) const {
    return IsOpen(commandId);
}

void CLumetraBottomTabBar::SendZoom() {
    QWidget* target = parentWidget() ? parentWidget()->window() : window();
    if (!target)
        return;
    QCoreApplication::postEvent(
        target, new MessageEvent(Message::ZoomSliderStopped, 0, slider_->value() * kZoomSteps));
}

bool CLumetraBottomTabBar::event(QEvent* event) {
    if (event->type() == RegisteredMessages::Type(Message::ZoomFactorChanged)) {
        // Without the blocker setValue could emit valueChanged, start the timer and send the
        // rounded zoom back to the window: 75 would return as 70.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(
            static_cast<int>(static_cast<MessageEvent*>(event)->LParam() / kZoomSteps));
        return true;
    }
    return QWidget::event(event);
}

} // namespace orbisend
