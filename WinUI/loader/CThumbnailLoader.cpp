#include "loader/CThumbnailLoader.h"

#include "common/BackgroundPriority.h"
#include "common/DecoderThreads.h"
#include "common/RegisteredMessages.h"
#include "loader/SharedThumbnails.h"
#include "workspace/ItemInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <limits>
#include <malloc.h>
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
// Zooms and backgrounds in use at once; an older placeholder lives on in
// the items that show it.
constexpr std::size_t kPlaceholderKinds = 8;
// Below this, giving memory back costs more than it returns.
constexpr std::uint64_t kWorthReturning = 4 * 1024 * 1024;
// A decode of a picture that cannot shrink while it loads (HEIF, PNG, ...)
// holds tens of megabytes. glibc would raise its mapping threshold after the
// first such buffer is freed and keep the next ones in the heap of the thread
// that made them, where they stay: with a loader thread a core, gibibytes.
// Buffers from this size on are mapped and unmapped instead; a 1/8 JPEG
// decode stays below it and reuses the heap.
constexpr int kMappedBufferBytes = 4 * 1024 * 1024;
constexpr int kLargestWrittenEntry = 256; // the "large" size of the shared cache
constexpr int kPlaceholderShare = 80;     // percent of the way from button face to background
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

QRgb PlaceholderColour(COLORREF background) {
    const QRgb face = ButtonFace();
    const int red = static_cast<int>(background & 0xFF);
    const int green = static_cast<int>((background >> 8) & 0xFF);
    const int blue = static_cast<int>((background >> 16) & 0xFF);
    return qRgb(Towards(qRed(face), red), Towards(qGreen(face), green), Towards(qBlue(face), blue));
}

void MapLargeBuffers() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, kMappedBufferBytes); });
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

// Where the picture lies in a thumbnail box, as the image object places it:
// scaled to touch two opposite sides, centred on the other axis.
QRect PlacementIn(QSize box, QSize picture) {
    const std::int64_t W = picture.width(), H = picture.height();
    const std::int64_t W0 = box.width(), H0 = box.height();
    auto mulDiv = [](std::int64_t a, std::int64_t b, std::int64_t c) {
        return static_cast<int>((a * b * 2 + c) / (c * 2));
    };
    if (H * W0 < H0 * W) {
        const int h = mulDiv(H, W0, W);
        return QRect(0, static_cast<int>((H0 - h) / 2), static_cast<int>(W0), h);
    }
    const int w = mulDiv(W, H0, H);
    return QRect(static_cast<int>((W0 - w) / 2), 0, w, static_cast<int>(H0));
}

// The thumbnail box: the upright picture drawn into its place on the
// background, as the image object would have drawn it.
QImage ComposeBox(const QImage& picture, const ThumbnailRequest& request, QRect at) {
    QImage box(request.box, QImage::Format_RGB888);
    box.fill(QColor(static_cast<int>(request.background & 0xFF),
                    static_cast<int>((request.background >> 8) & 0xFF),
                    static_cast<int>((request.background >> 16) & 0xFF)));
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, request.highQuality);
    painter.drawImage(at, picture);
    return box;
}

