#include "panes/CFileExplorerForm.h"

#include "panes/FolderIconProvider.h"
#include "panes/FolderThumbnailCache.h"
#include "panes/FolderTreeModel.h"
#include "panes/FolderViewModel.h"
#include "panes/UserFolders.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "workspace/IWorkspaceItems.h"
#include "workspace/RemovableMedia.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orbisend {

namespace {

constexpr int kIconSize = 16;
constexpr int kGridSpacing = 24;

// The slash is added before comparing so that "/media/card2" does not count as inside
// "/media/card". The root needs its own branch, because "/" plus a slash would match no ordinary
// path.
bool IsInside(const QString& folder, const QString& root) {
    if (root == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// Ties the setting's name to the caller's variable, so loading and saving use the same entry.
SettingsTable PaneTable(std::int32_t* displayFolders) {
    SettingsTable table;
    table.Number(names::kFileExplorerDisplayFolders, displayFolders);
    return table;
}

} // namespace

CFileExplorerForm::CFileExplorerForm(const ResourceModule& module, std::filesystem::path keyFolder,
                                     const AppSettings* appSettings, IWorkspaceItems* items,
                                     RemovableMediaMonitor* monitor, QWidget* parent)
    : QWidget(parent), module_(module), keyFolder_(std::move(keyFolder)), appSettings_(appSettings),
      items_(items) {
    setObjectName(QStringLiteral("Lumetra_FileExplorer"));
    setAccessibleName(module_.Text(ids::kStrFoldersTab));
    PaneTable(&displayFolders_).Load(keyFolder_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    layout->addLayout(top);
    BuildToolBar();
    BuildAddress();
    BuildViews();
    top->addWidget(findChild<QToolBar*>(QStringLiteral("FolderToolBar")));
    top->addWidget(address_, 1);
    top->addWidget(findChild<QToolBar*>(QStringLiteral("AddressToolBar")));
    layout->addWidget(splitter_, 1);

    selectionTimer_.setSingleShot(true);
    selectionTimer_.setInterval(kSelectionDelayMs);
    connect(&selectionTimer_, &QTimer::timeout, this, &CFileExplorerForm::UpdateButtons);
    if (monitor) {
        auto showMedia = [this, monitor] {
            QSet<QString> media;
            for (const auto& [folder, removable] : monitor->Media())
                if (removable)
                    media.insert(QString::fromStdString(folder));
            icons_->SetMedia(std::move(media));
        };
        showMedia();
        connect(monitor, &RemovableMediaMonitor::Notice, this, showMedia);
        connect(monitor, &RemovableMediaMonitor::Notice, this, &CFileExplorerForm::Navigate);
    }

    // The root is where the history starts; then the pictures.
    GoTo(QStringLiteral("/"), false);
    history_.Clear();
    GoTo(UserFolders::Start(), true);
    ApplyTreeShown();
    UpdateButtons();
}

CFileExplorerForm::~CFileExplorerForm() {
    PaneTable(&displayFolders_).Save(keyFolder_);
    delete viewModel_;
    delete treeModel_;
}

QAction* CFileExplorerForm::AddCommand(int id, int textId, QIcon icon) {
    // Text, a line break and the tool tip; a text that is missing shows "?".
    QString text = module_.Text(textId);
    if (text.isEmpty())
        text = QStringLiteral("?");
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    auto* action = new QAction(icon, newline >= 0 ? text.left(newline) : text, this);
    // "Up\nParent folder" gives the text "Up" and the tip "Parent folder". Without a line break
    // the whole text serves as both, and the tip is cut to 79 characters.
    action->setToolTip((newline >= 0 ? text.mid(newline + 1) : action->text()).left(79));
    action->setObjectName(QStringLiteral("Command%1").arg(id));
    commands_[id] = action;
    return action;
}

// Gives null for an id that was not added, and the callers use the result unchecked. BuildToolBar
// must therefore have added the command first.
QAction* CFileExplorerForm::Command(int id) const {
    return commands_.value(id);
}

void CFileExplorerForm::BuildToolBar() {
    QStyle* s = style();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("FolderToolBar"));
    bar->setAccessibleName(module_.Text(ids::kStrFoldersTab));
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addAction(AddCommand(kBack, ids::kStrFolderBack, s->standardIcon(QStyle::SP_ArrowBack)));
    bar->addAction(
        AddCommand(kUp, ids::kStrFolderUp, s->standardIcon(QStyle::SP_FileDialogToParent)));
    bar->addSeparator();
    QAction* tree = AddCommand(kToggleTree, ids::kStrFolderTree,
                               s->standardIcon(QStyle::SP_FileDialogListView));
    tree->setCheckable(true);
    bar->addAction(tree);
    bar->addSeparator();
    places_ = new QMenu(this);
    places_->setObjectName(QStringLiteral("PlacesMenu"));
    QAction* placesAction =
        AddCommand(kPlaces, ids::kStrFolderPlaces, s->standardIcon(QStyle::SP_DirHomeIcon));
    placesAction->setMenu(places_);
    bar->addAction(placesAction);
    // The bar creates a button when the action is added, so it can be adjusted from here on.
    // Instant popup opens the menu on a plain click, as the action has no handler of its own.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(placesAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The menu is filled just before it opens, so it reflects the user's folders at that moment.
    connect(places_, &QMenu::aboutToShow, this, &CFileExplorerForm::ShowPlaces);
    bar->addSeparator();
    QAction* add =
        AddCommand(kAdd, ids::kStrFolderAdd, s->standardIcon(QStyle::SP_DialogApplyButton));
    bar->addAction(add);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(add)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* addressBar = new QToolBar(this);
    addressBar->setObjectName(QStringLiteral("AddressToolBar"));
    addressBar->setAccessibleName(module_.Text(ids::kStrFolderAddress));
    addressBar->setIconSize(QSize(kIconSize, kIconSize));
    addressBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addressBar->addAction(
        AddCommand(kGo, ids::kStrFolderGo, s->standardIcon(QStyle::SP_ArrowForward)));

    connect(Command(kBack), &QAction::triggered, this, &CFileExplorerForm::OnBack);
    connect(Command(kUp), &QAction::triggered, this, &CFileExplorerForm::OnUp);
    connect(tree, &QAction::triggered, this, &CFileExplorerForm::ToggleTree);
    connect(add, &QAction::triggered, this, [this] { Open(true); });
    connect(Command(kGo), &QAction::triggered, this, &CFileExplorerForm::OnGo);
    // Buttons made by a tool bar take no keyboard focus by themselves, and those showing an icon
    // alone have no visible text. Both are set here so the commands can be reached with Tab and
    // read aloud.
    for (QToolBar* b : {bar, addressBar}) {
        for (QAction* action : b->actions()) {
            QWidget* w = b->widgetForAction(action);
            if (!w || action->isSeparator())
                continue;
            w->setAccessibleName(action->text());
            w->setFocusPolicy(Qt::TabFocus);
        }
    }
}

void CFileExplorerForm::BuildAddress() {
    address_ = new QComboBox(this);
    address_->setObjectName(QStringLiteral("AddressBox"));
    address_->setAccessibleName(module_.Text(ids::kStrFolderAddress));
    address_->setEditable(true);
    // Without this, Enter could add the typed text to the list, which is meant to hold just the
    // folder chain.
    address_->setInsertPolicy(QComboBox::NoInsert);
    // The width follows a fixed number of characters, so a long path does not widen the pane.
    address_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    address_->setMinimumContentsLength(16);
    address_->lineEdit()->setMaxLength(kAddressLimit);
    address_->lineEdit()->setAccessibleName(address_->accessibleName());
    // Keys reach the combo box, which has the focus, and it passes them on
    // to its edit field by a direct call that no filter sees: Enter and
    // Escape are taken at the combo box.
    address_->installEventFilter(this);
    // textEdited is sent for the user's typing but not for text set by the program, so SetAddress
    // does not mark the address as edited.
    connect(address_->lineEdit(), &QLineEdit::textEdited, this, [this] { addressEdited_ = true; });
    connect(address_, &QComboBox::activated, this, &CFileExplorerForm::OnAddressChosen);
}

void CFileExplorerForm::BuildViews() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("FolderSplitter"));
    splitter_->setChildrenCollapsible(false);

