// Print files made ahead of the upload on the idle cores. The engine sends
// one item at a time, in list order, and asks for each item's file just
// before it goes out (OnPreItemUpload); making a file takes far longer than
// sending it, so while one item is sent the next ones are made by a few
// threads of our own, in the order the engine will ask for them.
//
// At most `ahead` print files exist at once (made, being made, or being
// sent), which bounds the disk and the memory a run takes; a file is removed
// as soon as its item is sent, and those never sent go when the run ends.
// Nothing here counts an item as sent: the engine alone does.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/PrintFilePreparation.h"
#include "orbisend/ordering/PrintJob.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbisend {

struct PipelineShape {
    unsigned cores = 1;   // those the makers share
    unsigned workers = 1; // files made at once
    unsigned ahead = 2;   // files in existence at once, the one being sent included
    // What the files being made may hold in memory together (estimated from
    // their canvases); one file is always made, however large.
    std::uint64_t memoryBudget = std::uint64_t{1} << 30;
};

// The shape for a machine with `cores` usable cores.
PipelineShape PipelineShapeFor(unsigned cores);

class PrintFilePipeline {
public:
    // Makes a job's print file and names it in `path`, leaving nothing on
    // failure; stops with E_ABORT soon after `*abortFlag` turns non-zero.
    using Maker = std::function<lumetra::HRESULT(
        const PrintJob& job, const lumetra::LONG* abortFlag, std::string* path)>;

    // Files made by PrintFilePreparation in `sessionFolder`, which must exist.
    PrintFilePipeline(std::string sessionFolder, PipelineShape shape);
    PrintFilePipeline(PipelineShape shape, Maker maker);
    // Stops the making and removes every file not yet sent.
    ~PrintFilePipeline();
    PrintFilePipeline(const PrintFilePipeline&) = delete;
    PrintFilePipeline& operator=(const PrintFilePipeline&) = delete;

    // For OnPreItemUpload: waits for the item's file and makes it the item's
    // alternate image. The first call starts making the files of `order`'s
    // items. An item the order does not list is prepared there and then.
    lumetra::HRESULT Take(lumetra::net::ILumetraOrder* order, lumetra::net::ILumetraItem* item);
    // For OnPostItemUpload: removes the item's file, which lets the next one
    // be made.
    lumetra::HRESULT Finish(lumetra::net::ILumetraItem* item);
    // For OnEndUpload: no further file is made and those made but not sent
    // are removed. A later Take starts over.
    void End();
    // Stops a file being made within a few rows of pixels; every Take from
    // now on answers E_ABORT.
    void Abort();
    // While the user decides whether to stop, nothing further is made and no
    // file waits on disk: only the item the engine is waiting for is still
    // made and sent; the files ahead of it are removed (those being made as
    // soon as they are done) and made again after Release.
    void Hold();
    void Release();

private:
    enum class State { Waiting, Making, Made, Failed, Taken, Sent };
    struct Slot {
        lumetra::ComPtr<lumetra::net::ILumetraItem> item;
        PrintJob job;
        lumetra::HRESULT read = lumetra::S_OK; // reading the job off the item
        State state = State::Waiting;
        lumetra::HRESULT result = lumetra::S_OK;
        std::string path;
    };

    void StartLocked(lumetra::net::ILumetraOrder* order);
    // libvips' threads for each file, while several are made at once.
    void ShareCores(unsigned workers);
    void UnshareCores();
    void StopLocked(std::unique_lock<std::mutex>& lock);
    // The slot of `item`, or none (-1).
    long SlotOfLocked(const lumetra::net::ILumetraItem* item) const;
    bool WorkWaitsLocked() const;
    void MakeLocked(Slot& slot, std::unique_lock<std::mutex>& lock);
    lumetra::HRESULT PrepareAlone(lumetra::net::ILumetraItem* item);
    void Work();

    lumetra::LONG abort_ = 0; // read by the image objects while they work
    PrintFilePreparation preparation_;
    Maker maker_;
    PipelineShape shape_;
    bool sharesCores_ = false; // the files are made by image objects
    lumetra::LONG savedThreads_ = -1;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;     // the next slot to make
    std::size_t sentUpTo_ = 0; // slots before it are sent (or given up)
    bool started_ = false;
    bool stopping_ = false;
    bool aborted_ = false;
    bool held_ = false;
    unsigned holds_ = 0; // a making that saw one begin is thrown away
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t waitedFor_ = kNone; // the slot Take waits for
    bool halted_ = false;           // a file could not be made: the engine stops there
    std::uint64_t bytesMaking_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace orbisend
