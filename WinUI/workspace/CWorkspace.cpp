#include "CWorkspace.h"

#include "CItemAdder.h"
#include "ItemGeometry.h"
#include "WorkAreaJournal.h"
#include "loader/CThumbnailLoader.h"
#include "settings/AppSettings.h"

#include <QEventLoop>
#include <QItemSelection>
#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

namespace orbisend {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using lumetra::image::ILumetraImage;
using lumetra::net::ILumetraProductsCollection;

namespace {

// An item without an image gives an empty path, so callers need no check of their own.
std::string PathOf(const ItemInfo& item) {
    std::string path;
    if (item.image)
        item.image->get_PathName(&path);
    return path;
}

// Everything but the thumbnail state: the copy asks for a thumbnail of its own.
std::unique_ptr<ItemInfo> CopyOf(const ItemInfo& from) {
    auto to = std::make_unique<ItemInfo>();
    to->owner = from.owner;
    to->image = from.image;
    to->product = from.product;
    to->imageRect = from.imageRect;
    to->rotation = from.rotation;
    to->isOriginal = from.isOriginal;
    to->file = from.file;
    to->background = from.background;
    to->highQuality = from.highQuality;
    to->pool = from.pool;
    to->quantity = from.quantity;
    to->colorCorrection = from.colorCorrection;
    to->whiteBorders = from.whiteBorders;
    to->useVariableWidth = from.useVariableWidth;
    to->productId = from.productId;
    to->productGroupName = from.productGroupName;
    to->productName = from.productName;
    to->geometry = from.geometry;
    to->quality = from.quality;
    to->paperRect = from.paperRect;
    to->horizontalBar = from.horizontalBar;
    to->verticalBar = from.verticalBar;
    to->barLimits = from.barLimits;
    // The crop offset counts cell pixels of this size.
    to->placedSize = from.placedSize;
    to->cropOffset = from.cropOffset;
    to->cropShift = from.cropShift;
    to->savedClip = from.savedClip;
    to->savedVariableWidth = from.savedVariableWidth;
    return to;
}

// Short enough that little is lost to a crash, long enough that typing a
// quantity or dragging a crop bar writes once, not at every step.
constexpr int kJournalDelayMs = 400;

} // namespace

CWorkspace::CWorkspace(const AppSettings* defaults, fs::path workingFolder,
                       IWorkspacePrompts* prompts, const IRemovableCheck* removable,
                       const ResourceModule* module, QObject* parent)
    : QObject(parent), defaults_(defaults), workingFolder_(std::move(workingFolder)),
      prompts_(prompts), removable_(removable), model_(module), selection_(&model_) {
}

CWorkspace::~CWorkspace() {
    // Removing the items below emits a price signal; blocked, it does not reach listeners while
    // the workspace is being destroyed. The adder goes before the items, and the journal after
    // them but while the model still exists. After KeepForNextStart there is no journal left here,
    // so this emptying is not recorded.
    blockSignals(true);
    adder_.reset();
    RemoveAllWithoutQuestion();
    journal_.reset();
}

void CWorkspace::KeepState(std::vector<SavedItem> saved) {
    // A second call while the journal runs or a restore is under way changes nothing, and without
    // a working folder no state is kept.
    if (journal_ || restoring_ || workingFolder_.empty())
        return;
    if (saved.empty()) {
        StartJournal();
        return;
    }
    // Set before the adder starts, so that AdderFinished knows to start the journal. Until then
    // there is no journal, and StateChanged leaves the state file alone while only part of the
    // list is back.
    restoring_ = true;
    RunningAdder().AppendRestored(saved);
}

void CWorkspace::StartJournal() {
    // The journal gets a callback, not a list, so it sees the items as they are when it writes,
    // not when the change was reported.
    journal_ = std::make_unique<WorkAreaJournal>(
        workingFolder_, [this] { return Snapshot(); }, kJournalDelayMs);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, &CWorkspace::StateChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &CWorkspace::StateChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, &CWorkspace::StateChanged);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &CWorkspace::StateChanged);
    // What came back is written at once: the file then holds this run's list.
    journal_->Changed();
}

// Called for every model signal connected in StartJournal and for crop moves. Without a journal
// (before KeepState, during a restore, after KeepForNextStart) the change is passed over.
void CWorkspace::StateChanged() {
    if (journal_)
        journal_->Changed();
}