    // Folders only, hidden ones left out; the model reads each folder on a
    // thread of its own when it is first expanded.
    icons_ = std::make_unique<FolderIconProvider>();
    treeModel_ = new FolderTreeModel(icons_.get(), this);
    tree_ = new QTreeView(splitter_);
    tree_->setObjectName(QStringLiteral("FolderTree"));
    tree_->setAccessibleName(module_.Text(ids::kStrFolderTreeName));
    tree_->setModel(treeModel_);
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(kSplitterMinimum);
    tree_->setUniformRowHeights(true);
    tree_->setFocusPolicy(Qt::StrongFocus);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CFileExplorerForm::OnTreeSelection);

    thumbnails_ = new FolderThumbnailCache(kThumbnailSide, this);
    viewModel_ = new FolderViewModel(thumbnails_, icons_.get(), this);
    view_ = new QListView(splitter_);
    view_->setObjectName(QStringLiteral("FolderView"));
    view_->setAccessibleName(module_.Text(ids::kStrFolderViewName));
    view_->setModel(viewModel_);
    view_->setViewMode(QListView::IconMode);
    view_->setResizeMode(QListView::Adjust);
    view_->setMovement(QListView::Static);
    view_->setUniformItemSizes(true);
    view_->setWordWrap(true);
    view_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    view_->setGridSize(QSize(kThumbnailSide + kGridSpacing * 2, kThumbnailSide + kGridSpacing * 2));
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragged onto the work area, the photos are added as a drop adds them.
    view_->setDragEnabled(true);
    view_->setDefaultDropAction(Qt::CopyAction);
    view_->setAcceptDrops(false);
    view_->setMinimumWidth(kSplitterMinimum);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_, &QAbstractItemView::activated, this, [this] { Open(false); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionTimer_.start(); });
    splitter_->addWidget(tree_);
    splitter_->addWidget(view_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kSplitterMinimum + 40, 600});
}

