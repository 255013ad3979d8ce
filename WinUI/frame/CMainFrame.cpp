#include "frame/CMainFrame.h"

#include "chrome/CLumetraBottomTabBar.h"
#include "chrome/CLumetraWorkingAnimation.h"
#include "chrome/CSessionNotice.h"
#include "chrome/CStartPage.h"
#include "chrome/CUnfinishedOrderNotice.h"
#include "chrome/CUpdateNotice.h"
#include "common/RegisteredMessages.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CPreferencesDialog.h"
#include "dialogs/CQuestionDialogYNC.h"
#include "dialogs/CSelectServiceDlg.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/FrameCommands.h"
#include "frame/TurnIcon.h"
#include "frame/WindowPlacementQt.h"
#include "loader/CThumbnailLoader.h"
#include "loader/SharedThumbnails.h"
#include "lumetra/image/PictureKinds.h"
#include "orbisend/ordering/FormatMoney.h"
#include "panes/AccessibleLabel.h"
#include "panes/CFileExplorerForm.h"
#include "panes/CWorkPaneForm.h"
#include "panes/UserFolders.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/ConfirmationReset.h"
#include "settings/ConfirmationStore.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "settings/UpdateSettings.h"
#include "settings/WindowPlacement.h"
#include "update/Download.h"
#include "view/CWinUIView.h"
#include "workspace/RemovableMedia.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <lumetra/net/LumetraNet.h>
#include <lumetra/net/LumetraOrder.h>
#include <utility>

namespace orbisend {

namespace {

constexpr int kPaneMargin = 6;
// The work pane's share of the window at most when it sizes to its content.
constexpr int kWorkPaneMaxPercent = 40;
constexpr int kToolbarIconSize = 24;
constexpr const char* kFaqPath = "/faq.php";
constexpr const char* kFaqFragment = "orbisendwebsite";
constexpr std::size_t kLastFolderUnits = 4096;

// The accepted picture types as chooser patterns, in both cases: not every
// chooser matches without regard to case.
QString PhotoPatterns() {
    QStringList patterns;
    // The one list every way in takes: HEIC, AVIF, WebP and JPEG XL too.
    for (std::string_view extension : lumetra::image::kPictureExtensions) {
        const QString lower =
            QStringLiteral("*.") + QString::fromLatin1(extension.data(), extension.size());
        patterns << lower << lower.toUpper();
    }
    return patterns.join(QLatin1Char(' '));
}

// The tool bar's pictures, in the order of bitmap 144.
constexpr int kToolbarImages[] = {cmd::kCheckout,  cmd::kSelectService, cmd::kRemoveSelected,
                                  cmd::kRemoveAll, cmd::kViewDropDown,  cmd::kPreferences,
                                  cmd::kHelpFaq,   cmd::kAbout};

} // namespace

// appSettings and items may be null: BuildCentre then gives the view default settings and uses the
// view's own workspace. A list that is passed in is not owned here and has to outlive its use by
// the frame.
CMainFrame::CMainFrame(const ResourceModule& module, SettingsLocation location,
                       AppSettings* appSettings, std::string languageCode,
                       std::filesystem::path workingFolder, IWorkspaceItems* items)
    : module_(module), location_(std::move(location)), appSettings_(appSettings),
      languageCode_(std::move(languageCode)), workingFolder_(std::move(workingFolder)),
      removable_(std::make_shared<SystemRemovableCheck>()), items_(items) {
    loader_ = std::make_unique<CThumbnailLoader>();
    loader_->Start(CThumbnailLoader::DefaultBudget());
    setObjectName(QStringLiteral("Lumetra_MainFrame"));
    setWindowTitle(module.Text(ids::kStrAppCaption));
    setWindowIcon(module.Icon(ids::kIconFrame));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Read before anything is built, because BuildCentre takes the slider's zoom from these
    // settings and UpdateCommandStates the view mode.
    LoadFrameSettings();

    // The order matters. Menus, tool bar and centre look commands up by id, BuildToolBar attaches
    // the drop-down that BuildMenus makes, and BuildStatusBar counts the items through items_,
    // which BuildCentre may have to set.
    BuildCommands();
    BuildMenus();
    BuildToolBar();
    BuildCentre();
    BuildStatusBar();

    // Only the interval is set here. ScheduleRecalculation starts the timer and
    // OnRecalculationTimer stops it.
    recalculationTimer_.setInterval(kRecalculationDelayMs);
    connect(&recalculationTimer_, &QTimer::timeout, this, &CMainFrame::OnRecalculationTimer);
    connect(&estimator_, &CPriceEstimator::Finished, this, &CMainFrame::OnEstimateFinished);
    // Files copied in another program enable Paste at once, whatever this
    // window is doing.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this,
                [this] { Command(cmd::kPaste)->setEnabled(CanPaste()); });
    // New actions are enabled and unchecked, so their states have to be brought in line with the
    // items and settings once at the start.
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The frame settings are written here; closeEvent itself stores the window placement and,
    // outside thumbnail mode, the column layout.
    SaveFrameSettings();
    // The loader's threads may be reading items: they end before the items go.
    loader_->Stop();
    // Deleted by hand, ahead of QObject's clean-up of children. The view was given pointers to
    // settings_, removable_ and the loader, and those members are destroyed before that clean-up
    // would reach it.
    delete view_;
}

void CMainFrame::LoadFrameSettings() {
    settings_.Table().Load(location_.KeyFolder());
}