void CWorkspace::KeepForNextStart() {
    // Set before the adder is cancelled, so that an AdderFinished that follows does not start a
    // new journal, and RemoveRows leaves the working copies on disk.
    keepWorkingCopies_ = true;
    if (adder_)
        adder_->Cancel();
    if (journal_) {
        // The journal delays its writes, so a pending change has to be written now. Dropping it
        // afterwards keeps later removals out of the file. If a restore was still running there is
        // no journal, and the file stays as the ended run left it.
        journal_->Flush();
        journal_.reset();
    }
}

void CWorkspace::CropMoved() {
    StateChanged();
}

std::vector<SavedItem> CWorkspace::Snapshot() const {
    std::vector<SavedItem> items;
    items.reserve(static_cast<std::size_t>(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row) {
        const ItemInfo& item = *model_.At(row);
        SavedItem saved;
        saved.path = PathOf(item);
        if (!item.isOriginal && item.image)
            item.image->get_OriginalPathName(&saved.originalPath);
        saved.productId = item.productId;
        saved.quantity = item.quantity;
        saved.colorCorrection = item.colorCorrection;
        saved.whiteBorders = item.whiteBorders;
        saved.useVariableWidth = item.savedVariableWidth.value_or(item.useVariableWidth);
        saved.cropMoved = !item.cropOffset.isNull() || item.savedClip.has_value();
        if (saved.cropMoved)
            saved.clip = item.savedClip.value_or(item.geometry.clipRect);
        saved.rotation = item.rotation;
        items.push_back(std::move(saved));
    }
    return items;
}

void CWorkspace::SetConnection(lumetra::net::ILumetraConnection* connection) {
    connection_ = connection;
    // Pictures added while there was no session have no product yet.
    ComPtr<ILumetraProductsCollection> products = Products();
    bool changed = false;
    for (int row = 0; products && row < model_.rowCount(); ++row) {
        ItemInfo* item = model_.At(row);
        if (item->product)
            continue;
        item->cropOffset = item->cropShift = QPoint();
        // A restored item asks for the product it had; one the service no
        // longer offers (or none yet) gives the default.
        if (item->productId != 0)
            ItemGeometry::SetProduct(item, products.Get(), item->productId, *defaults_);
        if (!item->product)
            ItemGeometry::SetProduct(item, products.Get(), defaults_->defaultProductID, *defaults_);
        ItemGeometry::ApplySavedCrop(item);
        model_.RowChanged(row);
        changed = true;
    }
    if (changed)
        emit PriceRecalculationNeeded();
}

void CWorkspace::SetLoader(CThumbnailLoader* loader, QObject* owner) {
    // Takes effect for items attached from now on; those already in the list keep the loader and
    // owner they were given.
    loader_ = loader;
    owner_ = owner;
}

ComPtr<ILumetraProductsCollection> CWorkspace::Products() const {
    ComPtr<ILumetraProductsCollection> products;
    // A failed call gives the same null result as no connection, so callers have one case to
    // handle.
    if (connection_ && lumetra::Failed(connection_->get_Products(products.GetAddressOf())))
        products = nullptr;
    return products;
}

void CWorkspace::Attach(ItemInfo* item) const {
    item->pool = loader_;
    item->owner = owner_;
}

DropAnalysis CWorkspace::AnalyseDrop(const std::vector<std::string>& paths, bool ctrl) const {
    return DropAnalysis::Analyse(paths, *removable_, ignoreFolderDrop_, ctrl);
}

bool CWorkspace::StartDrop(const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers) {
    bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    DropAnalysis drop = AnalyseDrop(paths, ctrl);
    if (drop.refused)
        return false;
    if (drop.hasFolders) {
        FolderQuestionAnswer answer = prompts_->AskAddFolders();
        // Cancel ends this drop only and is not remembered, even with the box ticked.
        if (answer.remember && answer.answer != PromptAnswer::Cancel) {
            // With a remembered No, later drops are analysed without their folders, so hasFolders
            // stays false and the question does not come up.
            ignoreFolderDrop_ = answer.answer == PromptAnswer::No;
            emit IgnoreFolderDropChanged(ignoreFolderDrop_);
        }
        if (answer.answer == PromptAnswer::Cancel)
            return false;
        if (answer.answer == PromptAnswer::No)
            std::erase_if(drop.taken, [](const DropEntry& entry) { return entry.isFolder; });
        // Happens when the drop held nothing but folders and the answer was No.
        if (drop.taken.empty())
            return false;
    }
    RunningAdder().Append(drop, modifiers.testFlag(Qt::AltModifier), ctrl);
    return true;
}

int CWorkspace::Drop(const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers) {
    if (!StartDrop(paths, modifiers))
        return 0;
    int added = 0;
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with it and the captured
    // locals are not touched after this method returns.
    connect(this, &CWorkspace::AddingFinished, &loop, [&](int count) {
        added = count;
        loop.quit();
    });
    // Without an adder the end signal has already gone by, and a loop started now would wait for a
    // signal that does not come.
    if (adder_)
        loop.exec();
    return added;
}

void CWorkspace::AddOrdered(const std::vector<SavedItem>& photos) {
    if (!photos.empty())
        RunningAdder().AppendOrdered(photos);
}

void CWorkspace::StartFetch(const std::vector<FetchedFile>& files) {
    if (!files.empty())
        RunningAdder().AppendFetched(files);
}

// The adder is connected before it is handed out and AddingStarted is emitted before anything is
// appended, so listeners hear the start before any progress. Later calls get the same adder until
// AdderFinished lets go of it.
CItemAdder& CWorkspace::RunningAdder() {
    if (!adder_) {
        adder_ = std::make_unique<CItemAdder>(this);
        connect(adder_.get(), &CItemAdder::Progress, this, &CWorkspace::AddingProgress);
        connect(adder_.get(), &CItemAdder::Finished, this, &CWorkspace::AdderFinished);
        emit AddingStarted();
    }
    return *adder_;
}

void CWorkspace::AdderFinished(int added) {
    // Read first: the adder is released before the signals go out, so that Adding() is already
    // false for their listeners and a new add can begin.
    const int restored = adder_ ? adder_->RestoredCount() : 0;
    const int missing = adder_ ? adder_->MissingCount() : 0;
    // Deleted once its own call has returned.
    if (adder_)
        adder_.release()->deleteLater();
    emit AddingFinished(added);
    // The flag is cleared as it is read, so a later ordinary add does not count as a restore. The
    // journal starts only now, when its first write can hold the whole list.
    if (std::exchange(restoring_, false)) {
        if (!keepWorkingCopies_)
            StartJournal();
        emit Restored(restored, missing);
    }
}

void CWorkspace::CancelAdding() {
    if (adder_)
        adder_->Cancel();
}

void CWorkspace::AddPaths(const std::vector<std::string>& paths) {
    // Collected before the drop begins, since the drop analysis silently skips paths that do not
    // exist and would leave nothing to report.
    std::vector<std::string> missing;
    std::error_code error;
    for (const std::string& path : paths)
        if (!fs::exists(fs::path(path), error))
            missing.push_back(path);
    // The others are read meanwhile.
    StartDrop(paths, Qt::NoModifier);
    if (!missing.empty())
        prompts_->FilesMissing(missing);
}

void CWorkspace::SelectItems(const std::unordered_set<const ItemInfo*>& wanted) {
    if (wanted.empty())
        return;
    QItemSelection selection;
    int first = -1;
    // Runs one row past the end so that a run reaching the last row is closed too. With rows 2, 3
    // and 5 wanted out of 6, row 4 closes the range 2 to 3 and row 6 closes 5 to 5. One select
    // call then adds all ranges together.
    for (int row = 0; row <= model_.rowCount(); ++row) {
        bool in = row < model_.rowCount() && wanted.contains(model_.At(row));
        if (in && first < 0)
            first = row;
        if (!in && first >= 0) {
            selection.select(model_.index(first, 0), model_.index(row - 1, kItemColumnCount - 1));
            first = -1;
        }
    }
    selection_.select(selection, QItemSelectionModel::Select);
}

bool CWorkspace::PathInUse(const std::string& path) const {
    for (int row = 0; row < model_.rowCount(); ++row)
        if (PathOf(*model_.At(row)) == path)
            return true;
    return false;
}

void CWorkspace::DeleteWorkingCopyFile(const std::string& path) const {
    // The image's path could in principle have been pointed elsewhere; never
    // delete a file of the user's.
    fs::path file(path);
    // The file must lie directly in the working folder. Both folders are resolved first, so links
    // and dots in a path do not make the same folder look different. Errors go into the code
    // instead of being thrown, and a file that cannot be removed is left without notice.
    std::error_code error;
    if (path.empty() || fs::weakly_canonical(file.parent_path(), error) !=
                            fs::weakly_canonical(workingFolder_, error))
        return;
    fs::remove(file, error);
}

void CWorkspace::SwitchToWorkingCopy(ItemInfo* item, const std::string& copy) {
    ComPtr<ILumetraImage> image = item->image;
    // Read before the image is pointed at the copy; afterwards the same call would return the
    // copy's path. If that change fails, the items stay as they were.
    std::string original = PathOf(*item);
    if (!image || lumetra::Failed(image->put_PathName(copy)))
        return;
    image->put_OriginalPathName(original);
    // Duplicates hold the same image object and so read the copy from now on as well; each needs
    // its flag cleared and its row redrawn.
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (model_.At(row)->image.Get() == image.Get()) {
            model_.At(row)->isOriginal = false;
            model_.RowChanged(row);
        }
    }
}

