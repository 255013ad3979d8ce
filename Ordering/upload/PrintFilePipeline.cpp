#include "orbisend/ordering/PrintFilePipeline.h"

#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <unistd.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// A file being made holds about its canvas twice (drawn and encoded).
std::uint64_t MakingBytes(const PrintJob& job) {
    const auto width =
        static_cast<std::uint64_t>(std::max<LONG>(job.canvas.right - job.canvas.left, 0));
    const auto height =
        static_cast<std::uint64_t>(std::max<LONG>(job.canvas.bottom - job.canvas.top, 0));
    return width * height * 3 * 2;
}

std::uint64_t QuarterOfMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

} // namespace

PipelineShape PipelineShapeFor(unsigned cores) {
    PipelineShape shape;
    shape.cores = std::max(cores, 1u);
    // A file a core: measured, files made side by side with one libvips
    // thread each beat the same files each given every core, and far more so
    // on a busy machine.
    shape.workers = shape.cores;
    // Twice the makers: one file that takes longer than the others does not
    // hold the makers of the files after it idle.
    shape.ahead = 2 * shape.workers;
    shape.memoryBudget = std::min<std::uint64_t>(QuarterOfMemory(), std::uint64_t{2} << 30);
    return shape;
}

PrintFilePipeline::PrintFilePipeline(std::string sessionFolder, PipelineShape shape)
    : preparation_(std::move(sessionFolder), &abort_), shape_(shape), sharesCores_(true) {
    shape_.ahead = std::max(shape_.ahead, 1u);
    maker_ = [this](const PrintJob& job, const LONG*, std::string* path) {
        return preparation_.MakePrintFile(job, path);
    };
}

PrintFilePipeline::PrintFilePipeline(PipelineShape shape, Maker maker)
    : preparation_(std::string(), &abort_), maker_(std::move(maker)), shape_(shape) {
    shape_.ahead = std::max(shape_.ahead, 1u);
}

PrintFilePipeline::~PrintFilePipeline() {
    std::unique_lock lock(mutex_);
    StopLocked(lock);
}

void PrintFilePipeline::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    std::atomic_ref<LONG>(abort_).store(1);
    changed_.notify_all();
}

void PrintFilePipeline::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
    ++holds_;
    for (std::size_t i = sentUpTo_; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.state != State::Made || i == waitedFor_)
            continue;
        ::unlink(slot.path.c_str());
        slot.path.clear();
        slot.state = State::Waiting;
        next_ = std::min(next_, i);
    }
    changed_.notify_all();
}

void PrintFilePipeline::Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

void PrintFilePipeline::StartLocked(ILumetraOrder* order) {
    started_ = true;
    ComPtr<ILumetraItemsCollection> items;
    LONG count = 0;
    if (!order || Failed(order->get_Items(items.GetAddressOf())) || !items ||
        Failed(items->get_Count(&count)))
        return;
    slots_.resize(static_cast<std::size_t>(std::max<LONG>(count, 0)));
    std::size_t filled = 0;
    ComPtr<ILumetraItem> item;
    for (HRESULT hr = items->get_First(item.GetAddressOf());
         hr == S_OK && item && filled < slots_.size(); hr = items->get_Next(item.GetAddressOf())) {
        Slot& slot = slots_[filled++];
        slot.item = item;
        slot.read = PrintFilePreparation::ReadJob(item.Get(), &slot.job);
    }
    slots_.resize(filled);
    const unsigned workers = std::max(1u, std::min<unsigned>(shape_.workers, filled));
    ShareCores(workers);
    try {
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer makers, or none: Take then makes each file itself.
    }
}

namespace {

ComPtr<image::ILumetraImagingThreads> ImagingThreads() {
    ComPtr<image::ILumetraImage> picture;
    ComPtr<image::ILumetraImagingThreads> threads;
    if (Succeeded(CreateInstance(image::kImageVersionIndependentProgId, &picture)))
        picture.As(&threads);
    return threads;
}

} // namespace

void PrintFilePipeline::ShareCores(unsigned workers) {
    ComPtr<image::ILumetraImagingThreads> threads;
    if (!sharesCores_ || workers < 2 || !(threads = ImagingThreads()))
        return;
    LONG saved = 0;
    if (Failed(threads->get_ThreadsPerPicture(&saved)))
        return;
    savedThreads_ = saved;
    threads->put_ThreadsPerPicture(static_cast<LONG>(std::max(1u, shape_.cores / workers)));
}

void PrintFilePipeline::UnshareCores() {
    if (savedThreads_ < 0)
        return;
    if (ComPtr<image::ILumetraImagingThreads> threads = ImagingThreads())
        threads->put_ThreadsPerPicture(savedThreads_);
    savedThreads_ = -1;
}

void PrintFilePipeline::StopLocked(std::unique_lock<std::mutex>& lock) {
    stopping_ = true;
    std::atomic_ref<LONG>(abort_).store(1);
    changed_.notify_all();
    std::vector<std::thread> workers = std::move(workers_);
    lock.unlock();
    for (std::thread& worker : workers)
        worker.join();
    UnshareCores();
    lock.lock();
    for (Slot& slot : slots_)
        if ((slot.state == State::Made || slot.state == State::Taken) && !slot.path.empty())
            ::unlink(slot.path.c_str());
    slots_.clear();
    next_ = sentUpTo_ = 0;
    bytesMaking_ = 0;
    started_ = stopping_ = halted_ = false;
    std::atomic_ref<LONG>(abort_).store(aborted_ ? 1 : 0);
}

