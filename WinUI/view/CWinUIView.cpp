#include "view/CWinUIView.h"

#include "common/RegisteredMessages.h"
#include "loader/CThumbnailLoader.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "view/CAddProgressBar.h"
#include "view/CCropDialog.h"
#include "view/CDetailsListView.h"
#include "view/CThumbnailDelegate.h"
#include "view/CThumbnailListView.h"
#include "workspace/ItemGeometry.h"
#include "workspace/LowResolution.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace orbisend {

namespace {

constexpr int kStrPrintWord = 390;
constexpr int kStrUsesWord = 391;
constexpr int kStrVariableWidth = 392;
constexpr int kStrCropped = 394;
constexpr int kStrLoading = 150;
constexpr int kBitmapTrimPattern = 126;

// The message carries the item as a bare address. The item may have been removed since it was
// sent, so each handler looks the address up in the model before it reads through it.
ItemInfo* ItemOf(const QEvent* event) {
    return reinterpret_cast<ItemInfo*>(static_cast<const MessageEvent*>(event)->LParam());
}

} // namespace

CWinUIView::CWinUIView(const ResourceModule& module, SettingsLocation location,
                       FrameSettings* settings, const AppSettings* defaults,
                       std::filesystem::path workingFolder, const IRemovableCheck* removable,
                       QWidget* parent)
    : QWidget(parent), module_(module), location_(std::move(location)), settings_(settings),
      prompts_(module, location_.ConfirmationFolder(), this),
      workspace_(defaults, std::move(workingFolder), &prompts_, removable, &module, this),
      empty_(module) {
    setObjectName(QStringLiteral("WorkArea"));
    setAccessibleName(module.Text(ids::kStrWorkArea));
    cells_.SetStrings({module.Text(kStrPrintWord), module.Text(kStrUsesWord),
                       module.Text(kStrVariableWidth), module.Text(kStrCropped)},
                      module.Text(kStrLoading));
    cells_.SetTrimPattern(module.Bitmap(kBitmapTrimPattern));
    BuildViews(module);

    std::int32_t ignoreFolderDrop = 0;
    SettingsTable table;
    table.Number(names::kMainViewIgnoreFolderDrop, &ignoreFolderDrop);
    table.Load(location_.KeyFolder());
    workspace_.SetIgnoreFolderDrop(ignoreFolderDrop != 0);

    connect(&workspace_, &CWorkspace::ItemsAdded, this, &CWinUIView::OnItemsAdded);
    for (QTimer* timer : {&itemsChanged_, &selectionChanged_}) {
        timer->setSingleShot(true);
        timer->setInterval(0);
    }
    connect(&itemsChanged_, &QTimer::timeout, this, &CWinUIView::ItemsChanged);
    connect(&selectionChanged_, &QTimer::timeout, this, &CWinUIView::SelectionChanged);
    auto itemsChanged = [this] { itemsChanged_.start(); };
    connect(&workspace_, &CWorkspace::PriceRecalculationNeeded, this, itemsChanged);
    connect(&workspace_, &CWorkspace::IgnoreFolderDropChanged, this, [this](bool ignore) {
        std::int32_t value = ignore ? 1 : 0;
        SettingsTable changed;
        changed.Number(names::kMainViewIgnoreFolderDrop, &value);
        changed.Save(location_.KeyFolder(), &value);
    });
    CItemListModel* model = workspace_.Model();
    connect(model, &QAbstractItemModel::rowsInserted, this, itemsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) {
                firstAdded_ = firstAdded_ < 0 ? first : std::min(firstAdded_, first);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, itemsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, itemsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, itemsChanged);
    connect(workspace_.Selection(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged_.start(); });
    auto rowsMoved = [this] { ReleaseFarThumbnails(true); };
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(model, &QAbstractItemModel::modelReset, this, rowsMoved);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsMoved);
    // Rows added near the view are shown, and so kept, without a scroll.
    auto viewMoved = [this] { ReleaseFarThumbnails(false); };
    connect(model, &QAbstractItemModel::rowsInserted, this, viewMoved);
    connect(thumbnails_->verticalScrollBar(), &QScrollBar::valueChanged, this, viewMoved);

    relayoutTimer_.setSingleShot(true);
    relayoutTimer_.setInterval(kRelayoutDelayMs);
    connect(&relayoutTimer_, &QTimer::timeout, this, &CWinUIView::RelayoutAfterResize);
    LoadDisplay();
    ApplyMode();
}