void CMainFrame::SaveFrameSettings() {
    settings_.Table().Save(location_.KeyFolder());
}

// Makes the action for one id and registers it in commands_ for Command, on the window so that its
// shortcut works with no menu open, and with Execute as its receiver. The id is also the text's
// resource id. A second call with the same id would replace the entry in commands_.
QAction* CMainFrame::AddCommand(int id, const QKeySequence& shortcut) {
    // String `id` is the command's text, a line break and its tool tip.
    const QString text = module_.Text(id);
    // For "Remove\nTakes photos out" newline is 6: the text is "Remove" and the tip is what
    // follows, cut to 79 characters. Without a line break indexOf gives -1 and the tip is made
    // from the text.
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    auto* action = new QAction(newline >= 0 ? text.left(newline) : text, this);
    const QString tip =
        newline >= 0 ? text.mid(newline + 1).left(79) : AccessibleLabel(action->text());
    action->setToolTip(tip);
    action->setStatusTip(tip);
    action->setData(id);
    action->setObjectName(QStringLiteral("Command%1").arg(id));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    addAction(action);
    commands_[id] = action;
    return action;
}

// Null for an id AddCommand has not seen. The tool bar and clipboard code use the result without a
// check, so an id used there has to be added in BuildCommands first.
QAction* CMainFrame::Command(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void CMainFrame::BuildCommands() {
    AddCommand(cmd::kAddPhotos, QKeySequence::Open);
    AddCommand(cmd::kAddFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    AddCommand(cmd::kImportCamera);
    AddCommand(cmd::kCheckout, QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(cmd::kSelectService);
    AddCommand(cmd::kOrderHistory, QKeySequence(Qt::CTRL | Qt::Key_H));
    AddCommand(cmd::kPreferences, QKeySequence::Preferences);
    AddCommand(cmd::kResetConfirmations);
    AddCommand(cmd::kExit, QKeySequence::Quit);
    AddCommand(cmd::kPaste, QKeySequence::Paste);
    AddCommand(cmd::kSelectAll, QKeySequence::SelectAll);
    AddCommand(cmd::kDeselectAll, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    AddCommand(cmd::kInvertSelection, QKeySequence(Qt::CTRL | Qt::Key_I));
    AddCommand(cmd::kDuplicate, QKeySequence(Qt::CTRL | Qt::Key_D));
    AddCommand(cmd::kTurnLeft, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    AddCommand(cmd::kTurnRight, QKeySequence(Qt::CTRL | Qt::Key_R));
    AddCommand(cmd::kCropView);
    AddCommand(cmd::kRemoveSelected, QKeySequence::Delete);
    AddCommand(cmd::kRemoveAll, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    AddCommand(cmd::kZoomIn, QKeySequence::ZoomIn)
        ->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    AddCommand(cmd::kZoomOut, QKeySequence::ZoomOut);
    // Thumbnails and details are one choice: choosing the current one again
    // keeps it, and a screen reader hears two options, not two switches.
    auto* modes = new QActionGroup(this);
    for (int id : {cmd::kThumbnailMode, cmd::kDetailsMode})
        modes->addAction(AddCommand(id))->setCheckable(true);
    AddCommand(cmd::kTrimMargins)->setCheckable(true);
    AddCommand(cmd::kCropOutZone)->setCheckable(true);
    AddCommand(cmd::kToolBar)->setCheckable(true);
    AddCommand(cmd::kStatusBar)->setCheckable(true);
    AddCommand(cmd::kFolderTab, QKeySequence(Qt::Key_F6))->setCheckable(true);
    AddCommand(cmd::kWebPageTab, QKeySequence(Qt::Key_F7))->setCheckable(true);
    AddCommand(cmd::kHelpFaq, QKeySequence::HelpContents);
    AddCommand(cmd::kAbout);
    AddCommand(cmd::kViewDropDown);
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu(module_.Text(ids::kStrMenuFile));
    file->addAction(Command(cmd::kAddPhotos));
    file->addAction(Command(cmd::kAddFolder));
    file->addAction(Command(cmd::kImportCamera));
    file->addSeparator();
    file->addAction(Command(cmd::kCheckout));
    file->addAction(Command(cmd::kSelectService));
    file->addAction(Command(cmd::kOrderHistory));
    file->addSeparator();
    file->addAction(Command(cmd::kPreferences));
    file->addAction(Command(cmd::kResetConfirmations));
    file->addSeparator();
    file->addAction(Command(cmd::kExit));

    QMenu* edit = menuBar()->addMenu(module_.Text(ids::kStrMenuEdit));
    edit->addAction(Command(cmd::kPaste));
    edit->addSeparator();
    for (int id : {cmd::kSelectAll, cmd::kDeselectAll, cmd::kInvertSelection})
        edit->addAction(Command(id));
    edit->addSeparator();
    for (int id : {cmd::kDuplicate, cmd::kRemoveSelected, cmd::kRemoveAll})
        edit->addAction(Command(id));
    edit->addSeparator();
    for (int id : {cmd::kCropView, cmd::kTurnLeft, cmd::kTurnRight})
        edit->addAction(Command(id));

    // Menu 123: the tool bar's view drop-down, also the View menu's head.
    viewDropDown_ = new QMenu(this);
    for (int id : {cmd::kThumbnailMode, cmd::kDetailsMode})
        viewDropDown_->addAction(Command(id));
    viewDropDown_->addSeparator();
    for (int id : {cmd::kTrimMargins, cmd::kCropOutZone})
        viewDropDown_->addAction(Command(id));

    QMenu* view = menuBar()->addMenu(module_.Text(ids::kStrMenuView));
    view->addActions(viewDropDown_->actions());
    view->addSeparator();
    view->addAction(Command(cmd::kZoomIn));
    view->addAction(Command(cmd::kZoomOut));
    view->addSeparator();
    for (int id : {cmd::kToolBar, cmd::kStatusBar, cmd::kFolderTab, cmd::kWebPageTab})
        view->addAction(Command(id));

    QMenu* help = menuBar()->addMenu(module_.Text(ids::kStrMenuHelp));
    help->addAction(Command(cmd::kHelpFaq));
    help->addSeparator();
    help->addAction(Command(cmd::kAbout));
    for (QMenu* menu : {file, edit, view, help}) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
    }
}

void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar(module_.Text(ids::kStrMainToolbar));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setAccessibleName(toolBar_->windowTitle());
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar_->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    ShowToolbarPictures();
    Command(cmd::kAddPhotos)->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    toolBar_->addAction(Command(cmd::kAddPhotos));
    for (int id : {cmd::kCheckout, cmd::kSelectService})
        toolBar_->addAction(Command(id));
    toolBar_->addSeparator();
    for (int id : {cmd::kRemoveSelected, cmd::kRemoveAll})
        toolBar_->addAction(Command(id));
    for (int id : {cmd::kTurnLeft, cmd::kTurnRight})
        toolBar_->addAction(Command(id));
    toolBar_->addSeparator();
    toolBar_->addAction(Command(cmd::kViewDropDown));
    if (auto* button =
            qobject_cast<QToolButton*>(toolBar_->widgetForAction(Command(cmd::kViewDropDown)))) {
        button->setMenu(viewDropDown_);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    toolBar_->addAction(Command(cmd::kPreferences));
    toolBar_->addAction(Command(cmd::kHelpFaq));
    // Their icons say enough and their tool tips name them; without the
    // texts the whole bar, the animation included, fits the smallest window
    // in every shipped language.
    for (int id : {cmd::kRemoveSelected, cmd::kRemoveAll, cmd::kHelpFaq, cmd::kSelectService,
                   cmd::kTurnLeft, cmd::kTurnRight, cmd::kPreferences}) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Command(id))))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    // The working animation sits at the bar's right end.
    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    animation_ = new CLumetraWorkingAnimation(module_, toolBar_);
    toolBar_->addWidget(animation_);
    for (QAction* action : toolBar_->actions()) {
        if (QWidget* w = toolBar_->widgetForAction(action)) {
            if (w->accessibleName().isEmpty() && !action->text().isEmpty())
                w->setAccessibleName(AccessibleLabel(action->text()));
            // Tool buttons take no focus by default; Tab reaches them here.
            if (qobject_cast<QToolButton*>(w))
                w->setFocusPolicy(Qt::TabFocus);
        }
    }
}

// Drawn again when the palette changes, so that they read on its background.
// The window's palette is the bar's: when the window hears of a new palette
// its children have not taken it yet.
void CMainFrame::ShowToolbarPictures() {
    const QColor text = palette().color(QPalette::WindowText);
    Command(cmd::kTurnLeft)->setIcon(TurnIcon(false, text, kToolbarIconSize));
    Command(cmd::kTurnRight)->setIcon(TurnIcon(true, text, kToolbarIconSize));
    const QImage strip = PictureForBackground(module_.Bitmap(ids::kBitmapToolbar).toImage(),
                                              palette().color(QPalette::Window));
    const int side = strip.height();
    for (std::size_t i = 0; i < std::size(kToolbarImages); ++i) {
        if (side > 0 && static_cast<int>(i + 1) * side <= strip.width())
            Command(kToolbarImages[i])
                ->setIcon(QIcon(QPixmap::fromImage(strip.copy(int(i) * side, 0, side, side))));
    }
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event can come before BuildToolBar has run, when the commands to be given icons may not
    // exist yet; toolBar_ tells the two cases apart.
    if (event->type() == QEvent::PaletteChange && toolBar_)
        ShowToolbarPictures();
}

void CMainFrame::BuildCentre() {
    static const AppSettings kNoDefaults;
    view_ =
        new CWinUIView(module_, location_, &settings_, appSettings_ ? appSettings_ : &kNoDefaults,
                       workingFolder_, removable_.get(), this);
    view_->SetLoader(loader_.get());
    view_->SetEmptyStateAction(Command(cmd::kAddPhotos));
    BuildCamera();
    workArea_ = view_;
    if (!items_)
        items_ = &view_->Workspace();
    connect(view_, &CWinUIView::ContextMenuRequested, this, &CMainFrame::ShowWorkAreaMenu);
    connect(view_, &CWinUIView::ItemsChanged, this, &CMainFrame::ScheduleRecalculation);
    connect(view_, &CWinUIView::SelectionChanged, this, &CMainFrame::UpdateCommandStates);

    tabBar_ = new CLumetraBottomTabBar(module_, workArea_, this);
    view_->SetZoomReceiver(tabBar_);
    media_ = new RemovableMediaMonitor(removable_, true, this);
    folderPane_ =
        new CFileExplorerForm(module_, location_.KeyFolder(), appSettings_, items_, media_);
    connect(folderPane_, &CFileExplorerForm::PathsAdded, this, &CMainFrame::ScheduleRecalculation);
    tabBar_->AddTab(cmd::kFolderTab, module_.Text(ids::kStrFoldersTab), folderPane_);
    webPage_ = new CStartPage(module_.Text(ids::kStrWebPane));
    webPage_->setObjectName(QStringLiteral("WebPagePane"));
    webPage_->setMinimumHeight(120);
    const QString webPageName = AccessibleLabel(Command(cmd::kWebPageTab)->text());
    webPage_->setAccessibleName(webPageName);
    tabBar_->AddTab(cmd::kWebPageTab, webPageName, webPage_);
    connect(tabBar_, &CLumetraBottomTabBar::OpenTabChanged, this, &CMainFrame::UpdateCommandStates);
    sessionNotice_ = new CSessionNotice(module_.Text(ids::kStrSignInAgain),
                                        module_.Text(ids::kStrChooseAnotherService));
    connect(sessionNotice_, &CSessionNotice::RetryRequested, this,
            &CMainFrame::SessionRestartRequested);
    connect(sessionNotice_, &CSessionNotice::ChooseRequested, this,
            &CMainFrame::ServiceChoiceRequested);
    BuildUnfinishedOrderNotice();
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sessionNotice_);
    column->addWidget(unfinishedNotice_);
    column->addWidget(tabBar_, 1);
    setCentralWidget(centre);

    // The work pane edits the selected items; its pages follow the session.
    auto* pane = new CWorkPaneForm(module_, &view_->Workspace());
    SetWorkPane(pane);
    connect(this, &CMainFrame::SessionChanged, pane, [this, pane] {
        pane->SetSession(Connection(), Currency());
        FitWorkPane();
    });
    connect(pane, &CWorkPaneForm::PriceRecalculationNeeded, this,
            &CMainFrame::ScheduleRecalculation);
    tabBar_->ZoomSlider()->setValue(settings_.mainViewZoomFactor / 10);
}

void CMainFrame::BuildStatusBar() {
    itemPane_ = new QLabel(this);
    itemPane_->setObjectName(QStringLiteral("Pane450"));
    estimatePane_ = new QLabel(this);
    estimatePane_->setObjectName(QStringLiteral("Pane451"));
    const QFontMetrics metrics(statusBar()->font());
    const int borders = statusBar()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    // The width is measured with a six-digit count, so that the panes keep their places while the
    // numbers grow.
    itemPane_->setMinimumWidth(metrics.horizontalAdvance(Format(ids::kStrItemCount, "999999")) +
                               borders + kPaneMargin);
    // No session has been set yet, so the sample amount is zero in the currency of an empty
    // session.
    estimatePane_->setMinimumWidth(
        metrics.horizontalAdvance(Format(ids::kStrPriceEstimate, "999999",
                                         FormatMoney(lumetra::Money{}, session_.currency))) +
        borders + kPaneMargin);
    itemPane_->setText(Format(ids::kStrItemCount, QString::number(items_->Count())));
    itemPane_->setAccessibleName(itemPane_->text());
    estimatePane_->setAccessibleName(estimatePane_->text());
    restoreNote_ = new QLabel(this);
    restoreNote_->setObjectName(QStringLiteral("RestoreNote"));
    // Keeps QLabel from taking anything in the note for markup.
    restoreNote_->setTextFormat(Qt::PlainText);
    restoreNote_->hide();
    // Stretch 1 gives the note the room beside the permanent panes. A temporary message, such as a
    // command's status tip, covers ordinary widgets like this one while it shows, but not the
    // permanent ones.
    statusBar()->addWidget(restoreNote_, 1);
    statusBar()->addPermanentWidget(itemPane_);
    statusBar()->addPermanentWidget(estimatePane_);
}

// The second replacement works on the result of the first, so a must not itself contain "%2".
QString CMainFrame::Format(int id, const QString& a, const QString& b) const {
    QString text = module_.Text(id);
    text.replace(QStringLiteral("%1"), a);
    return text.replace(QStringLiteral("%2"), b);
}

QString CMainFrame::ItemPaneText() const {
    return itemPane_->text();
}

QString CMainFrame::EstimatePaneText() const {
    return estimatePane_->text();
}

void CMainFrame::SetSession(Session session) {
    // A running estimate was given the old connection, so it is cancelled before session_ is
    // replaced and that connection may be released.
    estimator_.Cancel();
    session_ = std::move(session);
    // The view gets its connection before SessionChanged goes out, so that receivers of the signal
    // find view and session in step.
    view_->SetConnection(session_.connection.Get());
    webPage_->Navigate(QString::fromStdString(session_.webPage));
    UpdateCommandStates();
    ScheduleRecalculation();
    emit SessionChanged();
    // A checkout that waited for a new session goes on in it.
    if (std::exchange(checkoutAfterSession_, false) && session_.order)
        QTimer::singleShot(0, this, [this] { Execute(cmd::kCheckout); });
}

void CMainFrame::OfferWayOn(const QString& text, bool canRetry) {
    sessionNotice_->Offer(text, canRetry);
}

void CMainFrame::ClearSession() {
    sessionNotice_->hide();
    estimator_.Cancel();
    // The session start that follows logs the old connection out on its own
    // thread: nothing here may read its catalogue meanwhile.
    view_->SetConnection(nullptr);
    session_ = Session();
    UpdateCommandStates();
    emit SessionChanged();
}

void CMainFrame::SetWorkPane(QWidget* pane) {
    // Works once: a null pane and any pane after the first are ignored, and ownership of them
    // stays with the caller.
    if (workPane_ || !pane)
        return;
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("WorkSplitter"));
    splitter->setChildrenCollapsible(false);
    // The splitter takes the work area's place, stretch included.
    if (QLayout* holder = workArea_->parentWidget() ? workArea_->parentWidget()->layout() : nullptr)
        delete holder->replaceWidget(workArea_, splitter);
    // A low window (the folder browser open) scrolls the pane rather than
    // squeezing its controls over each other.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("WorkPaneScroller"));
    scroller->setWidget(pane);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, a pane narrower than its content would be cut off; FitWorkPane
    // prevents that through the scroller's minimum width.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter->addWidget(scroller);
    splitter->addWidget(workArea_);
    // The pane has factor 0 and the work area 1, so width gained by enlarging the window goes to
    // the pictures.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Both pointers are set before the call below, which returns at once while workPaneScroller_
    // is null.
    workPane_ = pane;
    workPaneScroller_ = scroller;
    FitWorkPane();
}