void PrintFilePipeline::End() {
    std::unique_lock lock(mutex_);
    StopLocked(lock);
}

long PrintFilePipeline::SlotOfLocked(const ILumetraItem* item) const {
    // The engine asks in list order: the search starts where it left off.
    for (std::size_t i = sentUpTo_; i < slots_.size(); ++i)
        if (slots_[i].item.Get() == item)
            return static_cast<long>(i);
    for (std::size_t i = 0; i < std::min(sentUpTo_, slots_.size()); ++i)
        if (slots_[i].item.Get() == item)
            return static_cast<long>(i);
    return -1;
}

bool PrintFilePipeline::WorkWaitsLocked() const {
    if (next_ >= slots_.size())
        return false;
    if (next_ >= sentUpTo_ + shape_.ahead)
        return true;
    return bytesMaking_ > 0 && bytesMaking_ + MakingBytes(slots_[next_].job) > shape_.memoryBudget;
}

void PrintFilePipeline::MakeLocked(Slot& slot, std::unique_lock<std::mutex>& lock) {
    slot.state = State::Making;
    const PrintJob job = slot.job;
    const HRESULT read = slot.read;
    const std::uint64_t bytes = MakingBytes(job);
    const unsigned holds = holds_;
    bytesMaking_ += bytes;
    lock.unlock();
    std::string path;
    HRESULT hr = read;
    if (Succeeded(hr)) {
        try {
            hr = maker_(job, &abort_, &path);
        } catch (...) {
            hr = E_POINTER;
        }
    }
    lock.lock();
    bytesMaking_ -= bytes;
    const auto index = static_cast<std::size_t>(&slot - slots_.data());
    if (holds != holds_ && index != waitedFor_) {
        // Made ahead while the user was asked: made again later.
        if (Succeeded(hr))
            ::unlink(path.c_str());
        slot.state = State::Waiting;
        next_ = std::min(next_, index);
        changed_.notify_all();
        return;
    }
    slot.result = hr;
    slot.path = std::move(path);
    slot.state = Succeeded(hr) ? State::Made : State::Failed;
    // The engine stops at the item that failed: the files after it would
    // never be sent.
    halted_ |= Failed(hr);
    changed_.notify_all();
}

void PrintFilePipeline::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] {
            return stopping_ || aborted_ || halted_ || (!held_ && !WorkWaitsLocked());
        });
        while (next_ < slots_.size() && slots_[next_].state != State::Waiting)
            ++next_;
        if (stopping_ || aborted_ || halted_ || next_ >= slots_.size())
            return;
        MakeLocked(slots_[next_++], lock);
    }
}

HRESULT PrintFilePipeline::Take(ILumetraOrder* order, ILumetraItem* item) {
    if (!item)
        return E_INVALIDARG;
    try {
        std::unique_lock lock(mutex_);
        if (aborted_)
            return E_ABORT;
        if (!started_)
            StartLocked(order);
        const long index = SlotOfLocked(item);
        // An item the order did not list, or one asked for again: its file is
        // made there and then.
        if (index < 0 || slots_[static_cast<std::size_t>(index)].state >= State::Taken) {
            lock.unlock();
            return PrepareAlone(item);
        }
        Slot& slot = slots_[static_cast<std::size_t>(index)];
        // Whatever comes before the item asked for is behind the engine.
        if (static_cast<std::size_t>(index) > sentUpTo_) {
            sentUpTo_ = static_cast<std::size_t>(index);
            changed_.notify_all();
        }
        // The item under way: a hold that begins now still lets it be made.
        waitedFor_ = static_cast<std::size_t>(index);
        // With no maker to make it (none started, they stopped, or they are
        // held), the item's file is made here.
        while (!aborted_ && slot.state != State::Made && slot.state != State::Failed) {
            if (slot.state == State::Waiting && (workers_.empty() || halted_ || held_))
                MakeLocked(slot, lock);
            else
                changed_.wait(lock);
        }
        waitedFor_ = kNone;
        if (aborted_)
            return E_ABORT;
        if (slot.state == State::Failed)
            return slot.result;
        HRESULT hr = item->put_AlternateImagePathName(slot.path);
        if (Failed(hr))
            return hr;
        slot.state = State::Taken;
        return S_OK;
    } catch (...) {
        return E_POINTER;
    }
}

HRESULT PrintFilePipeline::PrepareAlone(ILumetraItem* item) {
    PrintJob job;
    HRESULT hr = PrintFilePreparation::ReadJob(item, &job);
    if (Failed(hr))
        return hr;
    std::string path;
    if (Failed(hr = maker_(job, &abort_, &path)))
        return hr;
    if (Failed(hr = item->put_AlternateImagePathName(path)))
        ::unlink(path.c_str());
    return hr;
}

HRESULT PrintFilePipeline::Finish(ILumetraItem* item) {
    if (!item)
        return E_INVALIDARG;
    try {
        HRESULT hr = preparation_.FinishItem(item);
        std::lock_guard lock(mutex_);
        const long index = SlotOfLocked(item);
        if (index >= 0) {
            Slot& slot = slots_[static_cast<std::size_t>(index)];
            if (slot.state == State::Taken)
                slot.state = State::Sent;
            sentUpTo_ = std::max(sentUpTo_, static_cast<std::size_t>(index) + 1);
            changed_.notify_all();
        }
        return hr;
    } catch (...) {
        return E_POINTER;
    }
}

} // namespace orbisend