CWinUIView::~CWinUIView() {
    // The workspace removes its items as it goes, after the timers that
    // would hear of it.
    for (QObject* sender :
         {static_cast<QObject*>(&workspace_), static_cast<QObject*>(workspace_.Model()),
          static_cast<QObject*>(workspace_.Selection()),
          static_cast<QObject*>(thumbnails_->verticalScrollBar())})
        disconnect(sender, nullptr, this, nullptr);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(thumbnails_), static_cast<QAbstractItemView*>(details_)})
        view->viewport()->removeEventFilter(this);
    std::int32_t ignore = workspace_.IgnoreFolderDrop() ? 1 : 0;
    SettingsTable table;
    table.Number(names::kMainViewIgnoreFolderDrop, &ignore);
    table.Save(location_.KeyFolder(), &ignore);
}

void CWinUIView::BuildViews(const ResourceModule& module) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stack_ = new QStackedLayout;
    stack_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack_, 1);
    column->addWidget(new CAddProgressBar(module, &workspace_, this));
    thumbnails_ = new CThumbnailListView(&cells_, &empty_, this);
    thumbnails_->setObjectName(QStringLiteral("ThumbnailView"));
    thumbnails_->setItemDelegate(new CThumbnailDelegate(&cells_, thumbnails_));
    details_ = new CDetailsListView(this);
    details_->setObjectName(QStringLiteral("DetailsView"));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(thumbnails_),
                                    static_cast<QAbstractItemView*>(details_)}) {
        view->setModel(workspace_.Model());
        QItemSelectionModel* own = view->selectionModel();
        view->setSelectionModel(workspace_.Selection());
        delete own;
        view->setAccessibleName(module.Text(ids::kStrWorkArea));
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            emit ContextMenuRequested(view->viewport()->mapToGlobal(at));
        });
        stack_->addWidget(view);
    }
    details_->LoadLayout(location_.KeyFolder());
    connect(
        thumbnails_, &CThumbnailListView::CropViewRequested, this,
        [this](const QModelIndex& index) { OpenCropView(workspace_.Model()->At(index.row())); });
    connect(thumbnails_, &CThumbnailListView::CropMoved, &workspace_, &CWorkspace::CropMoved);
}

QAbstractItemView* CWinUIView::CurrentView() const {
    return InThumbnailMode() ? static_cast<QAbstractItemView*>(thumbnails_) : details_;
}

void CWinUIView::SetLoader(CThumbnailLoader* loader) {
    loader_ = loader;
    cells_.SetLoader(loader);
    workspace_.SetLoader(loader, this);
}

// A second call replaces the button, and deleting the null pointer of the first call does nothing.
// As a child of the thumbnail viewport the button is seen in the thumbnail mode alone.
void CWinUIView::SetEmptyStateAction(QAction* action) {
    delete emptyButton_;
    // The menu's access letter stays in the menu: on the button it could
    // take a menu title's Alt key.
    const QString text = QString(action->text()).remove(QLatin1Char('&'));
    emptyButton_ = new QPushButton(action->icon(), text, thumbnails_->viewport());
    emptyButton_->setObjectName(QStringLiteral("EmptyStateButton"));
    emptyButton_->setAccessibleName(text);
    emptyButton_->setToolTip(action->toolTip());
    emptyButton_->setDefault(true);
    QFont font = emptyButton_->font();
    // A quarter larger than the normal button font: 12 points become 15. The size hint used for
    // placing the button follows from this font.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    emptyButton_->setFont(font);
    connect(emptyButton_, &QPushButton::clicked, action, &QAction::trigger);
    CItemListModel* model = workspace_.Model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &CWinUIView::PlaceEmptyStateButton);
    connect(model, &QAbstractItemModel::modelReset, this, &CWinUIView::PlaceEmptyStateButton);
    PlaceEmptyStateButton();
}

// Runs after rows come or go and after each resize of the thumbnail viewport. The place is worked
// out only while the list is empty, so the change back to empty has to compute it afresh.
void CWinUIView::PlaceEmptyStateButton() {
    if (!emptyButton_)
        return;
    const bool empty = workspace_.Model()->rowCount() == 0;
    emptyButton_->setVisible(empty);
    if (!empty)
        return;
    emptyButton_->setGeometry(
        EmptyWorkArea::ActionRect(thumbnails_->viewport()->rect(), emptyButton_->sizeHint()));
}

void CWinUIView::SetConnection(lumetra::net::ILumetraConnection* connection) {
    workspace_.SetConnection(connection);
}

// Only the value 1 means thumbnails; every other stored value, also an unknown one, shows the
// details.
bool CWinUIView::InThumbnailMode() const {
    return settings_->mainViewMode == 1;
}