void CMainFrame::FitWorkPane() {
    if (!workPaneScroller_)
        return;
    // Room for a vertical scroll bar, so that one showing cuts nothing.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    workPaneScroller_->setMinimumWidth(workPane_->minimumSizeHint().width() + bar);
    auto* splitter = qobject_cast<QSplitter*>(workPaneScroller_->parentWidget());
    if (!splitter)
        return;
    // The pane grows to show its content whole (a new catalogue may bring
    // longer group names) but never narrows what the user widened, and the
    // pictures keep most of the window.
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int wanted =
        std::min(workPane_->sizeHint().width() + bar, total * kWorkPaneMaxPercent / 100);
    if (total > 0 && sizes.value(0) < wanted)
        splitter->setSizes({wanted, total - wanted});
}

// The common path after anything that can change the price. Starting a running timer begins its
// delay again, so a burst of changes leads to one estimate after the last of them. Item count and
// commands are refreshed at once, even while recalculation is switched off.
void CMainFrame::ScheduleRecalculation() {
    ItemsChanged();
    if (recalculationEnabled_)
        recalculationTimer_.start();
}

void CMainFrame::ItemsChanged() {
    itemPane_->setText(Format(ids::kStrItemCount, QString::number(items_->Count())));
    itemPane_->setAccessibleName(itemPane_->text());
    UpdateCommandStates();
}

