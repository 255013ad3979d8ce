#include "CItemAdder.h"

#include "CWorkspace.h"
#include "ItemGeometry.h"
#include "WorkingCopy.h"
#include "common/BackgroundPriority.h"
#include "settings/AppSettings.h"

#include <QElapsedTimer>
#include <QMimeDatabase>
#include <algorithm>
#include <lumetra/Module.h>
#include <new>

namespace orbisend {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using lumetra::image::ILumetraImage;

namespace {

// Headers are read by two threads: on two cores more would only take the
// GUI thread's share. Copies are made by a thread of their own besides.
constexpr int kWorkers = 2;
// The GUI thread turns ready files into items for at most this long before
// it lets other events in.
constexpr qint64 kDrainSliceMs = 10;
// How far the workers may read ahead of the items made: enough to keep them
// busy while a question is open, little to throw away on a cancel.
constexpr std::size_t kMaxAhead = 256;

std::string Read(ILumetraImage* image, lumetra::HRESULT (ILumetraImage::*getter)(std::string*)) {
    std::string text;
    if (image)
        (image->*getter)(&text);
    return text;
}

ItemFileFacts FactsOf(ILumetraImage* image) {
    ItemFileFacts facts;
    image->get_DisplayName(&facts.displayName);
    image->get_DisplayType(&facts.displayType);
    // The image object names the MIME type; people read its description.
    const QMimeType type =
        QMimeDatabase().mimeTypeForName(QString::fromStdString(facts.displayType));
    if (type.isValid() && !type.comment().isEmpty())
        facts.displayType = type.comment().toStdString();
    image->get_FileSize(&facts.fileSize);
    image->get_CameraModel(&facts.cameraModel);
    image->get_DatePictureTaken(&facts.datePictureTaken);
    return facts;
}

// Hidden files are left out of a folder, as the folder browser leaves them
// out: a card written by a Mac holds a "._" companion for every photo.
bool Hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// A folder's entries by name, the order a person sees them in.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!Hidden(it->path()))
            entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

} // namespace

CItemAdder::CItemAdder(CWorkspace* workspace)
    : workspace_(workspace), products_(workspace->Products()),
      workingFolder_(workspace->WorkingFolder()) {
    workspace_->Prompts().BeginBusy();
    busy_ = true;
    workspace_->DeselectAll();
    // The questions run event loops, in which the user or the work area may
    // remove items: forget them here too.
    CItemListModel* model = workspace_->Model();
    removal_ = QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                [this, model](const QModelIndex&, int first, int last) {
                                    for (int row = first; row <= last; ++row)
                                        Forget(model->At(row));
                                });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        toSelect_.clear();
        orderedItems_.clear();
        last_ = nullptr;
        paths_.clear();
        indexed_ = false;
    });
    threads_.emplace_back(&CItemAdder::ListerThread, this);
    threads_.emplace_back(&CItemAdder::CopierThread, this);
    for (int i = 0; i < kWorkers; ++i)
        threads_.emplace_back(&CItemAdder::WorkerThread, this);
}

CItemAdder::~CItemAdder() {
    StopThreads();
    DropLeftovers();
    if (busy_)
        workspace_->Prompts().EndBusy();
}

void CItemAdder::Append(const DropAnalysis& drop, bool subFolders, bool ctrl) {
    if (drop.refused || finished_)
        return;
    {
        std::lock_guard lock(mutex_);
        for (const DropEntry& entry : drop.taken)
            sources_.push_back(
                {entry.path, entry.isFolder, subFolders, drop.copyMark != ctrl, -1, {}, false, {}});
    }
    changed_.notify_all();
    Wake();
}

void CItemAdder::AppendRestored(const std::vector<SavedItem>& items) {
    Append(items, false);
}

void CItemAdder::AppendOrdered(const std::vector<SavedItem>& items) {
    Append(items, true);
}

void CItemAdder::Append(const std::vector<SavedItem>& items, bool ordered) {
    if (finished_ || items.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (const SavedItem& item : items) {
            const int index = static_cast<int>(restored_.size());
            restored_.push_back(item);
            sources_.push_back(
                {item.path, false, false, false, index, item.originalPath, ordered, {}});
        }
    }
    changed_.notify_all();
    Wake();
}