void StoreLargeEntry(const std::string& path, const QImage& picture) {
    const SharedThumbnails::Flavour* large = SharedThumbnails::FlavourFor(kLargestWrittenEntry);
    if (!large || picture.isNull())
        return;
    SharedThumbnails::Store(
        path, *large,
        picture.scaled(large->side, large->side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

HRESULT DrawWithImage(ILumetraImage* image, QSize box, const ThumbnailRequest& request,
                      LONG* abortFlag, QImage* out, LONG* realWidth, LONG* realHeight) {
    HBITMAP raw = nullptr;
    const HRESULT result = image->GetThumbnailImageEx(
        static_cast<lumetra::ULONG>(box.width()), static_cast<lumetra::ULONG>(box.height()),
        request.background, request.highQuality ? 1 : 0, &raw, realWidth, realHeight, abortFlag);
    auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
    if (result == lumetra::S_OK && bitmap)
        *out = WrapBitmap(std::move(bitmap));
    return result;
}

} // namespace

// A photo the desktop has a thumbnail of is shown from it without a decode.
// Otherwise the image object draws it at the size of a cache entry, which is
// stored for the desktop and scaled down to the box.
HRESULT CThumbnailLoader::MakeThumbnail(ILumetraImage* image, const ThumbnailRequest& request,
                                        LONG* abortFlag, QImage* out, LONG* realWidth,
                                        LONG* realHeight) {
    const QRect at =
        request.picture.isEmpty() ? QRect() : PlacementIn(request.box, request.picture);
    std::string path;
    if (!request.shared || at.isEmpty() || lumetra::Failed(image->get_PathName(&path)))
        return DrawWithImage(image, request.box, request, abortFlag, out, realWidth, realHeight);

    const int longSide = std::max(at.width(), at.height());
    const QImage cached =
        SharedThumbnails::Find(path, longSide, request.picture.width(), request.picture.height());
    if (!cached.isNull()) {
        sharedHits_.fetch_add(1, std::memory_order_relaxed);
        *out = ComposeBox(cached, request, at);
        *realWidth = at.width();
        *realHeight = at.height();
        return lumetra::S_OK;
    }
    // Entries up to the large size cost no more to draw than the box: a
    // camera JPEG decodes at 1/8 either way. Larger ones would decode more,
    // so large boxes are only read from the cache.
    const SharedThumbnails::Flavour* flavour = SharedThumbnails::FlavourFor(longSide);
    if (!flavour || flavour->side > kLargestWrittenEntry || !SharedThumbnails::Writing()) {
        const HRESULT result =
            DrawWithImage(image, request.box, request, abortFlag, out, realWidth, realHeight);
        // A box larger than the large entry (a panorama's wide cell) still
        // gives file managers their entry, made from the larger decode.
        if (result == lumetra::S_OK && !out->isNull() && longSide > kLargestWrittenEntry &&
            SharedThumbnails::Writing())
            StoreLargeEntry(path, out->copy(at));
        return result;
    }

    // Entries are never larger than the picture itself.
    const int side =
        std::min(flavour->side, std::max(request.picture.width(), request.picture.height()));
    QImage drawn;
    LONG drawnWidth = 0, drawnHeight = 0;
    const HRESULT result = DrawWithImage(image, QSize(side, side), request, abortFlag, &drawn,
                                         &drawnWidth, &drawnHeight);
    if (result != lumetra::S_OK || drawn.isNull())
        return result;
    const QRect inDrawn = PlacementIn(QSize(side, side), request.picture);
    const QImage entry = drawn.copy(inDrawn);
    SharedThumbnails::Store(path, *flavour, entry);
    *out = ComposeBox(entry, request, at);
    *realWidth = at.width();
    *realHeight = at.height();
    return lumetra::S_OK;
}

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
    runningLoaders_ = threadCount_ > 0 ? threadCount_ : DecoderThreads();
    MapLargeBuffers();
    try {
        for (int i = 0; i < runningLoaders_; ++i)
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
    runningLoaders_ = 0;
    return true;
}

void CThumbnailLoader::SetThreadCount(int threads) {
    threadCount_ = std::max(threads, 0);
}

int CThumbnailLoader::ThreadCount() const {
    return runningLoaders_;
}

// Every item waiting for its picture shows the same pixels: one image of a
// size and colour, shared by all of them, instead of one each.
QImage CThumbnailLoader::PlaceholderFor(QSize size, COLORREF background, qreal ratio) {
    const QRgb colour = PlaceholderColour(background);
    std::lock_guard lock(placeholderLock_);
    for (const Placeholder& kept : placeholders_) {
        if (kept.size == size && kept.ratio == ratio && kept.colour == colour)
            return kept.image;
    }
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(colour));
    image.setDevicePixelRatio(ratio);
    if (placeholders_.size() >= kPlaceholderKinds)
        placeholders_.erase(placeholders_.begin());
    placeholders_.push_back({size, ratio, colour, image});
    return image;
}

std::uint64_t CThumbnailLoader::PlaceholderBytes() const {
    std::lock_guard lock(placeholderLock_);
    std::uint64_t bytes = 0;
    for (const Placeholder& kept : placeholders_)
        bytes += BytesOf(kept.image);
    return bytes;
}

void CThumbnailLoader::Request(ItemInfo* item, QSize size, COLORREF background, bool highQuality,
                               qreal ratio) {
    if (!item || size.isEmpty() || !(ratio > 0))
        return;
    bool hasThumbnail = false;
    {
        std::lock_guard itemLock(item->lock);
        item->thumbSize = size;
        item->thumbRatio = ratio;
        hasThumbnail = !item->thumbnail.isNull();
    }
    if (!hasThumbnail) {
        QImage placeholder = PlaceholderFor(size, background, ratio);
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

void CThumbnailLoader::Release(ItemInfo* item) {
    if (!item)
        return;
    {
        // Most far rows were never shown: nothing to release, no queue to search.
        std::lock_guard itemLock(item->lock);
        if (item->thumbnail.isNull() && !item->queued && !item->abortFlag)
            return;
    }
    Cancel(item);
    // Declared before the lock: the pixels are freed after it is given back.
    QImage dropped;
    std::lock_guard itemLock(item->lock);
    {
        std::lock_guard lock(lock_);
        if (ForgetLocked(item))
            releasedBytes_ += item->thumbBytes;
    }
    dropped.swap(item->thumbnail);
    item->thumbBytes = 0;
    item->placeholder = false;
    // A cancelled request is no longer waiting: the next paint makes one.
    item->queued = false;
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
    while (PauseUnlessStopping(period))
        TrimNow();
}

void CThumbnailLoader::Load(ItemInfo* item) {
    AbortFlag flag{0};
    ComPtr<ILumetraImage> image;
    QSize size;
    qreal ratio = 1.0;
    COLORREF background = 0;
    bool highQuality = false;
    QSize picture;
    bool shared = false;
    {
        std::lock_guard itemLock(item->lock);
        image = item->image;
        size = item->thumbSize;
        ratio = item->thumbRatio;
        background = item->background;
        highQuality = item->highQuality;
        if (!image || size.isEmpty())
            return;
        item->abortFlag = &flag;
        // The thumbnail shows the picture as its file does; the cell turns it.
        const IntSize unturned = item->UnturnedSize();
        picture = QSize(unturned.cx, unturned.cy);
        // A working copy is this session's own file: the desktop's cache has
        // no business with it.
        shared = item->isOriginal;
    }
    ThumbnailRequest request{size, background, highQuality, picture, shared};
    started_.fetch_add(1, std::memory_order_relaxed);

    LONG realWidth = 0, realHeight = 0;
    // Declared before the locks, so that whatever leaves the item goes after
    // they are given back.
    QImage loaded;
    const HRESULT result =
        MakeThumbnail(image.Get(), request, AsLong(&flag), &loaded, &realWidth, &realHeight);
    if (!loaded.isNull() && ratio != 1.0)
        loaded.setDevicePixelRatio(ratio);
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
    MakeRoomLocked(BytesOf(loaded));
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

// The owner drops a released thumbnail when its notice arrives; the item
// asks again when it is next painted. Making room for nothing, the newest
// thumbnail stays even when it alone is over the budget: it is on screen,
// and released it would only be asked for again.
void CThumbnailLoader::MakeRoomLocked(std::uint64_t bytes) {
    if (budget_ == 0)
        return;
    const std::size_t kept = bytes == 0 ? 1 : 0;
    while (residentBytes_ + bytes > budget_ && resident_.size() > kept) {
        const Resident oldest = resident_.front();
        Post(oldest.item, Message::ThumbnailReleased);
        residentBytes_ -= oldest.bytes;
        releasedBytes_ += oldest.bytes;
        residentIndex_.erase(oldest.item);
        resident_.pop_front();
    }
}

// Thumbnails are freed on the GUI thread, into the heaps of the loader
// threads that made them, where glibc keeps them for reuse; scrolled far
// past, they would stay the process's for good.
void CThumbnailLoader::ReturnFreedMemory() {
    {
        std::lock_guard lock(lock_);
        if (releasedBytes_ < kWorthReturning)
            return;
        releasedBytes_ = 0;
    }
    malloc_trim(0);
}

bool CThumbnailLoader::PauseUnlessStopping(std::chrono::milliseconds period) {
    std::unique_lock lock(stopMutex_);
    return !stopSignal_.wait_for(lock, period, [this] { return stopping_.load(); });
}

void CThumbnailLoader::SetTrimPeriod(std::chrono::milliseconds period) {
    trimPeriod_ = period;
}

void CThumbnailLoader::TrimNow() {
    // The previous pass's releases have reached the GUI thread by now.
    ReturnFreedMemory();
    std::lock_guard lock(lock_);
    MakeRoomLocked(0);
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
    return {started_.load(), loaded_.load(), aborted_.load(), failed_.load(), sharedHits_.load()};
}

std::int64_t CThumbnailLoader::LiveBitmaps() {
    return g_liveBitmaps.load();
}

} // namespace orbisend