void CMainFrame::OnRecalculationTimer() {
    itemPane_->setText(Format(ids::kStrItemCount, QString::number(items_->Count())));
    estimatePane_->setText(module_.Text(ids::kStrCalculatingPrice));
    estimatePane_->setAccessibleName(estimatePane_->text());
    if (estimator_.Running()) {
        // The timer fires again and starts the estimate once this one ended.
        estimator_.Cancel();
        return;
    }
    // Reached only when no estimate is running, so two never overlap. The quantities are asked for
    // now, not when the change was reported, and so include later changes.
    estimator_.Start(items_->Quantities(), session_.connection.Get());
    // Stopped only once an estimate has been started: after a mere cancel the timer has to keep
    // running, as its next tick is the retry.
    recalculationTimer_.stop();
}

void CMainFrame::OnEstimateFinished(const PriceEstimate& estimate) {
    // Without a connection the number of prints is still shown, but with no total, whatever the
    // estimate holds.
    const MoneyValue total = session_.connection ? estimate.total : MoneyValue::None();
    estimatePane_->setText(Format(ids::kStrPriceEstimate, QString::number(estimate.prints),
                                  FormatMoney(total, session_.currency)));
    estimatePane_->setAccessibleName(estimatePane_->text());
}

void CMainFrame::UpdateCommandStates() {
    const bool hasItems = items_->Count() > 0;
    const std::size_t selected = items_->SelectedCount();
    const bool thumbnails = settings_.mainViewMode != 0;
    auto enable = [this](int id, bool on) {
        if (QAction* a = Command(id))
            a->setEnabled(on);
    };
    auto check = [this](int id, bool on) {
        if (QAction* a = Command(id))
            a->setChecked(on);
    };
    enable(cmd::kResetConfirmations, ConfirmationStore(location_.ConfirmationFolder()).HasAny());
    enable(cmd::kRemoveSelected, selected > 0);
    enable(cmd::kDeselectAll, selected > 0);
    enable(cmd::kInvertSelection, selected > 0);
    enable(cmd::kDuplicate, selected > 0);
    for (int id : {cmd::kTurnLeft, cmd::kTurnRight, cmd::kCropView})
        enable(id, selected > 0);
    enable(cmd::kRemoveAll, hasItems);
    enable(cmd::kSelectAll, hasItems && selected < items_->Count());
    // Without a session the service can be chosen again whatever the items:
    // after a failed start it is the way to try again.
    enable(cmd::kSelectService, !hasItems || !session_.connection);
    enable(cmd::kTrimMargins, thumbnails && hasItems);
    // The wheel and the slider change the zoom too: at a limit the
    // commands do nothing rather than wait for a refresh of their states.
    enable(cmd::kZoomIn, thumbnails);
    enable(cmd::kZoomOut, thumbnails);
    enable(cmd::kCropOutZone, thumbnails && hasItems);
    enable(cmd::kCheckout, hasItems && session_.order);
    enable(cmd::kPaste, CanPaste());
    check(cmd::kThumbnailMode, thumbnails);
    check(cmd::kDetailsMode, !thumbnails);
    check(cmd::kTrimMargins, settings_.displayTrimMargins != 0);
    check(cmd::kCropOutZone, settings_.displayCropOutZone != 0);
    check(cmd::kToolBar, toolBar_ && !toolBar_->isHidden());
    check(cmd::kStatusBar, !statusBar()->isHidden());
    if (tabBar_) {
        check(cmd::kFolderTab, tabBar_->IsOpen(cmd::kFolderTab));
        check(cmd::kWebPageTab, tabBar_->IsOpen(cmd::kWebPageTab));
    }
}