// A filter runs before the watched widget handles the event, so the modifiers are already stored
// when activation calls Open. Returning true stops a key here; the other events continue on their
// way.
bool CFileExplorerForm::eventFilter(QObject* watched, QEvent* event) {
    // The view's activation comes without its keys; Alt decides between
    // going into a folder and adding it.
    if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress)
        openModifiers_ = static_cast<QInputEvent*>(event)->modifiers();
    if (watched == address_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnGo();
            return true;
        }
        // Escape restores the current path only after typing. Otherwise it passes on, so whatever
        // else reacts to it still can.
        if (key == Qt::Key_Escape && addressEdited_) {
            SetAddress(current_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns false and changes nothing when the target is not an existing folder. What goes into the
// history is the folder being left, not the new one.
bool CFileExplorerForm::GoTo(const QString& folder, bool record) {
    const QString target = QDir::cleanPath(folder);
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return false;
    if (record && !current_.isEmpty())
        history_.Append(current_);
    ShowFolder(target);
    UpdateButtons();
    return true;
}

void CFileExplorerForm::ShowFolder(const QString& folder) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    navigating_ = true;
    current_ = folder;
    thumbnails_->CancelPending();
    viewModel_->SetFolder(folder);
    view_->clearSelection();
    const QModelIndex item = treeModel_->IndexOf(folder);
    tree_->setCurrentIndex(item);
    tree_->expand(item);
    tree_->scrollTo(item);
    SetAddress(folder);
    navigating_ = false;
    QApplication::restoreOverrideCursor();
}

void CFileExplorerForm::SetAddress(const QString& folder) {
    // The chain from the root down to the folder, each indented by its depth.
    QStringList chain;
    for (QDir dir(folder);; dir.cdUp()) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot())
            break;
    }
    // Runs both within ShowFolder, where the flag is already set, and by itself. Putting back the
    // former value instead of false keeps ShowFolder's guard up until it is done.
    const bool wasNavigating = std::exchange(navigating_, true);
    address_->clear();
    // For "/home/anna" the entries are the computer, "home" and "anna", indented by 0, 2 and 4
    // spaces. The full path travels as item data, which OnAddressChosen reads.
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString& path = chain[depth];
        const QString name =
            depth == 0 ? module_.Text(ids::kStrFolderComputer) : QDir(path).dirName();
        address_->addItem(icons_->icon(QFileIconProvider::Folder),
                          QString(depth * 2, QLatin1Char(' ')) + name, path);
    }
    address_->setCurrentIndex(int(chain.size()) - 1);
    // Must follow setCurrentIndex, which puts the indented entry name into the edit field.
    address_->setEditText(QDir::toNativeSeparators(folder));
    navigating_ = wasNavigating;
    addressEdited_ = false;
}