int CWorkspace::DuplicateItem(int row) {
    const ItemInfo* source = model_.At(row);
    // A row outside the list gives no item, and -1 as the result.
    if (!source)
        return -1;
    int copyRow = model_.Insert(row + 1, CopyOf(*source));
    selection_.select(model_.index(row, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    selection_.select(model_.index(copyRow, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return copyRow;
}

void CWorkspace::SetProduct(ItemInfo* item, std::int32_t productId) {
    item->cropOffset = item->cropShift = QPoint();
    item->savedClip.reset();
    item->savedVariableWidth.reset();
    ItemGeometry::SetProduct(item, Products().Get(), productId, *defaults_);
    model_.RowChanged(model_.IndexOf(item));
    emit PriceRecalculationNeeded();
}

void CWorkspace::ItemEdited(ItemInfo* item) {
    ItemGeometry::UpdateKeepingCrop(item);
    model_.RowChanged(model_.IndexOf(item));
    emit PriceRecalculationNeeded();
}

void CWorkspace::Turn(const std::vector<ItemInfo*>& items, int quarterTurns) {
    for (ItemInfo* item : items) {
        ItemGeometry::Turn(item, quarterTurns);
        model_.RowChanged(model_.IndexOf(item));
    }
    if (!items.empty())
        emit PriceRecalculationNeeded();
}

void CWorkspace::RemoveItem(ItemInfo* item) {
    // An item that is no longer in the list has no row, and nothing happens.
    int row = model_.IndexOf(item);
    if (row >= 0)
        RemoveRows({row});
}

std::vector<ItemInfo*> CWorkspace::SelectedItems() const {
    std::vector<ItemInfo*> items;
    // The result is in list order. A row counts as selected only when all its columns are, which
    // is why selections here are made over whole rows.
    for (int row = 0; row < model_.rowCount(); ++row)
        if (selection_.isRowSelected(row))
            items.push_back(model_.At(row));
    return items;
}

std::size_t CWorkspace::Count() const {
    return static_cast<std::size_t>(model_.rowCount());
}

std::size_t CWorkspace::SelectedCount() const {
    return SelectedItems().size();
}

std::vector<ItemQuantity> CWorkspace::Quantities() const {
    std::vector<ItemQuantity> quantities;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const ItemInfo* item = model_.At(row);
        // Locked one item at a time, so a loader thread is held up only briefly.
        std::lock_guard lock(item->lock);
        quantities.push_back({item->productId, item->quantity});
    }
    return quantities;
}

void CWorkspace::SelectAll() {
    SelectEveryRow(QItemSelectionModel::Select);
}

void CWorkspace::DeselectAll() {
    selection_.clearSelection();
}

void CWorkspace::InvertSelection() {
    SelectEveryRow(QItemSelectionModel::Toggle);
}

void CWorkspace::SelectEveryRow(QItemSelectionModel::SelectionFlags flags) {
    // An empty list has no last row to build the range from.
    if (model_.rowCount() > 0)
        selection_.select(QItemSelection(model_.index(0, 0),
                                         model_.index(model_.rowCount() - 1, kItemColumnCount - 1)),
                          flags);
}

void CWorkspace::DuplicateSelected() {
    // Pointers are kept, not row numbers, because each copy shifts the rows below it. With rows 1
    // and 3 selected, the first copy lands in row 2, the second source moves to row 4 and its copy
    // lands in row 5.
    std::vector<ItemInfo*> sources = SelectedItems();
    if (sources.empty())
        return;
    ItemInfo* lastCopy = nullptr;
    for (ItemInfo* source : sources) {
        int copyRow = DuplicateItem(model_.IndexOf(source));
        if (source == sources.back())
            lastCopy = model_.At(copyRow);
    }
    emit ItemsAdded(model_.IndexOf(lastCopy));
    emit PriceRecalculationNeeded();
}

void CWorkspace::RemoveSelected() {
    std::vector<ItemInfo*> items = SelectedItems();
    if (items.empty())
        return;
    // Selecting the whole list asks the question for removing everything instead. A single item
    // that is the whole list still gets the question for a selection.
    if (items.size() == Count() && Count() > 1) {
        RemoveAll();
        return;
    }
    if (!prompts_->AskRemoveSelected())
        return;
    // Rows are looked up after the answer, since the list may have changed while the question was
    // open.
    std::vector<int> rows;
    for (ItemInfo* item : items)
        rows.push_back(model_.IndexOf(item));
    RemoveRows(std::move(rows));
}

void CWorkspace::RemoveAll() {
    if (Count() == 0 || !prompts_->AskRemoveAll())
        return;
    RemoveAllWithoutQuestion();
}

void CWorkspace::RemoveAllWithoutQuestion() {
    std::vector<int> rows(Count());
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = static_cast<int>(row);
    RemoveRows(std::move(rows));
}

void CWorkspace::RemoveWithoutQuestion(const std::vector<const ItemInfo*>& items) {
    // The given pointers are only compared with those in the model, never read through.
    const std::unordered_set<const ItemInfo*> wanted(items.begin(), items.end());
    std::vector<int> rows;
    for (int row = 0; row < model_.rowCount(); ++row)
        if (wanted.contains(model_.At(row)))
            rows.push_back(row);
    RemoveRows(std::move(rows));
}

void CWorkspace::RemoveRows(std::vector<int> rows) {
    if (rows.empty())
        return;
    // Highest rows first, so that taking a run does not shift the ones still to come. Rows 2, 5,
    // 3, 5, 6 become 6, 5, 3, 2 and are taken as 5 to 6, then 2 to 3. Duplicates must go, or they
    // would break a run and take a second item.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One removal per run of neighbouring rows (one reset for all of them):
    // a removal a row would re-lay out the views and the selection each time.
    std::vector<std::unique_ptr<ItemInfo>> removed;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] - 1)
            ++end;
        // Ownership moves to the local list, which keeps the records alive until the loader
        // threads have been waited for below.
        for (std::unique_ptr<ItemInfo>& item : model_.TakeRange(rows[end - 1], rows[i])) {
            ReleaseFromLoader(item.get());
            removed.push_back(std::move(item));
        }
        i = end;
    }
    // A loader thread may still be inside a cancelled load of a removed
    // item: the reset waits for the threads before the records are freed.
    if (!removed.empty() && removed.front()->pool)
        removed.front()->pool->Reset(false, true);
    // Duplicates share their working copy: the file goes with the last item
    // that reads it.
    std::unordered_set<std::string> copies;
    for (const std::unique_ptr<ItemInfo>& item : removed)
        if (!item->isOriginal)
            copies.insert(PathOf(*item));
    // A path still read by an item left in the list is struck off, so its file stays.
    for (int row = 0; !copies.empty() && row < model_.rowCount(); ++row)
        copies.erase(PathOf(*model_.At(row)));
    // Kept for the next start, the state still names them.
    if (!keepWorkingCopies_)
        for (const std::string& copy : copies)
            DeleteWorkingCopyFile(copy);
    emit PriceRecalculationNeeded();
}