void CMainFrame::Execute(int id) {
    switch (id) {
    case cmd::kFolderTab:
    case cmd::kWebPageTab:
        tabBar_->ToggleTab(id);
        break;
    case cmd::kResetConfirmations: {
        std::int32_t ignoreFolderDrop = 0;
        ResetConfirmations(location_, &ignoreFolderDrop);
        view_->Workspace().SetIgnoreFolderDrop(ignoreFolderDrop != 0);
        ShowInformation(module_.Text(ids::kStrConfirmationsReset));
        break;
    }
    case cmd::kThumbnailMode:
        settings_.mainViewMode = 1;
        view_->ApplyMode();
        break;
    case cmd::kDetailsMode:
        settings_.mainViewMode = 0;
        view_->ApplyMode();
        break;
    case cmd::kZoomIn:
    case cmd::kZoomOut:
        view_->ZoomBy(id == cmd::kZoomIn ? 1 : -1);
        break;
    case cmd::kTrimMargins:
        settings_.displayTrimMargins = settings_.displayTrimMargins ? 0 : 1;
        view_->ApplyDisplaySettings();
        break;
    case cmd::kCropOutZone:
        settings_.displayCropOutZone = settings_.displayCropOutZone ? 0 : 1;
        view_->ApplyDisplaySettings();
        break;
    case cmd::kPaste:
        view_->Paste(QGuiApplication::clipboard()->mimeData());
        break;
    case cmd::kRemoveSelected:
        items_->RemoveSelected();
        ScheduleRecalculation();
        break;
    case cmd::kRemoveAll:
        items_->RemoveAll();
        ScheduleRecalculation();
        break;
    case cmd::kOrderHistory:
        OnOrderHistory();
        break;
    case cmd::kDuplicate:
        items_->DuplicateSelected();
        ScheduleRecalculation();
        break;
    case cmd::kTurnLeft:
    case cmd::kTurnRight:
        view_->Workspace().Turn(view_->Workspace().SelectedItems(), id == cmd::kTurnRight ? 1 : -1);
        break;
    case cmd::kCropView:
        view_->OpenCropViewOfSelection();
        break;
    case cmd::kSelectAll:
        items_->SelectAll();
        break;
    case cmd::kDeselectAll:
        items_->DeselectAll();
        break;
    case cmd::kInvertSelection:
        items_->InvertSelection();
        break;
    case cmd::kSelectService:
        OnSelectService();
        break;
    case cmd::kAddPhotos:
    case cmd::kAddFolder:
        OnAddPhotos(id == cmd::kAddFolder);
        break;
    case cmd::kCheckout:
        OnCheckout();
        break;
    case cmd::kImportCamera:
        OnImportCamera();
        break;
    case cmd::kToolBar:
        toolBar_->setVisible(toolBar_->isHidden());
        break;
    case cmd::kStatusBar:
        statusBar()->setVisible(statusBar()->isHidden());
        break;
    case cmd::kViewDropDown:
        viewDropDown_->popup(QCursor::pos());
        break;
    case cmd::kHelpFaq:
        OpenFaq();
        break;
    case cmd::kAbout: {
        CAboutDlg about(module_, QString::fromStdString(session_.webPage), this);
        about.exec();
        break;
    }
    case cmd::kPreferences:
        OnPreferences();
        break;
    case cmd::kExit:
        close();
        break;
    default:
        break;
    }
    UpdateCommandStates();
}

