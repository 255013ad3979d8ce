#include "CThumbnailLoader.h"

#include "ItemInfo.h"
#include "common/BackgroundPriority.h"
#include "common/RegisteredMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <limits>
#include <system_error>

namespace orbisend {

using lumetra::COLORREF;
using lumetra::ComPtr;
using lumetra::HRESULT;
using lumetra::LONG;
using lumetra::image::HBITMAP;
using lumetra::image::ILumetraBitmap;
using lumetra::image::ILumetraImage;

namespace {

constexpr std::chrono::milliseconds kTakeWait{100};
constexpr std::chrono::milliseconds kFailurePause{100};
// The queue's mutex is held only for a few list operations.
constexpr std::chrono::milliseconds kClearWait{10000};
constexpr int kLoaderThreads = 2;
constexpr int kPlaceholderShare = 80; // percent of the way from button face to background
// What a button looks like when no GUI application gives a palette.
constexpr QRgb kDefaultButtonFace = qRgb(0xF0, 0xF0, 0xF0);

std::atomic<std::int64_t> g_liveBitmaps{0};

// The image object reads the flag as a plain LONG through std::atomic_ref;
// a lock-free atomic of the same size has the same representation.
static_assert(sizeof(AbortFlag) == sizeof(LONG) && AbortFlag::is_always_lock_free);
LONG* AsLong(AbortFlag* flag) {
    return reinterpret_cast<LONG*>(flag);
}

void ReleaseBitmap(void* bitmap) {
    static_cast<ILumetraBitmap*>(bitmap)->Release();
    g_liveBitmaps.fetch_sub(1, std::memory_order_relaxed);
}

// Wraps the bitmap's pixels without copying them; the image holds the
// bitmap's reference and gives it back when its last copy goes.
QImage WrapBitmap(ComPtr<ILumetraBitmap> bitmap) {
    LONG width = 0, height = 0, stride = 0;
    const std::uint8_t* bits = nullptr;
    if (bitmap->get_Width(&width) != lumetra::S_OK ||
        bitmap->get_Height(&height) != lumetra::S_OK ||
        bitmap->get_Stride(&stride) != lumetra::S_OK || bitmap->get_Bits(&bits) != lumetra::S_OK)
        return {};
    if (!bits || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    g_liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    ILumetraBitmap* owned = bitmap.Detach();
    QImage image(bits, width, height, stride, QImage::Format_RGB888, ReleaseBitmap, owned);
    // A QImage that could not be made does not call its cleanup function.
    if (image.isNull())
        ReleaseBitmap(owned);
    return image;
}

QRgb ButtonFace() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kDefaultButtonFace;
    return QGuiApplication::palette().color(QPalette::Button).rgb();
}

int Towards(int from, int to) {
    return from + (to - from) * kPlaceholderShare / 100;
}

QImage MakePlaceholder(QSize size, COLORREF background) {
    const QRgb face = ButtonFace();
    const int red = static_cast<int>(background & 0xFF);
    const int green = static_cast<int>((background >> 8) & 0xFF);
    const int blue = static_cast<int>((background >> 16) & 0xFF);
    QImage placeholder(size, QImage::Format_RGB888);
    placeholder.fill(
        QColor(Towards(qRed(face), red), Towards(qGreen(face), green), Towards(qBlue(face), blue)));
    return placeholder;
}

void Post(const ItemInfo* item, Message message) {
    if (!item->owner)
        return;
    QCoreApplication::postEvent(
        item->owner, new MessageEvent(message, 0, reinterpret_cast<std::intptr_t>(item)));
}

std::uint32_t BytesOf(const QImage& image) {
    const auto bytes = static_cast<std::uint64_t>(image.bytesPerLine()) * image.height();
    return bytes > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(bytes);
}

} // namespace

CThumbnailLoader::CThumbnailLoader() = default;

CThumbnailLoader::~CThumbnailLoader() {
    Stop();
}

std::uint64_t CThumbnailLoader::DefaultBudget() {
    return MemoryBudgetFor(AvailablePhysicalMemory());
}

bool CThumbnailLoader::Start(std::uint64_t budget) {
    if (!threads_.empty())
        return false;
    budget_ = budget;
    stopping_ = false;
    try {
        for (int i = 0; i < kLoaderThreads; ++i)
            threads_.emplace_back([this] { LoaderThread(); });
        if (budget != 0)
            threads_.emplace_back([this, period = trimPeriod_] { TrimmerThread(period); });
    } catch (const std::system_error&) {
        Stop();
        return false;
    }
    return true;
}

bool CThumbnailLoader::Stop() {
    queue_.Clear(kClearWait);
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    queue_.WakeAll();
    for (auto& thread : threads_)
        thread.join();
    threads_.clear();
    return true;
}

void CThumbnailLoader::Request(ItemInfo* item, QSize size, COLORREF background, bool highQuality) {
    if (!item || size.isEmpty())
        return;
    bool hasThumbnail = false;
    {
        std::lock_guard itemLock(item->lock);
        item->thumbSize = size;
        hasThumbnail = !item->thumbnail.isNull();
    }
    if (!hasThumbnail) {
        QImage placeholder = MakePlaceholder(size, background);
        std::lock_guard itemLock(item->lock);
        // Another path may have installed one meanwhile: that one stays.
        if (item->thumbnail.isNull()) {
            item->thumbnail.swap(placeholder);
            item->loadedSize = size;
            item->thumbBytes = 0;
            item->placeholder = true;
        }
    }
    {
        std::lock_guard itemLock(item->lock);
        item->background = background;
        item->highQuality = highQuality;
    }
    Cancel(item);
    {
        std::lock_guard itemLock(item->lock);
        item->queued = true;
    }
    if (!queue_.Push(item)) {
        std::lock_guard itemLock(item->lock);
        item->queued = false;
    }
}

void CThumbnailLoader::Cancel(ItemInfo* item) {
    if (!item)
        return;
    queue_.Remove(item);
    std::lock_guard itemLock(item->lock);
    // A hung flag means a load is running, whatever `queued` says: a request
    // made while a loader was between taking the item and hanging its flag
    // may have seen the flag missing.
    if (item->abortFlag)
        item->abortFlag->store(1);
}

bool CThumbnailLoader::Forget(ItemInfo* item) {
    std::lock_guard lock(lock_);
    return ForgetLocked(item);
}

void CThumbnailLoader::Reset(bool clearResident, bool reRequestPending) {
    std::vector<ItemInfo*> pending;
    if (reRequestPending)
        pending = queue_.Snapshot();
    if (!Stop())
        return;
    if (clearResident) {
        std::lock_guard lock(lock_);
        resident_.clear();
        residentIndex_.clear();
        residentBytes_ = 0;
    }
    // Dropping the placeholder makes the next paint ask again.
    for (const ItemInfo* item : pending)
        Post(item, Message::ThumbnailReleased);
    Start(budget_);
}

void CThumbnailLoader::LoaderThread() {
    LowerThisThreadsPriority();
    while (!stopping_) {
        if (ItemInfo* item = queue_.Take(kTakeWait, stopping_))
            Load(item);
    }
}

void CThumbnailLoader::TrimmerThread(std::chrono::milliseconds period) {
    while (PauseUnlessStopping(period)) {
        std::lock_guard lock(lock_);
        TrimLocked();
    }
}

void CThumbnailLoader::Load(ItemInfo* item) {
    AbortFlag flag{0};
    ComPtr<ILumetraImage> image;
    QSize size;
    COLORREF background = 0;
    bool highQuality = false;
    {
        std::lock_guard itemLock(item->lock);
        image = item->image;
        size = item->thumbSize;
        background = item->background;
        highQuality = item->highQuality;
        if (!image || size.isEmpty())
            return;
        item->abortFlag = &flag;
    }
    started_.fetch_add(1, std::memory_order_relaxed);

    HBITMAP raw = nullptr;
    LONG realWidth = 0, realHeight = 0;
    const HRESULT result = image->GetThumbnailImageEx(
        static_cast<lumetra::ULONG>(size.width()), static_cast<lumetra::ULONG>(size.height()),
        background, highQuality ? 1 : 0, &raw, &realWidth, &realHeight, AsLong(&flag));
    auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
    // Declared before the locks, so that whatever leaves the item goes after
    // they are given back.
    QImage loaded = result == lumetra::S_OK && bitmap ? WrapBitmap(std::move(bitmap)) : QImage();
    QImage replaced;

    std::unique_lock itemLock(item->lock);
    item->abortFlag = nullptr;
    // Superseded, whether the image ended early or finished just before it
    // saw the flag: the result is stale and the item stays as it is. Its
    // current picture is left alone, because the superseding request may
    // already have put the fresh one there.
    if (result == lumetra::E_ABORT || (!loaded.isNull() && flag.load() != 0)) {
        aborted_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (loaded.isNull()) {
        failed_.fetch_add(1, std::memory_order_relaxed);
        itemLock.unlock();
        Forget(item);
        Post(item, Message::ImageReadFailed);
        PauseUnlessStopping(kFailurePause);
        return;
    }
    loaded_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(lock_);
    ForgetLocked(item);
    replaced.swap(item->thumbnail);
    item->thumbnail.swap(loaded);
    item->loadedSize = QSize(realWidth, realHeight);
    item->thumbBytes = BytesOf(item->thumbnail);
    residentIndex_[item] = resident_.insert(resident_.end(), {item, item->thumbBytes});
    residentBytes_ += item->thumbBytes;
    item->placeholder = false;
    item->queued = false;
    Post(item, Message::ThumbnailReady);
}

bool CThumbnailLoader::ForgetLocked(const ItemInfo* item) {
    auto found = residentIndex_.find(item);
    if (found == residentIndex_.end())
        return false;
    residentBytes_ -= found->second->bytes;
    resident_.erase(found->second);
    residentIndex_.erase(found);
    return true;
}

void CThumbnailLoader::TrimLocked() {
    if (budget_ == 0)
        return;
    while (residentBytes_ > budget_ && !resident_.empty()) {
        const Resident oldest = resident_.front();
        Post(oldest.item, Message::ThumbnailReleased);
        residentBytes_ -= oldest.bytes;
        residentIndex_.erase(oldest.item);
        resident_.pop_front();
    }
}

bool CThumbnailLoader::PauseUnlessStopping(std::chrono::milliseconds period) {
    std::unique_lock lock(stopMutex_);
    return !stopSignal_.wait_for(lock, period, [this] { return stopping_.load(); });
}

void CThumbnailLoader::SetTrimPeriod(std::chrono::milliseconds period) {
    trimPeriod_ = period;
}

void CThumbnailLoader::TrimNow() {
    std::lock_guard lock(lock_);
    TrimLocked();
}

CMTQueue::Counts CThumbnailLoader::QueueCounts() const {
    return queue_.CountsNow();
}

std::uint64_t CThumbnailLoader::ResidentBytes() const {
    std::lock_guard lock(lock_);
    return residentBytes_;
}

std::size_t CThumbnailLoader::ResidentCount() const {
    std::lock_guard lock(lock_);
    return resident_.size();
}

CThumbnailLoader::LoadCounts CThumbnailLoader::Loads() const {
    return {started_.load(), loaded_.load(), aborted_.load(), failed_.load()};
}

std::int64_t CThumbnailLoader::LiveBitmaps() {
    return g_liveBitmaps.load();
}

} // namespace orbisend
