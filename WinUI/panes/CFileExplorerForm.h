// The folder browsing pane of the bottom tab bar: a folder tree, the
// current folder's sub-folders and pictures as thumbnails, an address box,
// Back, Up, the tree switch, the places menu and Add. Picked files go to
// the window's items as a drop would; the pane follows media and drives
// coming and going.
#pragma once

#include "panes/FolderHistory.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>

class QAction;
class QComboBox;
class QListView;
class QMenu;
class QSplitter;
class QTreeView;

namespace orbisend {

class FolderIconProvider;
class FolderThumbnailCache;
class FolderTreeModel;
class FolderViewModel;
class IWorkspaceItems;
class RemovableMediaMonitor;
class ResourceModule;
struct AppSettings;

class CFileExplorerForm : public QWidget {
    Q_OBJECT
public:
    // Commands of the pane.
    static constexpr int kBack = 110;
    static constexpr int kUp = 111;
    static constexpr int kToggleTree = 112;
    static constexpr int kAdd = 113;
    static constexpr int kGo = 114;
    static constexpr int kPlaces = 115;
    static constexpr int kSplitterMinimum = 200;
    static constexpr int kThumbnailSide = 96;
    static constexpr int kSelectionDelayMs = 200;
    static constexpr int kAddressLimit = 259;

    enum class Beep { Information, Error };
    Q_ENUM(Beep)

    // `appSettings` gives PnP.AutoNavigation at each notice and may be null
    // (then the pane follows new media); `monitor` may be null.
    CFileExplorerForm(const ResourceModule& module, std::filesystem::path keyFolder,
                      const AppSettings* appSettings, IWorkspaceItems* items,
                      RemovableMediaMonitor* monitor, QWidget* parent = nullptr);
    ~CFileExplorerForm() override;

    QString CurrentFolder() const { return current_; }
    bool TreeShown() const { return displayFolders_ != 0; }
    QAction* Command(int id) const;
    FolderThumbnailCache* Thumbnails() const { return thumbnails_; }

public slots:
    // A notice about a folder: 0 go there, 32 media inserted, 64 media
    // removed, 128 drive removed, 256 drive added.
    void Navigate(int event, const QString& path);

signals:
    void Beeped(Beep kind);
    // Files and folders went to the items.
    void PathsAdded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildAddress();
    void BuildViews();
    QAction* AddCommand(int id, int textId, QIcon icon);
    // Shows `folder`; appends the folder left to the history when `record`.
    // False when it is no folder that can be shown.
    bool GoTo(const QString& folder, bool record);
    void ShowFolder(const QString& folder);
    void SetAddress(const QString& folder);
    void OnTreeSelection();
    void OnAddressChosen(int index);
    void OnGo();
    void OnBack();
    void OnUp();
    void ToggleTree();
    void ShowPlaces();
    // The view's default command (double click, Enter) and Add.
    void Open(bool adding);
    QStringList SelectedPaths() const;
    void UpdateButtons();
    void ApplyTreeShown();
    void MakeBeep(Beep kind);
    bool AutoNavigation() const;

    const ResourceModule& module_;
    std::filesystem::path keyFolder_;
    // The models use it until they go: the destructor deletes them first.
    std::unique_ptr<FolderIconProvider> icons_;
    const AppSettings* appSettings_;
    IWorkspaceItems* items_;
    std::int32_t displayFolders_ = 1;

    QString current_;
    FolderHistory history_;
    bool navigating_ = false;
    bool addressEdited_ = false;
    Qt::KeyboardModifiers openModifiers_;
    QTimer selectionTimer_;

    QMap<int, QAction*> commands_;
    QMenu* places_ = nullptr;
    QComboBox* address_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListView* view_ = nullptr;
    FolderTreeModel* treeModel_ = nullptr;
    FolderThumbnailCache* thumbnails_ = nullptr;
    FolderViewModel* viewModel_ = nullptr;
};

} // namespace orbisend