void CMainFrame::ShowInformation(const QString& text, const QString& caption) {
    MessageBoxRequest box;
    box.text = text;
    box.caption = caption.isEmpty() ? module_.Text(ids::kStrAppCaption) : caption;
    box.icon = MessageBoxRequest::Icon::Information;
    box.owner = this;
    MessageBoxPresenter::Show(box);
}

void CMainFrame::ShowUpdateNotice() {
    // An earlier notice is closed first, so that two do not show together.
    if (updateNotice_)
        updateNotice_->close();
    updateNotice_ = new CUpdateNotice(module_.Text(ids::kStrUpdateNoticeTitle),
                                      module_.Text(ids::kStrUpdateNoticeText),
                                      module_.Text(ids::kStrUpdateNoticeClose), tabBar_);
    // Gone the next time a pane of the bar opens or closes.
    connect(tabBar_, &CLumetraBottomTabBar::OpenTabChanged, updateNotice_, &QWidget::close);
    updateNotice_->show();
}

void CMainFrame::OpenFaq() {
    QUrl site(QString::fromStdString(UpdateSettings::Load(location_.KeyFolder()).productWebSite));
    // An address from the settings is used only if it parses and counts as a web address;
    // otherwise the built-in one takes its place, so an empty setting still leads somewhere.
    if (!site.isValid() || !Download::IsWebAddress(site.toString().toStdString())) {
        site = QUrl(QString::fromLatin1(UpdateSettings::kDefaultProductWebSite));
    }
    QUrl faq = site;
    // Trailing slashes go before the page is added: "/shop/" and "/shop" both give
    // "/shop/faq.php", and "/" gives "/faq.php" rather than "//faq.php".
    faq.setPath(site.path().remove(QRegularExpression(QStringLiteral("/+$"))) +
                QLatin1String(kFaqPath));
    // setPath leaves the query and fragment of the configured address in place, so both are set
    // anew.
    faq.setQuery(QString());
    faq.setFragment(QLatin1String(kFaqFragment));
    QDesktopServices::openUrl(faq);
}