void CItemAdder::AppendFetched(const std::vector<FetchedFile>& files) {
    if (finished_ || files.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (const FetchedFile& file : files)
            sources_.push_back({file.originalPath, false, false, true, -1, {}, false, file.fetch});
    }
    changed_.notify_all();
    Wake();
}

void CItemAdder::Cancel() {
    if (finished_)
        return;
    RequestStop();
    // Not from inside a question's loop: the drain below it finishes.
    if (!draining_)
        Finish();
}

int CItemAdder::Found() const {
    std::lock_guard lock(mutex_);
    if (listing_ || !sources_.empty())
        return 0;
    return static_cast<int>(jobs_.size());
}

// ---- worker side -----------------------------------------------------------

void CItemAdder::ListerThread() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (sources_.empty()) {
            changed_.wait(lock, [this] { return stop_ || !sources_.empty(); });
            continue;
        }
        Source source = std::move(sources_.front());
        sources_.pop_front();
        listing_ = true;
        lock.unlock();
        if (source.isFolder)
            ListFolder(source.path, source.subFolders, source.workingCopy);
        else
            PushJob({source.path, source.workingCopy, source.restored, source.originalPath,
                     source.ordered, source.fetch});
        lock.lock();
        listing_ = false;
        lock.unlock();
        // The GUI thread sees the walk's end even when it found nothing.
        Wake();
        lock.lock();
    }
}

void CItemAdder::ListFolder(const fs::path& folder, bool subFolders, bool workingCopy) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    // A link back up the tree would otherwise be entered for ever.
    if (error || !visited_.insert(canonical).second)
        return;
    for (const fs::directory_entry& entry : Entries(folder)) {
        if (stop_)
            return;
        if (entry.is_directory(error)) {
            if (subFolders)
                ListFolder(entry.path(), subFolders, workingCopy);
        } else if (DropAnalysis::IsAcceptedImageFile(entry.path().string())) {
            PushJob({entry.path().string(), workingCopy, -1, {}, false, {}});
        }
    }
}

void CItemAdder::PushJob(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void CItemAdder::CopierThread() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (nextCopy_ == jobs_.size() || nextCopy_ >= nextTaken_ + kMaxAhead) {
            changed_.wait(lock, [this] {
                return stop_ || (nextCopy_ < jobs_.size() && nextCopy_ < nextTaken_ + kMaxAhead);
            });
            continue;
        }
        const std::size_t number = nextCopy_;
        if (jobs_[number].workingCopy) {
            const std::string path = jobs_[number].path;
            const FetchedFile::Fetch fetch = jobs_[number].fetch;
            lock.unlock();
            WorkingCopyResult copy =
                fetch ? fetch(&stop_) : WorkingCopy::Make(path, workingFolder_, &stop_);
            lock.lock();
            copies_.emplace(number, std::move(copy));
        }
        ++nextCopy_;
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

void CItemAdder::WorkerThread() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        auto work = [this] { return nextJob_ < jobs_.size() && nextJob_ < nextTaken_ + kMaxAhead; };
        if (!work()) {
            changed_.wait(lock, [&] { return stop_ || work(); });
            continue;
        }
        const std::size_t number = nextJob_++;
        Job job = jobs_[number];
        lock.unlock();
        Prepared prepared = Prepare(number, job);
        lock.lock();
        ready_.emplace(number, std::move(prepared));
        lock.unlock();
        Wake();
        lock.lock();
    }
}