void CFileExplorerForm::OnTreeSelection() {
    if (navigating_ || treeModel_->Removing())
        return;
    const QString folder = treeModel_->FilePath(tree_->currentIndex());
    if (folder != current_)
        GoTo(folder, true);
}

void CFileExplorerForm::OnAddressChosen(int index) {
    if (navigating_)
        return;
    const QString folder = address_->itemData(index).toString();
    // Choosing an entry leaves its indented name in the edit field. When the folder is the current
    // one or cannot be entered, no navigation replaces that text, so the address is written again
    // below.
    if (folder != current_ && GoTo(folder, true))
        return;
    SetAddress(current_);
}

void CFileExplorerForm::OnGo() {
    // An address nobody has typed in already names the current folder, so there is nowhere to go.
    if (!addressEdited_) {
        MakeBeep(Beep::Information);
        return;
    }
    QString typed = address_->currentText().trimmed();
    // "~/Pictures" becomes the home folder followed by "/Pictures". A form such as "~anna" is not
    // expanded and then fails the absolute path test.
    if (typed.startsWith(QLatin1String("~/")) || typed == QLatin1String("~"))
        typed = QDir::homePath() + typed.mid(1);
    const QString folder = QDir::cleanPath(typed);
    // A relative path would depend on the program's working directory, so it is refused like a
    // missing folder. The typed text stays in place for correction.
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        MakeBeep(Beep::Error);
        return;
    }
    if (folder == current_) {
        MakeBeep(Beep::Information);
        return;
    }
    GoTo(folder, true);
}

// Uses ShowFolder and not GoTo, so that going back does not record the folder being left. An empty
// answer from the history means there is nothing to return to.
void CFileExplorerForm::OnBack() {
    const QString folder = history_.TakeBack();
    if (folder.isEmpty())
        return;
    // A folder gone meanwhile (its medium left) keeps the current one.
    if (QFileInfo(folder).isDir())
        ShowFolder(folder);
    else
        MakeBeep(Beep::Error);
    UpdateButtons();
}

void CFileExplorerForm::OnUp() {
    QDir parent(current_);
    if (parent.isRoot() || !parent.cdUp())
        return;
    GoTo(parent.absolutePath(), true);
}

// Saved at once, so the choice does not depend on the destructor being reached.
void CFileExplorerForm::ToggleTree() {
    displayFolders_ = displayFolders_ ? 0 : 1;
    ApplyTreeShown();
    PaneTable(&displayFolders_).Save(keyFolder_);
}

void CFileExplorerForm::ApplyTreeShown() {
    tree_->setVisible(displayFolders_ != 0);
    Command(kToggleTree)->setChecked(displayFolders_ != 0);
}