// Needs view_, which is why the constructor begins listening to the clipboard only after
// BuildCentre.
bool CMainFrame::CanPaste() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && view_->CanPaste(clipboard->mimeData());
}

void CMainFrame::ShowWorkAreaMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    // A 0 in this list stands for a separator, so no command shown here may have that id.
    for (int id : {cmd::kPaste, 0, cmd::kSelectAll, cmd::kDeselectAll, cmd::kInvertSelection, 0,
                   cmd::kDuplicate, cmd::kRemoveSelected, cmd::kRemoveAll}) {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addAction(Command(id));
    }
    // This menu is not among those that refresh on aboutToShow, so the states are brought up to
    // date by hand. exec returns when the menu has closed, which lets it live on the stack.
    UpdateCommandStates();
    menu.exec(globalPosition);
}

void CMainFrame::OnSelectService() {
    // The opposite of the condition that enables the command, tested again in case the action's
    // state is out of date.
    if (items_->Count() > 0 && session_.connection)
        return;
    // Choosing a service by hand gives up a checkout that waits for a session; otherwise
    // SetSession would resume it in the newly chosen one.
    checkoutAfterSession_ = false;
    // Written before the dialog runs, because LoadFrameSettings reads the same folder afterwards
    // and would otherwise replace this window's unsaved changes with older values.
    SaveFrameSettings();
    lumetra::VARIANT_BOOL open = lumetra::VARIANT_FALSE;
    // Covers three cases: no connection, a failed query and a closed connection. The order counts,
    // since get_IsOpen may be called only when a connection exists.
    if (!session_.connection || lumetra::Failed(session_.connection->get_IsOpen(&open)) ||
        open == lumetra::VARIANT_FALSE) {
        // Nothing to choose from yet: a new session start opens the
        // connection and asks then.
        emit SessionRestartRequested();
        return;
    }
    CSelectServiceDlg dialog(session_.connection.Get(), false, module_, location_.KeyFolder(),
                             appSettings_, languageCode_, this);
    if (dialog.Run() != QDialog::Accepted)
        return;
    // Runs before the restart is requested, so that whoever answers the signal finds the settings
    // as they stand after the dialog.
    LoadFrameSettings();
    emit SessionRestartRequested();
}