void CWinUIView::ApplyMode() {
    const bool thumbnails = InThumbnailMode();
    // `detailsShown_` holds the mode before this call. It starts as false, so the first call from
    // the constructor saves no columns, and a call that stays in the same mode saves none either.
    if (detailsShown_ && thumbnails)
        SaveColumnLayout();
    detailsShown_ = !thumbnails;
    stack_->setCurrentWidget(CurrentView());
    // The viewport's size or the zoom may have changed while the details were in front; Relayout
    // returns early if neither made a difference.
    if (thumbnails)
        Relayout();
}

void CWinUIView::SaveColumnLayout() const {
    details_->SaveLayout(location_.KeyFolder());
}

void CWinUIView::LoadDisplay() {
    // A reference, so the corrected value goes back into the frame settings, where Relayout reads
    // it: 0.2 becomes 0.5 and 9 becomes 4. The negated comparison is true for NaN, which `aspect <
    // kMinAspect` would let through.
    double& aspect = settings_->mainViewCanevasAspectRatio;
    if (!(aspect >= kMinAspect)) // also a stored value that is no number
        aspect = kMinAspect;
    aspect = std::min(aspect, kMaxAspect);
    CellDisplay display;
    display.quantity = settings_->displayQuantity != 0;
    display.productName = settings_->displayProductName != 0;
    display.paperSize = settings_->displayPaperSize != 0;
    display.indicators = settings_->displayIndicators != 0;
    display.trimMargins = settings_->displayTrimMargins != 0;
    display.cropOutZone = settings_->displayCropOutZone != 0;
    cells_.SetDisplay(display);
}

void CWinUIView::ApplyDisplaySettings() {
    LoadDisplay();
    // Switching the indicators off gives up the crop shifts of all items. Switching them on again
    // does not bring the shifts back.
    if (!cells_.Display().indicators)
        RecentreCrops();
    // No zoom equals -1, so Relayout cannot take its early exit for an unchanged layout. The
    // repaint below is still needed for the case that there is no room for a layout.
    layoutZoom_ = -1;
    Relayout();
    thumbnails_->viewport()->update();
}

void CWinUIView::RecentreCrops() {
    CItemListModel* model = workspace_.Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        ItemInfo* item = model->At(row);
        item->cropOffset = item->cropShift = QPoint();
        item->savedClip.reset();
        ItemGeometry::Update(item);
    }
}

// Does not report the new zoom; changes that start in the work area call ReportZoom themselves.
void CWinUIView::SetZoom(int zoom) {
    settings_->mainViewZoomFactor = ClampZoom(zoom);
    Relayout();
}

void CWinUIView::ZoomBy(int steps) {
    const int before = ClampZoom(settings_->mainViewZoomFactor);
    const int after = ClampZoom(std::clamp(before + steps * 10, 0, 100));
    if (after == before)
        return;
    SetZoom(after);
    ReportZoom();
}

bool CWinUIView::Relayout() {
    QWidget* viewport = thumbnails_->viewport();
    const int zoom = ClampZoom(settings_->mainViewZoomFactor);
    const QFont captionFont = CThumbnailCells::CaptionFont(zoom);
    cells_.SetCaptionFont(captionFont);

    ThumbnailLayoutInput in;
    in.clientWidth = viewport->width();
    in.clientHeight = viewport->height();
    in.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, thumbnails_);
    in.scrollBarShown = thumbnails_->verticalScrollBar()->isVisible();
    in.frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, thumbnails_);
    in.listLineHeight = QFontMetrics(thumbnails_->font()).height();
    in.captionLineHeight = cells_.CaptionLineHeight();
    in.captionLines = cells_.Display().CaptionLines();
    in.indicators = cells_.Display().indicators;
    in.zoom = zoom;
    in.canvasAspect = settings_->mainViewCanevasAspectRatio;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        in.screen = {screen->virtualSize().width(), screen->virtualSize().height()};

    ThumbnailLayout layout;
    if (!ComputeThumbnailLayout(in, &layout))
        return false;
    if (layout == cells_.Layout() && zoom == layoutZoom_)
        return false;
    cells_.SetLayout(layout, zoom);
    layoutZoom_ = zoom;
    thumbnails_->setGridSize(QSize(layout.spacing.cx, layout.spacing.cy));
    thumbnails_->doItemsLayout();
    viewport->update();
    ReleaseFarThumbnails(true);
    return true;
}

void CWinUIView::ViewportResized() {
    // With no cells a layout costs next to nothing, so it is done at once and the view is never
    // frozen.
    if (workspace_.Count() == 0) {
        Relayout();
        return;
    }
    // Laying thousands of cells out at every step of a drag would make the
    // window crawl: the layout waits until the size settles.
    thumbnails_->setUpdatesEnabled(false);
    // Each resize starts the wait again: with sizes arriving at 0, 50 and 120 ms the layout runs
    // at about 320 ms. The view stays frozen until then, so this timer must always follow the line
    // above.
    relayoutTimer_.start();
}