void CFileExplorerForm::ShowPlaces() {
    places_->clear();
    // A place without a folder gets no entry. The folder is captured by value because the action
    // outlives this call.
    auto add = [this](const QString& text, const QString& folder) {
        if (folder.isEmpty())
            return;
        QAction* action = places_->addAction(icons_->icon(QFileInfo(folder)), text);
        action->setData(folder);
        connect(action, &QAction::triggered, this, [this, folder] { Navigate(0, folder); });
    };
    auto named = [](const QString& folder) { return QDir(folder).dirName(); };
    const QString desktop = UserFolders::Desktop();
    const QString documents = UserFolders::Documents();
    const QString pictures = UserFolders::Pictures();
    const QString share = UserFolders::PublicShare();
    add(named(desktop), desktop);
    add(module_.Text(ids::kStrFolderComputer), QStringLiteral("/"));
    add(named(documents), documents);
    add(named(pictures), pictures);
    if (!share.isEmpty()) {
        places_->addSeparator();
        add(named(share), share);
    }
}

QStringList CFileExplorerForm::SelectedPaths() const {
    // The selection model lists items in no dependable order; sorting by row adds the pictures in
    // the order the view shows them.
    QModelIndexList rows = view_->selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows)
        if (row.column() == 0)
            paths << viewModel_->FilePath(row);
    return paths;
}

// The Add button passes true, an activation in the view false. Double-clicking a folder enters it,
// with Alt held it is added instead, and activating a picture adds the whole selection. The beep
// for an empty selection belongs to the button alone.
void CFileExplorerForm::Open(bool adding) {
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) {
        if (adding)
            MakeBeep(Beep::Information);
        return;
    }
    // Just the first selected path decides; if it is a folder, the rest of the selection is
    // ignored.
    if (!adding && !(openModifiers_ & Qt::AltModifier) && QFileInfo(paths.first()).isDir()) {
        Navigate(0, paths.first());
        return;
    }
    if (!items_)
        return;
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(path.toStdString());
    items_->AddPaths(files);
    // Sent after AddPaths has returned, and not at all when there is no workspace to add to.
    emit PathsAdded();
}

// Runs after navigation and, through the timer, after selection changes, since it depends on the
// history, the current folder and the selection.
void CFileExplorerForm::UpdateButtons() {
    Command(kBack)->setEnabled(history_.CanGoBack());
    Command(kUp)->setEnabled(!QDir(current_).isRoot());
    Command(kAdd)->setEnabled(view_->selectionModel()->hasSelection());
}

// Without settings the pane behaves as if the option were on.
bool CFileExplorerForm::AutoNavigation() const {
    return !appSettings_ || appSettings_->pnpAutoNavigation != 0;
}

// Takes the monitor's notices as well as the pane's own requests, which use event 0 and so do not
// depend on the automatic navigation setting.
void CFileExplorerForm::Navigate(int event, const QString& path) {
    switch (event) {
    case 0:
        GoTo(path, true);
        break;
    case RemovableMediaMonitor::MediaInserted:
    case RemovableMediaMonitor::DriveAdded:
        if (AutoNavigation())
            GoTo(path, true);
        break;
    case RemovableMediaMonitor::MediaRemoved:
    case RemovableMediaMonitor::DriveRemoved:
        // The pane moves away only if it is showing something on the removed medium. The empty
        // path is excluded first, because IsInside would find every absolute folder inside an
        // empty root.
        if (!path.isEmpty() && IsInside(current_, QDir::cleanPath(path)))
            GoTo(UserFolders::Start(), true);
        break;
    default:
        break;
    }
}

// The system beep sounds the same for both kinds, so the signal carries the difference.
void CFileExplorerForm::MakeBeep(Beep kind) {
    QApplication::beep();
    emit Beeped(kind);
}

} // namespace orbisend