void CMainFrame::OnAddPhotos(bool folder) {
    std::string lastFolder;
    SettingsTable remembered;
    // Ties the name to lastFolder itself: Load fills the string, and Save below writes what it
    // holds by then. The string is declared before the table so that it outlives it.
    remembered.Text(names::kAddPhotosLastFolder, &lastFolder, kLastFolderUnits);
    remembered.Load(location_.KeyFolder());
    QString start = QString::fromStdString(lastFolder);
    // Nothing remembered, or a folder that has since been deleted or unmounted, leads to the
    // default start folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = UserFolders::Start();

    // Qt picks the desktop's own chooser (through the portal where there is
    // one) and falls back to its own.
    QFileDialog dialog(
        this, module_.Text(folder ? ids::kStrAddFolderCaption : ids::kStrAddPhotosCaption));
    dialog.setObjectName(QStringLiteral("AddPhotosDialog"));
    dialog.setDirectory(start);
    if (folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(
            module_.Text(ids::kStrPhotoFilter).replace(QStringLiteral("%1"), PhotoPatterns()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(QDir::cleanPath(file).toStdString());
    if (paths.empty())
        return;

    // For a folder the choice itself is remembered, for files the folder they were picked in. A
    // cancelled dialog has returned above, so it leaves the old value in place.
    lastFolder = folder ? paths.front() : dialog.directory().absolutePath().toStdString();
    remembered.Save(location_.KeyFolder());
    // The same way in as a drop or a paste: the same questions, working
    // copies of removable media, the adding off the GUI thread.
    items_->AddPaths(paths);
    ScheduleRecalculation();
}

void CMainFrame::OnPreferences() {
    AppSettings scratch;
    // Without application settings the dialog works on a scratch object that is gone when this
    // method returns.
    AppSettings& app = appSettings_ ? *appSettings_ : scratch;
    CPreferencesDialog dialog(module_, location_.KeyFolder(), app, settings_,
                              PreferenceChoices::FromConnection(session_.connection.Get()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog was accepted, so that thumbnail writing follows the choice just made.
    SharedThumbnails::SetWriting(app.thumbnailsWriteShared != 0);
    if (dialog.DisplayChanged()) {
        // The cells draw from their own copy of the display values; turning
        // the crop bars off also centres every crop again.
        view_->ApplyDisplaySettings();
        UpdateCommandStates();
        emit DisplaySettingsChanged();
    }
    // SetWorkPane takes any widget, so the type is checked here; the cast also gives null when
    // there is no pane.
    if (auto* pane = qobject_cast<CWorkPaneForm*>(workPane_))
        pane->RefreshSummary();
}

// Handles the application's own event types and leaves the rest to QMainWindow. The static casts
// rely on events of these types being MessageEvent objects, so a plain QEvent must not be sent
// with one of them.
bool CMainFrame::event(QEvent* event) {
    const auto type = event->type();
    if (type == RegisteredMessages::Type(Message::Busy)) {
        const auto* message = static_cast<MessageEvent*>(event);
        // Nonzero means that a job begins, 0 that one ends. Jobs may overlap: begin, begin, end
        // leaves the count at 1 and the animation running, and the next end stops it. An end
        // without a begin is ignored, so the count stays at 0 or above.
        if (message->WParam() != 0) {
            if (++busyCount_ == 1)
                animation_->Start();
        } else if (busyCount_ > 0) {
            if (--busyCount_ == 0)
                animation_->Stop();
        }
        return true;
    }
    if (type == RegisteredMessages::Type(Message::PriceRecalculation)) {
        const auto* message = static_cast<MessageEvent*>(event);
        // WParam 1 sets whether changes lead to estimates, with LParam as the switch; any other
        // value reports a change. Switching off leaves a timer that already runs alone, and
        // switching on starts none.
        if (message->WParam() == 1)
            recalculationEnabled_ = message->LParam() != 0;
        else
            ScheduleRecalculation();
        return true;
    }
    if (type == RegisteredMessages::Type(Message::ZoomSliderStopped)) {
        view_->SetZoom(static_cast<int>(static_cast<MessageEvent*>(event)->LParam()));
        return true;
    }
    if (type == RegisteredMessages::Type(Message::DeactivateBottomTab)) {
        if (updateNotice_)
            updateNotice_->close();
        tabBar_->CloseOpenTab();
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::KeepWork(std::vector<SavedItem> saved, std::vector<SetAsideState> setAside,
                          int fromCopies) {
    if (!view_)
        return;
    CWorkspace& workspace = view_->Workspace();
    const QString unread = SetAsideNote(setAside, fromCopies);
    if (!unread.isEmpty()) {
        QStringList kept;
        for (const SetAsideState& state : setAside)
            kept << Format(ids::kStrWorkKeptAs, QString::fromStdString(state.file.string()));
        restoreNote_->setToolTip(kept.join(QLatin1Char('\n')));
        ShowRestoreNote(unread);
    }
    connect(&workspace, &CWorkspace::Restored, this, [this, unread](int restored, int missing) {
        if (restored == 0 && missing == 0)
            return;
        QString note =
            unread.isEmpty() ? Format(ids::kStrWorkRestored, QString::number(restored)) : unread;
        if (missing > 0)
            note += QLatin1Char(' ') + Format(ids::kStrWorkMissing, QString::number(missing));
        ShowRestoreNote(note);
    });
    auto hideWhenEmpty = [this] {
        if (view_->Workspace().Count() == 0)
            restoreNote_->hide();
    };
    connect(workspace.Model(), &QAbstractItemModel::rowsRemoved, restoreNote_, hideWhenEmpty);
    connect(workspace.Model(), &QAbstractItemModel::modelReset, restoreNote_, hideWhenEmpty);
    workspace.KeepState(std::move(saved));
}

QString CMainFrame::SetAsideNote(const std::vector<SetAsideState>& setAside, int fromCopies) const {
    if (setAside.empty())
        return {};
    const bool newer = std::all_of(setAside.begin(), setAside.end(),
                                   [](const SetAsideState& state) { return state.newer; });
    QString note = module_.Text(newer ? ids::kStrWorkNewer : ids::kStrWorkDamaged);
    if (fromCopies > 0)
        note += QLatin1Char(' ') + Format(ids::kStrWorkCopiesBack, QString::number(fromCopies));
    return note;
}

void CMainFrame::ShowRestoreNote(const QString& note) {
    restoreNote_->setText(note);
    restoreNote_->setAccessibleName(note);
    restoreNote_->setAccessibleDescription(restoreNote_->toolTip());
    restoreNote_->show();
}

void CMainFrame::KeepWorkForNextStart() {
    workKept_ = true;
    if (view_)
        view_->Workspace().KeepForNextStart();
}

QString CMainFrame::RestoreNoteText() const {
    // Hiding the label does not clear its text, so the hidden state decides whether there is a
    // note.
    return restoreNote_->isHidden() ? QString() : restoreNote_->text();
}

void CMainFrame::CloseWithoutQuestion() {
    // close() runs closeEvent before it returns, so the flag is down for this one attempt, and a
    // later close asks again.
    askOnClose_ = false;
    close();
    askOnClose_ = true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (items_->Count() > 0 && askOnClose_) {
        // Keeping is the default and the only answer remembered: the
        // pictures go only when the user says so, each time.
        CQuestionDialogYNC question(ids::kStrCloseCaption, ids::kStrCloseQuestion,
                                    location_.ConfirmationFolder(), module_, this);
        question.RememberOnly(kAnswerYes, ids::kStrCloseDontAsk);
        const int answer = question.Run();
        if (answer != kAnswerYes && answer != kAnswerNo) {
            event->ignore();
            return;
        }
        if (answer == kAnswerYes)
            KeepWorkForNextStart();
    }
    if (!view_->InThumbnailMode())
        view_->SaveColumnLayout();
    loader_->Stop();
    items_->RemoveAllWithoutQuestion();
    estimator_.Cancel();
    SaveWindowPlacement(location_.KeyFolder(), CurrentPlacement(this));
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

} // namespace orbisend