void CWinUIView::RelayoutAfterResize() {
    Relayout();
    // Done whatever Relayout returned. If the size ends where it began, the layout is unchanged,
    // yet painting must come back on.
    thumbnails_->setUpdatesEnabled(true);
    thumbnails_->viewport()->update();
}

// Addresses that are not local are skipped without notice and the order of the rest is kept. In a
// percent-encoded path %E9 becomes the single byte E9, whatever the encoding of the name.
std::vector<std::string> CWinUIView::LocalPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // The name's bytes as the file system holds them: a name that is no
        // UTF-8 would not survive the way through a QString.
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                                .toStdString());
    }
    return paths;
}

// Analyses without Ctrl because Paste starts its drop without modifiers; the two must agree, or
// the command would be offered for something Paste then refuses.
bool CWinUIView::CanPaste(const QMimeData* data) const {
    const auto paths = LocalPaths(data);
    return !paths.empty() && !workspace_.AnalyseDrop(paths, false).refused;
}

bool CWinUIView::Paste(const QMimeData* data) {
    const auto paths = LocalPaths(data);
    return !paths.empty() && workspace_.StartDrop(paths, Qt::NoModifier);
}

bool CWinUIView::DragOver(QDropEvent* event) {
    const auto paths = LocalPaths(event->mimeData());
    // Read anew at every move, so pressing or releasing Ctrl during a drag changes the action
    // shown.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const DropAnalysis analysis =
        paths.empty() ? DropAnalysis() : workspace_.AnalyseDrop(paths, ctrl);
    if (analysis.refused) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return false;
    }
    event->setDropAction(analysis.effect);
    event->accept();
    return true;
}

void CWinUIView::Dropped(QDropEvent* event) {
    // Judges the drop again with the keys held at the release, which may differ from those of the
    // last move, and sets the action the drag's source is told.
    if (!DragOver(event))
        return;
    const auto paths = LocalPaths(event->mimeData());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    workspace_.StartDrop(paths, modifiers);
}

bool CWinUIView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        DragOver(static_cast<QDropEvent*>(event));
        // Handled even when refused, so that the list view's own drag code never sees the event
        // and cannot change the answer.
        return true;
    case QEvent::Drop:
        Dropped(static_cast<QDropEvent*>(event));
        return true;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl, or over the details, the event goes on to the view and scrolls as usual.
        if (watched != thumbnails_->viewport() || !(wheel->modifiers() & Qt::ControlModifier))
            break;
        // Ctrl and the wheel zoom, one step a notch, as in image viewers.
        wheelAngle_ += wheel->angleDelta().y();
        // The division rounds toward zero and the rest keeps its sign. With 120 to a notch, three
        // turns of 50 add up to 150: one step, 30 left over. Three of -50 give one step down and
        // leave -30.
        const int steps = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
        wheelAngle_ -= steps * QWheelEvent::DefaultDeltasPerStep;
        if (steps != 0)
            ZoomBy(steps);
        // Also taken when the turn made no full step, or the list would scroll between two zoom
        // steps.
        return true;
    }
    case QEvent::Resize:
        if (watched == thumbnails_->viewport()) {
            ViewportResized();
            PlaceEmptyStateButton();
        }
        // Not consumed: the view needs the resize for its own work.
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CWinUIView::OnItemsAdded(int lastRow) {
    QAbstractItemView* view = CurrentView();
    view->setFocus(Qt::OtherFocusReason);
    // The first of the pictures just added shows whole; into an empty
    // area that is the top of the list.
    const int first = firstAdded_ >= 0 ? std::min(firstAdded_, lastRow) : lastRow;
    firstAdded_ = -1;
    if (first == 0) {
        view->scrollToTop();
        return;
    }
    const QModelIndex shown = workspace_.Model()->index(first, 0);
    if (shown.isValid())
        view->scrollTo(shown, QAbstractItemView::EnsureVisible);
}

void CWinUIView::SelectLowResolution() {
    std::vector<ItemInfo*> low;
    CItemListModel* model = workspace_.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (IsLowResolution(*model->At(row)))
            low.push_back(model->At(row));
    // The old selection goes even when no item is too small, so the selection is then left empty
    // and the list does not scroll.
    workspace_.DeselectAll();
    workspace_.SelectItems({low.begin(), low.end()});
    if (!low.empty())
        CurrentView()->scrollTo(model->index(model->IndexOf(low.front()), 0));
}

