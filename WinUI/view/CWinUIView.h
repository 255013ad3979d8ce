// The work area of a main window: the order's items in a thumbnail mode
// (each print drawn on its paper, with crop bars and captions) or a details
// mode (nine columns), both over the workspace's model and selection. It is
// the drop target for files and folders, asks the workspace's questions with
// the program's dialogs, and reacts to the thumbnail loader's notices.
#pragma once

#include "settings/SettingsLocation.h"
#include "view/CThumbnailCells.h"
#include "view/CWorkAreaPrompts.h"
#include "view/EmptyWorkArea.h"
#include "view/RowsNearView.h"
#include "workspace/CWorkspace.h"

#include <QTimer>
#include <QWidget>
#include <filesystem>

class QAbstractItemView;
class QAction;
class QDialog;
class QPushButton;
class QDropEvent;
class QMimeData;
class QStackedLayout;

namespace orbisend {

class CDetailsListView;
class CThumbnailListView;
struct FrameSettings;

class CWinUIView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRelayoutDelayMs = 200;
    // Screens above and below the one shown whose items keep their thumbnails:
    // a little scrolling back shows them at once.
    static constexpr int kKeptScreens = 1;
    static constexpr double kMinAspect = 0.5;
    static constexpr double kMaxAspect = 4.0;

    // `settings` (the frame group), `defaults` and `removable` must outlive
    // the work area. Working copies go to `workingFolder`.
    CWinUIView(const ResourceModule& module, SettingsLocation location, FrameSettings* settings,
               const AppSettings* defaults, std::filesystem::path workingFolder,
               const IRemovableCheck* removable, QWidget* parent = nullptr);
    ~CWinUIView() override;

    CWorkspace& Workspace() { return workspace_; }
    CWorkAreaPrompts& Prompts() { return prompts_; }
    CThumbnailListView* ThumbnailView() const { return thumbnails_; }
    CDetailsListView* DetailsView() const { return details_; }
    QAbstractItemView* CurrentView() const;
    const CThumbnailCells& Cells() const { return cells_; }

    // The loader may be null: items then show their placeholders.
    void SetLoader(CThumbnailLoader* loader);
    void SetConnection(lumetra::net::ILumetraConnection* connection);
    // The command the empty work area offers as a button.
    void SetEmptyStateAction(QAction* action);
    QPushButton* EmptyStateButton() const { return emptyButton_; }
    // Where zoom changes made here are reported (the bottom tab bar).
    void SetZoomReceiver(QObject* receiver) { zoomReceiver_ = receiver; }

    // Shows the mode MainView.Mode names; leaving the details mode saves
    // its column layout.
    void ApplyMode();
    bool InThumbnailMode() const;
    void SetZoom(int zoom);
    // One step of 10 up (positive) or down per step, reported to the tab bar.
    void ZoomBy(int steps);
    // After the display values of the frame group changed: the aspect is
    // kept within 0.5..4, the cells laid out again and repainted.
    void ApplyDisplaySettings();
    void SaveColumnLayout() const;

    // Local files and folders of a drag or of the clipboard.
    static std::vector<std::string> LocalPaths(const QMimeData* data);
    bool CanPaste(const QMimeData* data) const;
    // Adds as a drop without modifier keys, in the background; false when
    // nothing is added.
    bool Paste(const QMimeData* data);

    // Selects the items too small for their prints, alone, and shows the first.
    void SelectLowResolution();

    // Opens the crop view of an item (window-modal); OK turns and crops it.
    void OpenCropView(ItemInfo* item);
    // The crop view of the current item when it is selected, else of the
    // first selected one; false without a selection.
    bool OpenCropViewOfSelection();
    // The crop view open now, if any.
    QDialog* CropView() const;

    // Lays the cells out now; false when nothing changed or there is no room.
    bool Relayout();

signals:
    // Items were added, removed or edited.
    void ItemsChanged();
    void SelectionChanged();
    void ContextMenuRequested(const QPoint& globalPosition);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildViews(const ResourceModule& module);
    void LoadDisplay();
    void ViewportResized();
    void RelayoutAfterResize();
    bool DragOver(QDropEvent* event);
    void Dropped(QDropEvent* event);
    void OnItemsAdded(int lastRow);
    void ApplyCropView(ItemInfo* item, int quarterTurns, const IntRect& clip);
    void ReportZoom();
    void OnThumbnailReady(ItemInfo* item);
    void OnThumbnailReleased(ItemInfo* item);
    void OnImageReadFailed(ItemInfo* item);
    // Items more than kKeptScreens screens from the thumbnails shown give
    // their thumbnails back: those that left the kept rows since the last
    // look, or, after the rows moved, any row.
    void ReleaseFarThumbnails(bool anyRow);
    void RecentreCrops();
    void PlaceEmptyStateButton();

    const ResourceModule& module_;
    SettingsLocation location_;
    FrameSettings* settings_;
    CWorkAreaPrompts prompts_;
    CWorkspace workspace_;
    CThumbnailCells cells_;
    EmptyWorkArea empty_;
    QStackedLayout* stack_ = nullptr;
    CThumbnailListView* thumbnails_ = nullptr;
    CDetailsListView* details_ = nullptr;
    QObject* zoomReceiver_ = nullptr;
    CThumbnailLoader* loader_ = nullptr;
    RowRange keptRows_;
    QPushButton* emptyButton_ = nullptr;
    QTimer relayoutTimer_;
    // Adds of thousands of files change the model at every item: the frame
    // hears of it once per turn of the event loop.
    QTimer itemsChanged_;
    QTimer selectionChanged_;
    // The first row added since the last notice of added items.
    int firstAdded_ = -1;
    // Part notches of a high-resolution wheel, until they make a step.
    int wheelAngle_ = 0;
    int layoutZoom_ = -1;
    bool detailsShown_ = false;
};

} // namespace orbisend