CItemAdder::Prepared CItemAdder::Prepare(std::size_t number, const Job& job) {
    Prepared prepared;
    prepared.path = job.path;
    prepared.restored = job.restored;
    prepared.ordered = job.ordered;
    if (stop_)
        return prepared;
    if (job.workingCopy) {
        WorkingCopyResult copy;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || nextCopy_ > number; });
            auto it = copies_.find(number);
            if (it == copies_.end())
                return prepared; // stopped before its copy was made
            copy = std::move(it->second);
            copies_.erase(it);
        }
        prepared.copy = copy.copy.string();
        prepared.copyMade = copy.ok && copy.made;
        if (!copy.ok) {
            prepared.outcome = copy.aborted || stop_ ? Outcome::Aborted : Outcome::CopyFailed;
            return prepared;
        }
    }
    ComPtr<ILumetraImage> image;
    if (lumetra::Failed(
            lumetra::CreateInstance(lumetra::image::kImageVersionIndependentProgId, &image))) {
        prepared.outcome = Outcome::CreationFailed;
        return prepared;
    }
    lumetra::HRESULT hr = image->put_PathName(job.workingCopy ? prepared.copy : job.path);
    if (lumetra::Succeeded(hr) && job.workingCopy)
        hr = image->put_OriginalPathName(job.path);
    // A restored working copy: the user's file is what the lists name.
    if (lumetra::Succeeded(hr) && !job.originalPath.empty()) {
        hr = image->put_OriginalPathName(job.originalPath);
        prepared.copy = job.path;
    }
    if (lumetra::Failed(hr)) {
        prepared.outcome = Outcome::PathFailed;
        prepared.status = hr;
        return prepared;
    }
    lumetra::RECT rect;
    image->get_Rect(&rect);
    prepared.imageRect = {rect.left, rect.top, rect.right, rect.bottom};
    prepared.facts = FactsOf(image.Get());
    prepared.image = std::move(image);
    prepared.outcome = Outcome::Ready;
    return prepared;
}

