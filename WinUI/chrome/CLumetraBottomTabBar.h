// The bar along the bottom of the main window: one tab per sliding pane
// (at most one pane open, shown above the bar across the content's width)
// and the zoom slider, which tells the window its position 300 ms after it
// stops moving.
#pragma once

#include <QTimer>
#include <QWidget>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace orbisend {

class ResourceModule;

class CLumetraBottomTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kZoomDelayMs = 300;
    static constexpr int kSliderWidth = 190;

    CLumetraBottomTabBar(const ResourceModule& module, QWidget* content, QWidget* parent = nullptr);

    // Appends a tab for `pane` (owned by the bar from now on).
    void AddTab(int commandId, const QString& text, QWidget* pane);
    // Opens the tab's pane, or closes it when it is open.
    void ToggleTab(int commandId);
    void CloseOpenTab();
    bool IsOpen(int commandId) const;
    int OpenTab() const;
    bool HasTab(int commandId) const;
    void SetTabVisible(int commandId, bool visible);
    bool IsTabVisible(int commandId) const;

    QSlider* ZoomSlider() const { return slider_; }
    QToolButton* TabButton(int commandId) const;

signals:
    void OpenTabChanged(int commandId);

protected:
    bool event(QEvent* event) override;

private:
    struct Tab {
        int commandId;
        QToolButton* button;
        QWidget* pane;
    };

    const Tab* Find(int commandId) const;
    void SendZoom();

    QVBoxLayout* layout_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* tabs_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSlider* slider_ = nullptr;
    QTimer zoomTimer_;
    std::vector<Tab> tabList_;
    int open_ = -1;
};

} // namespace orbisend
