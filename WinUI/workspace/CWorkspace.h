// The items of one main window: the model, the selection the work area and
// the product pane share, adding files and folders, working copies,
// duplicating, removing and what the checkout receives. Questions and error
// boxes go through IWorkspacePrompts; the work area supplies them.
#pragma once

#include "CItemListModel.h"
#include "DropAnalysis.h"
#include "FetchedFile.h"
#include "IRemovableCheck.h"
#include "IWorkspaceItems.h"
#include "IWorkspacePrompts.h"
#include "WorkAreaStore.h"

#include <QItemSelectionModel>
#include <QObject>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <memory>
#include <unordered_set>

namespace orbisend {

struct AppSettings;
class CItemAdder;
class ResourceModule;
class WorkAreaJournal;

class CWorkspace : public QObject, public IWorkspaceItems {
    Q_OBJECT
public:
    // `defaults` (Default.*), `prompts` and `removable` must outlive the
    // workspace. Working copies go to `workingFolder`.
    CWorkspace(const AppSettings* defaults, std::filesystem::path workingFolder,
               IWorkspacePrompts* prompts, const IRemovableCheck* removable,
               const ResourceModule* module = nullptr, QObject* parent = nullptr);
    // Removes every item without asking.
    ~CWorkspace() override;

    // From now on the items are kept in the working folder's state file as
    // they change, for the next start should this one end without closing
    // the window. `saved`, what such an end left there, comes back first;
    // the file is left as it was until all of it is back.
    void KeepState(std::vector<SavedItem> saved = {});
    // The program ends without the user closing the window (a logout, a
    // signal): the state file keeps the items as they are now, and their
    // working copies stay when they are removed.
    void KeepForNextStart();
    // The items as the state file holds them.
    std::vector<SavedItem> Snapshot() const;
    // The crop of an item moved (its bars, a drag of its picture, the keys).
    void CropMoved();

    CItemListModel* Model() { return &model_; }
    QItemSelectionModel* Selection() { return &selection_; }
    const std::filesystem::path& WorkingFolder() const { return workingFolder_; }

    // The session's connection, whose Products the items' products come
    // from; none leaves new items without product. Items still without one
    // get the default product of the new session.
    void SetConnection(lumetra::net::ILumetraConnection* connection);
    // The thumbnail loader new items use, and where its notices go.
    void SetLoader(CThumbnailLoader* loader, QObject* owner);

    // MainView.IgnoreFolderDrop: folders in a drop are left out.
    bool IgnoreFolderDrop() const { return ignoreFolderDrop_; }
    void SetIgnoreFolderDrop(bool ignore) { ignoreFolderDrop_ = ignore; }

    // While dragging: what a drop of `paths` would do.
    DropAnalysis AnalyseDrop(const std::vector<std::string>& paths, bool ctrl) const;
    // The drop itself: Ctrl swaps copy and link, Alt takes sub-folders. The
    // files are read (and copied) on worker threads and become items as they
    // are ready; AddingFinished tells the end. A drop while an add runs
    // joins it at its end. False when nothing is added.
    bool StartDrop(const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers);
    // The same, waiting (the event loop runs meanwhile) until the add has
    // ended; returns the number of items it added.
    int Drop(const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers);
    // Adds the photos of an earlier order as new items, each with what it was ordered with;
    // AddingFinished tells the end. Nothing waits for it.
    void AddOrdered(const std::vector<SavedItem>& photos);

    // Pictures fetched into the working folder first (a camera's photos):
    // they join the add in progress, or begin one.
    void StartFetch(const std::vector<FetchedFile>& files);
    bool Adding() const { return adder_ != nullptr; }
    // Stops the add in progress; the items made so far stay.
    void CancelAdding();

    // Makes a copy of the item at `row` right after it, sharing its image
    // and product, and moves the selection from the source to the copy.
    // Returns the copy's row.
    int DuplicateItem(int row);

    // Edits from the panes: product, and any option that moves the print.
    void SetProduct(ItemInfo* item, std::int32_t productId);
    void ItemEdited(ItemInfo* item);
    // Turns the pictures by quarter turns clockwise (negative:
    // anticlockwise); their prints are laid out afresh.
    void Turn(const std::vector<ItemInfo*>& items, int quarterTurns);
    // A picture that turned out unreadable: the item goes without a question.
    void RemoveItem(ItemInfo* item);

    std::vector<ItemInfo*> SelectedItems() const;

    // IWorkspaceItems
    std::size_t Count() const override;
    std::size_t SelectedCount() const override;
    std::vector<ItemQuantity> Quantities() const override;
    void SelectAll() override;
    void DeselectAll() override;
    void InvertSelection() override;
    void DuplicateSelected() override;
    void RemoveSelected() override;
    void RemoveAll() override;
    void RemoveAllWithoutQuestion() override;
    void RemoveWithoutQuestion(const std::vector<const ItemInfo*>& items) override;
    void AddPaths(const std::vector<std::string>& paths) override;
    std::vector<CheckoutItem> CheckoutItems() const override;

signals:
    // Items were added or duplicated; the work area focuses and shows `row`.
    void ItemsAdded(int lastRow);
    void PriceRecalculationNeeded();
    // The folder question's remembered answer changed MainView.IgnoreFolderDrop.
    void IgnoreFolderDropChanged(bool ignore);
    // An add began: its progress follows, then AddingFinished.
    void AddingStarted();
    // An add runs: files handled and found so far (the walk may find more).
    void AddingProgress(int handled, int found);
    // The add ended, completed or cancelled, with this many items added.
    void AddingFinished(int added);
    // The items of an ended run are back, but for `missing` whose pictures
    // could not be read any more.
    void Restored(int restored, int missing);

public:
    // For the adder.
    const AppSettings& Defaults() const { return *defaults_; }
    IWorkspacePrompts& Prompts() { return *prompts_; }
    // The connection's products; none without a session.
    lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> Products() const;
    // Hands a new record the loader and the owner for its notices.
    void Attach(ItemInfo* item) const;
    // Adds the items to the selection.
    void SelectItems(const std::unordered_set<const ItemInfo*>& items);
    // Whether any item's image reads `path`.
    bool PathInUse(const std::string& path) const;
    // Deletes a working copy; only files in the working folder are touched.
    void DeleteWorkingCopyFile(const std::string& path) const;
    // The item (and every item sharing its image) now reads `copy`.
    void SwitchToWorkingCopy(ItemInfo* item, const std::string& copy);

private:
    // The add in progress, begun when there is none: what is appended joins it.
    CItemAdder& RunningAdder();
    void AdderFinished(int added);
    void SelectEveryRow(QItemSelectionModel::SelectionFlags flags);
    void RemoveRows(std::vector<int> rows);
    void ReleaseFromLoader(ItemInfo* item) const;
    void StartJournal();
    void StateChanged();

    const AppSettings* defaults_;
    std::filesystem::path workingFolder_;
    IWorkspacePrompts* prompts_;
    const IRemovableCheck* removable_;
    // The add in progress; destroyed (threads stopped) before the items go.
    std::unique_ptr<CItemAdder> adder_;
    CItemListModel model_;
    QItemSelectionModel selection_;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    CThumbnailLoader* loader_ = nullptr;
    QObject* owner_ = nullptr;
    bool ignoreFolderDrop_ = false;
    bool restoring_ = false;
    bool keepWorkingCopies_ = false;
    // Last: it reads the model when it goes.
    std::unique_ptr<WorkAreaJournal> journal_;
};

} // namespace orbisend