void CItemAdder::Wake() {
    // One queued call at a time: the drain takes everything ready.
    if (!wakePending_.exchange(true))
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void CItemAdder::RequestStop() {
    {
        // Under the lock: a thread between its look at `stop_` and its wait
        // would miss the notice otherwise.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void CItemAdder::StopThreads() {
    RequestStop();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

// ---- GUI side --------------------------------------------------------------

void CItemAdder::Drain() {
    wakePending_ = false;
    // The session may have arrived since the add began.
    if (!products_)
        products_ = workspace_->Products();
    if (draining_ || finished_)
        return;
    draining_ = true;
    QElapsedTimer slice;
    slice.start();
    std::vector<std::unique_ptr<ItemInfo>> batch;
    Step step = Step::Next;
    while (step == Step::Next && !stop_) {
        Prepared prepared;
        {
            std::lock_guard lock(mutex_);
            auto it = ready_.find(nextTaken_);
            if (it == ready_.end())
                break;
            prepared = std::move(it->second);
            ready_.erase(it);
            ++nextTaken_;
        }
        ++handled_;
        step = Take(std::move(prepared), &batch);
        if (slice.elapsed() >= kDrainSliceMs) {
            // More may be ready: come back after the other events.
            Wake();
            break;
        }
    }
    Flush(&batch);
    draining_ = false;
    // Workers waiting for the GUI thread to catch up go on.
    changed_.notify_all();
    if (step == Step::Stop)
        RequestStop();
    emit Progress(handled_, Found());

    bool complete = stop_;
    {
        std::lock_guard lock(mutex_);
        complete = complete || (!listing_ && sources_.empty() && nextTaken_ == jobs_.size());
    }
    if (complete)
        Finish();
}

CItemAdder::Step CItemAdder::Take(Prepared prepared,
                                  std::vector<std::unique_ptr<ItemInfo>>* batch) {
    IWorkspacePrompts& prompts = workspace_->Prompts();
    switch (prepared.outcome) {
    case Outcome::Aborted:
        return Step::Stop;
    case Outcome::CopyFailed:
        // Told once at the end, with every file that was not added.
        copyFailures_.push_back(prepared.path);
        return Step::Next;
    case Outcome::CreationFailed:
        Flush(batch);
        prompts.CreationFailed();
        return Step::Stop;
    case Outcome::PathFailed: {
        if (prepared.restored >= 0 && !prepared.ordered) {
            // Gone since (a card taken out, a file deleted): told once
            // with the count of those that came back.
            ++missingCount_;
            return Step::Next;
        }
        DropUnusedCopy(prepared);
        Flush(batch);
        prompts.EndBusy();
        busy_ = false;
        if (!prompts.PathFailed(prepared.path, prepared.status))
            return Step::Stop;
        prompts.BeginBusy();
        busy_ = true;
        return Step::Next;
    }
    case Outcome::Ready:
        break;
    }

    bool duplicate = false;
    if ((prepared.restored < 0 || prepared.ordered) &&
        (ItemReading(prepared.path) || (!prepared.copy.empty() && ItemReading(prepared.copy)))) {
        // The duplicate may be in the batch: the question shows it in the list.
        Flush(batch);
        Step step = CheckDuplicate(prepared, &duplicate);
        if (duplicate || step == Step::Stop) {
            DropUnusedCopy(prepared);
            return step;
        }
    }

    std::unique_ptr<ItemInfo> item(new (std::nothrow) ItemInfo);
    if (!item) {
        DropUnusedCopy(prepared);
        Flush(batch);
        prompts.CreationFailed();
        return Step::Stop;
    }
    item->imageRect = prepared.imageRect;
    item->file = std::move(prepared.facts);
    item->image = std::move(prepared.image);
    item->isOriginal = prepared.copy.empty();
    const AppSettings& defaults = workspace_->Defaults();
    item->quantity = static_cast<std::uint32_t>(std::max(defaults.defaultQuantity, 1));
    item->colorCorrection = defaults.defaultColorCorrection != 0;
    item->whiteBorders = defaults.defaultWhiteBorders != 0;
    workspace_->Attach(item.get());
    if (prepared.ordered) {
        ApplySaved(item.get(), restored_[static_cast<std::size_t>(prepared.restored)]);
        orderedItems_.insert(item.get());
        last_ = item.get();
    } else if (prepared.restored >= 0) {
        ApplySaved(item.get(), restored_[static_cast<std::size_t>(prepared.restored)]);
        restoredItems_.insert(item.get());
        ++restoredCount_;
    } else {
        ItemGeometry::SetProduct(item.get(), products_.Get(), defaults.defaultProductID, defaults);
        last_ = item.get();
    }
    if (indexed_)
        Index(item.get());
    batch->push_back(std::move(item));
    ++added_;
    return Step::Next;
}

void CItemAdder::Flush(std::vector<std::unique_ptr<ItemInfo>>* batch) {
    if (batch->empty())
        return;
    CItemListModel* model = workspace_->Model();
    const int count = static_cast<int>(batch->size());
    const int first = model->Append(std::move(*batch));
    batch->clear();
    // Restored items come back as they were, unselected.
    for (int row = first; row < first + count; ++row)
        if (!restoredItems_.contains(model->At(row)))
            toSelect_.insert(model->At(row));
    restoredItems_.clear();
    emit workspace_->PriceRecalculationNeeded();
}

void CItemAdder::ApplySaved(ItemInfo* item, const SavedItem& saved) const {
    const AppSettings& defaults = workspace_->Defaults();
    item->quantity = std::max<std::uint32_t>(saved.quantity, 1);
    item->colorCorrection = saved.colorCorrection;
    item->whiteBorders = saved.whiteBorders;
    item->savedVariableWidth = saved.useVariableWidth;
    // Before the crop: a turn lays the print out afresh.
    ItemGeometry::Turn(item, saved.rotation / 90);
    if (saved.cropMoved)
        item->savedClip = saved.clip;
    // Without a session yet the item keeps its product's number; the
    // session's products are looked up when it arrives.
    ItemGeometry::SetProduct(item, products_.Get(), saved.productId, defaults);
    if (products_ && !item->product)
        ItemGeometry::SetProduct(item, products_.Get(), defaults.defaultProductID, defaults);
    ItemGeometry::ApplySavedCrop(item);
}

CItemAdder::Step CItemAdder::CheckDuplicate(const Prepared& prepared, bool* duplicate) {
    ItemInfo* item = ItemReading(prepared.path);
    if (!item && !prepared.copy.empty())
        item = ItemReading(prepared.copy);
    if (!item || orderedItems_.contains(item))
        return Step::Next;
    *duplicate = true;
    if (prepared.copyMade && item->isOriginal) {
        workspace_->SwitchToWorkingCopy(item, prepared.copy);
        Index(item);
    }
    switch (workspace_->Prompts().AskAddDuplicate(prepared.path)) {
    case PromptAnswer::Yes: {
        // An ordered photo becomes an item of its own, as it was ordered; a copy of the
        // item there would carry that item's product and crop instead.
        if (prepared.ordered) {
            *duplicate = false;
            return Step::Next;
        }
        // The item may have gone while the question was open.
        int row = workspace_->Model()->IndexOf(item);
        if (row < 0)
            return Step::Next;
        last_ = workspace_->Model()->At(workspace_->DuplicateItem(row));
        // The copy takes the source's place in the selection.
        toSelect_.erase(item);
        ++added_;
        emit workspace_->PriceRecalculationNeeded();
        return Step::Next;
    }
    case PromptAnswer::No:
        if (workspace_->Model()->IndexOf(item) >= 0)
            toSelect_.insert(item);
        return Step::Next;
    case PromptAnswer::Cancel:
        return Step::Stop;
    }
    return Step::Next;
}

void CItemAdder::DropUnusedCopy(const Prepared& prepared) {
    // A copy made for nothing (a duplicate, a failure) goes at once.
    if (prepared.copyMade && !workspace_->PathInUse(prepared.copy))
        workspace_->DeleteWorkingCopyFile(prepared.copy);
}

void CItemAdder::DropLeftovers() {
    // Read or copied, but not taken: a copy made for one of them is nobody's,
    // since a later add of the same file would have found it made.
    for (auto& [number, copy] : copies_)
        if (copy.ok && copy.made)
            workspace_->DeleteWorkingCopyFile(copy.copy.string());
    copies_.clear();
    for (auto& [number, prepared] : ready_) {
        if (prepared.outcome == Outcome::CopyFailed)
            copyFailures_.push_back(prepared.path);
        if (prepared.copyMade)
            workspace_->DeleteWorkingCopyFile(prepared.copy);
    }
    ready_.clear();
}

void CItemAdder::Finish() {
    if (finished_)
        return;
    finished_ = true;
    StopThreads();
    // Read or copied, but cancelled before they became items.
    DropLeftovers();
    QObject::disconnect(removal_);

    workspace_->SelectItems(toSelect_);
    CItemListModel* model = workspace_->Model();
    if (added_ > 0 && model->rowCount() > 0) {
        int row = model->IndexOf(last_);
        emit workspace_->ItemsAdded(row >= 0 ? row : model->rowCount() - 1);
        emit workspace_->PriceRecalculationNeeded();
    }
    IWorkspacePrompts& prompts = workspace_->Prompts();
    if (busy_)
        prompts.EndBusy();
    busy_ = false;
    if (!copyFailures_.empty())
        prompts.CopiesFailed(copyFailures_, workingFolder_.string());
    emit Finished(added_);
}

ItemInfo* CItemAdder::ItemReading(const std::string& path) {
    if (!indexed_) {
        CItemListModel* model = workspace_->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            Index(model->At(row));
        indexed_ = true;
    }
    auto it = paths_.find(path);
    return it == paths_.end() ? nullptr : it->second;
}

void CItemAdder::Forget(ItemInfo* item) {
    toSelect_.erase(item);
    orderedItems_.erase(item);
    if (last_ == item)
        last_ = nullptr;
    if (!indexed_)
        return;
    for (auto getter : {&ILumetraImage::get_PathName, &ILumetraImage::get_OriginalPathName}) {
        auto it = paths_.find(Read(item->image.Get(), getter));
        // A duplicate may still read the path: it is found again by a new index.
        if (it != paths_.end() && it->second == item) {
            paths_.clear();
            indexed_ = false;
            return;
        }
    }
}

void CItemAdder::Index(ItemInfo* item) {
    // Paths are compared as they are written: two spellings of one file are
    // two files to the user as well.
    for (auto getter : {&ILumetraImage::get_PathName, &ILumetraImage::get_OriginalPathName}) {
        std::string path = Read(item->image.Get(), getter);
        if (!path.empty())
            paths_.emplace(path, item);
    }
}

} // namespace orbisend
