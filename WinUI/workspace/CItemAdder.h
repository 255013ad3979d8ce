// Adding files and folders to the workspace (a drop, a paste, the folder
// browser, the command line, a second launch): the folder walk, the working
// copies and the reading of every picture run on worker threads; the GUI
// thread turns what is ready into items, in the order given, and asks the
// duplicate and failure questions. Lives while its add runs; drops made
// meanwhile join it at its end.
#pragma once

#include "DropAnalysis.h"
#include "ItemFileFacts.h"
#include "WorkAreaStore.h"
#include "WorkingCopy.h"
#include "orbisend/ordering/PrintGeometry.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/image/LumetraImage.h>
#include <lumetra/net/LumetraNet.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbisend {

class CWorkspace;
struct ItemInfo;

class CItemAdder : public QObject {
    Q_OBJECT
public:
    // Begins the busy indication; the workspace must outlive the adder.
    explicit CItemAdder(CWorkspace* workspace);
    // Stops the threads and waits for them; copies made for pictures that
    // did not become items are deleted.
    ~CItemAdder() override;

    // Adds what the analysis took after everything appended before;
    // `subFolders` enters sub-folders, `ctrl` swaps the working-copy decision.
    void Append(const DropAnalysis& drop, bool subFolders, bool ctrl);
    // Adds the items a run that ended left in its state, as they were: no
    // duplicate question, their own options, and a picture that is gone
    // counted, not asked about.
    void AppendRestored(const std::vector<SavedItem>& items);
    // Adds the photos of an earlier order, each as a new item with the options and crop it
    // was ordered with. A photo already in the list asks the duplicate question; its Yes
    // makes a new item too, and the item already there stays as it is.
    void AppendOrdered(const std::vector<SavedItem>& items);
    // Stops soon: the items made so far stay, nothing more is added.
    void Cancel();

    bool Done() const { return finished_; }
    // Items added so far (duplicates made on a Yes count).
    int Added() const { return added_; }
    // Files handled so far, and how many there are: 0 while the walk may
    // still find more.
    int Handled() const { return handled_; }
    int Found() const;
    // Of the items appended by AppendRestored: those back in the list and
    // those whose picture could not be read.
    int RestoredCount() const { return restoredCount_; }
    int MissingCount() const { return missingCount_; }

signals:
    void Progress(int handled, int found);
    // Once, when everything appended was handled or the add was cancelled.
    void Finished(int added);

private:
    struct Source {
        std::string path;
        bool isFolder = false;
        bool subFolders = false;
        bool workingCopy = false;
        int restored = -1; // index into restored_
        std::string originalPath;
        bool ordered = false; // restored_ holds what it was ordered with
    };
    struct Job {
        std::string path;
        bool workingCopy = false;
        int restored = -1;        // index into restored_; -1 for a new picture
        std::string originalPath; // of a restored working copy
        bool ordered = false;
    };
    enum class Outcome { Ready, CopyFailed, PathFailed, CreationFailed, Aborted };
    // One file read (and copied) by a worker, waiting for the GUI thread.
    struct Prepared {
        Outcome outcome = Outcome::Aborted;
        int restored = -1;
        bool ordered = false;
        std::string path; // the user's
        std::string copy; // the working copy, empty without
        bool copyMade = false;
        lumetra::HRESULT status = 0; // why the picture could not be read
        lumetra::ComPtr<lumetra::image::ILumetraImage> image;
        IntRect imageRect;
        ItemFileFacts facts;
    };
    enum class Step { Next, Stop };

    // Worker side.
    void ListerThread();
    void ListFolder(const std::filesystem::path& folder, bool subFolders, bool workingCopy);
    void PushJob(Job job);
    void CopierThread();
    void WorkerThread();
    Prepared Prepare(std::size_t number, const Job& job);
    void Wake();

    // GUI side.
    Q_INVOKABLE void Drain();
    Step Take(Prepared prepared, std::vector<std::unique_ptr<ItemInfo>>* batch);
    Step CheckDuplicate(const Prepared& prepared, bool* duplicate);
    void ApplySaved(ItemInfo* item, const SavedItem& saved) const;
    void Append(const std::vector<SavedItem>& items, bool ordered);
    void Flush(std::vector<std::unique_ptr<ItemInfo>>* batch);
    void DropUnusedCopy(const Prepared& prepared);
    void DropLeftovers();
    void Finish();
    void RequestStop();
    void StopThreads();
    ItemInfo* ItemReading(const std::string& path);
    void Index(ItemInfo* item);
    // The item leaves the list.
    void Forget(ItemInfo* item);

    CWorkspace* workspace_;
    lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products_;
    std::filesystem::path workingFolder_;

    // Shared with the threads, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Source> sources_;
    bool listing_ = false;  // the lister is walking a source
    std::vector<Job> jobs_; // every file found, in order
    std::size_t nextJob_ = 0;
    std::map<std::size_t, Prepared> ready_; // by job number
    std::atomic<bool> stop_{false};
    std::atomic<bool> wakePending_{false};
    // Copies are made by one thread, one at a time in the order given: a
    // card is read in sequence, and the items wait for the copies in that
    // order anyway. The readers take the results from here.
    std::size_t nextCopy_ = 0; // every job below it has its copy, if it needs one
    std::map<std::size_t, WorkingCopyResult> copies_; // by job number
    std::vector<std::thread> threads_;

    // GUI thread only.
    std::size_t nextTaken_ = 0; // the job number the GUI thread takes next (under mutex_)
    int added_ = 0;
    int handled_ = 0;
    std::vector<SavedItem> restored_;
    std::unordered_set<const ItemInfo*> restoredItems_; // made since the last flush
    // Made for ordered photos: a photo the order holds twice asks no question about itself.
    std::unordered_set<const ItemInfo*> orderedItems_;
    int restoredCount_ = 0;
    int missingCount_ = 0;
    bool draining_ = false;
    bool finished_ = false;
    bool busy_ = false;
    ItemInfo* last_ = nullptr; // the item to show when the add ends
    std::vector<std::string> copyFailures_;
    std::set<std::filesystem::path> visited_; // folders entered, by real path (lister only)
    // Every path the items read, made on the first duplicate check: one
    // look-up a file instead of a walk over thousands of items.
    std::unordered_map<std::string, ItemInfo*> paths_;
    bool indexed_ = false;
    // Selected in one go when the add ends: one range per run of rows (a
    // range per batch would make every look at the selection slow). The new
    // items, and older ones on a No to the duplicate question.
    std::unordered_set<const ItemInfo*> toSelect_;
    QMetaObject::Connection removal_;
};

} // namespace orbisend