bool CWinUIView::OpenCropViewOfSelection() {
    const QModelIndex current = CurrentView()->currentIndex();
    if (current.isValid() && workspace_.Selection()->isRowSelected(current.row())) {
        OpenCropView(workspace_.Model()->At(current.row()));
        return true;
    }
    const std::vector<ItemInfo*> selected = workspace_.SelectedItems();
    if (selected.empty())
        return false;
    OpenCropView(selected.front());
    return true;
}

QDialog* CWinUIView::CropView() const {
    return findChild<CCropDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void CWinUIView::OpenCropView(ItemInfo* item) {
    if (!item || CropView())
        return;
    auto* dialog = new CCropDialog(module_, *item, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, item, dialog] {
        // The item may have gone while the view was open (a signal's end).
        if (workspace_.Model()->IndexOf(item) >= 0)
            ApplyCropView(item, dialog->QuarterTurns(), dialog->Clip());
    });
    dialog->open();
}

void CWinUIView::ApplyCropView(ItemInfo* item, int quarterTurns, const IntRect& clip) {
    workspace_.Turn({item}, quarterTurns);
    // Kept in picture pixels until the cell is drawn, as a restored crop is.
    if (cells_.Display().indicators && clip != item->geometry.clipRect) {
        item->cropOffset = item->cropShift = QPoint();
        item->savedClip = clip;
        ItemGeometry::ApplySavedCrop(item);
    }
    workspace_.ItemEdited(item);
    workspace_.CropMoved();
    const int row = workspace_.Model()->IndexOf(item);
    if (row >= 0)
        thumbnails_->update(workspace_.Model()->index(row, 0));
}

void CWinUIView::ReportZoom() {
    // postEvent takes ownership of the event and delivers it later, from the event loop, so the
    // receiver does not run inside the zoom change. The receiver must be alive at this point or
    // have been set to null.
    if (zoomReceiver_)
        QCoreApplication::postEvent(zoomReceiver_,
                                    new MessageEvent(Message::ZoomFactorChanged, 0,
                                                     ClampZoom(settings_->mainViewZoomFactor)));
}

bool CWinUIView::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == RegisteredMessages::Type(Message::ThumbnailReady)) {
        OnThumbnailReady(ItemOf(event));
        return true;
    }
    if (type == RegisteredMessages::Type(Message::ThumbnailReleased)) {
        OnThumbnailReleased(ItemOf(event));
        return true;
    }
    if (type == RegisteredMessages::Type(Message::ImageReadFailed)) {
        OnImageReadFailed(ItemOf(event));
        return true;
    }
    return QWidget::event(event);
}

void CWinUIView::OnThumbnailReady(ItemInfo* item) {
    // A notice can arrive after its item was removed; the lookup then gives a negative row and
    // nothing is repainted.
    const int row = workspace_.Model()->IndexOf(item);
    if (row >= 0)
        thumbnails_->update(workspace_.Model()->index(row, 0));
}

// The membership test comes before the lock, since the lock is part of the item. Image and byte
// count are cleared under the same lock, so another holder never sees one without the other.
void CWinUIView::OnThumbnailReleased(ItemInfo* item) {
    if (workspace_.Model()->IndexOf(item) < 0)
        return;
    // The next paint of the item asks for it again.
    std::lock_guard hold(item->lock);
    item->thumbnail = QImage();
    item->thumbBytes = 0;
}

void CWinUIView::ReleaseFarThumbnails(bool anyRow) {
    if (!loader_)
        return;
    CItemListModel* model = workspace_.Model();
    const int count = model->rowCount();
    const QWidget* viewport = thumbnails_->viewport();
    const RowRange kept = RowsNearView(thumbnails_->gridSize(), viewport->width(),
                                       thumbnails_->verticalScrollBar()->value(),
                                       viewport->height(), count, kKeptScreens);
    const RowRange passed = anyRow ? RowRange{0, count - 1} : keptRows_;
    keptRows_ = kept;
    for (int row = passed.first; row <= std::min(passed.last, count - 1); ++row) {
        if (!kept.Contains(row))
            loader_->Release(model->At(row));
    }
}

void CWinUIView::OnImageReadFailed(ItemInfo* item) {
    if (workspace_.Model()->IndexOf(item) < 0)
        return;
    // Copied first, because the item is not to be touched after RemoveItem. The item is gone
    // before the box opens, so nothing that runs while the box is up finds it in the model.
    const std::string name = item->file.displayName;
    workspace_.RemoveItem(item);
    prompts_.ErrorBox(prompts_.Format(ids::kStrPictureUnreadable, name), false, true);
}

} // namespace orbisend