void CWorkspace::ReleaseFromLoader(ItemInfo* item) const {
    if (item->pool) {
        // The pool calls come before the lock is taken, so it is not held while the loader works.
        // The thumbnail is then cleared under the lock, as a load under way may still be using the
        // record, and its byte count is zeroed with it.
        item->pool->Cancel(item);
        item->pool->Forget(item);
    }
    std::lock_guard lock(item->lock);
    item->thumbnail = QImage();
    item->thumbBytes = 0;
}

std::vector<CheckoutItem> CWorkspace::CheckoutItems() const {
    std::vector<CheckoutItem> items;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const ItemInfo& item = *model_.At(row);
        CheckoutItem out;
        out.source = &item;
        out.image = item.image;
        out.product = item.product;
        out.pathName = PathOf(item);
        if (!item.isOriginal && item.image)
            item.image->get_OriginalPathName(&out.originalPathName);
        out.displayName = item.file.displayName;
        out.quantity = item.quantity;
        out.colorCorrection = item.colorCorrection;
        out.whiteBorders = item.whiteBorders;
        out.useVariableWidth = item.useVariableWidth;
        out.quality = item.quality;
        out.rotation = item.rotation;
        out.imageSize = {static_cast<std::int32_t>(item.imageRect.Width()),
                         static_cast<std::int32_t>(item.imageRect.Height())};
        out.canvas = item.geometry.canvas;
        out.clipRect = item.geometry.clipRect;
        items.push_back(std::move(out));
    }
    return items;
}

} // namespace orbisend
