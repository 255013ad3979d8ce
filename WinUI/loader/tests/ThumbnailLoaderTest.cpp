// The thumbnail loader against real image objects and generated JPEGs, with
// a stand-in for the work area that records the notices it receives and
// drops thumbnails when asked, as the work area does.
#include "common/DecoderThreads.h"
#include "common/RegisteredMessages.h"
#include "loader/CThumbnailLoader.h"
#include "loader/tests/GatedImage.h"
#include "workspace/ItemInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <lumetra/Module.h>
#include <map>
#include <memory>
#include <set>

namespace orbisend {
namespace {

using lumetra::ComPtr;
using lumetra::image::ILumetraImage;
using test::GatedImage;

constexpr int kPictures = 200;
constexpr int kDistinctPictures = 8;
constexpr QSize kPictureSize(1600, 1200);

struct Notice {
    Message message;
    ItemInfo* item;
    bool onGuiThread;
};

// Stands in for the work area.
class Owner : public QObject {
public:
    bool event(QEvent* event) override {
        for (Message message :
             {Message::ThumbnailReady, Message::ImageReadFailed, Message::ThumbnailReleased}) {
            if (event->type() != RegisteredMessages::Type(message))
                continue;
            auto* item = reinterpret_cast<ItemInfo*>(static_cast<MessageEvent*>(event)->LParam());
            notices.push_back({message, item, QThread::currentThread() == qApp->thread()});
            if (message == Message::ThumbnailReleased) {
                std::lock_guard lock(item->lock);
                item->thumbnail = QImage();
                item->thumbBytes = 0;
            }
            return true;
        }
        return QObject::event(event);
    }

    int Count(Message message, const ItemInfo* item = nullptr) const {
        int count = 0;
        for (const Notice& notice : notices)
            count += notice.message == message && (!item || notice.item == item);
        return count;
    }

    std::vector<Notice> notices;
};

bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Smooth colours with a fine pattern, so that the files compress and decode
// like photographs rather than flat colour.
void WritePicture(const QString& path, int seed) {
    QImage picture(kPictureSize, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            row[3 * x] = static_cast<uchar>(x * 255 / picture.width() + seed * 29);
            row[3 * x + 1] = static_cast<uchar>(y * 255 / picture.height() + ((x ^ y) & 15));
            row[3 * x + 2] = static_cast<uchar>((x + y + seed * 53) & 0xFF);
        }
    }
    ASSERT_TRUE(picture.save(path, "JPG", 90));
}

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        for (int i = 0; i < kDistinctPictures; ++i)
            WritePicture(PicturePath(i), i);
        for (int i = kDistinctPictures; i < kPictures; ++i)
            ASSERT_TRUE(QFile::copy(PicturePath(i % kDistinctPictures), PicturePath(i)));
    }
    static void TearDownTestSuite() { delete folder; }

    static QString PicturePath(int index) {
        return folder->filePath(QString("photo-%1.jpg").arg(index, 4, 10, QChar('0')));
    }

    ItemInfo* AddItem(const QString& path) {
        auto item = std::make_unique<ItemInfo>();
        item->owner = &owner;
        item->pool = &loader;
        EXPECT_EQ(lumetra::CreateInstance(lumetra::image::kImageProgId, &item->image),
                  lumetra::S_OK);
        EXPECT_EQ(item->image->put_PathName(path.toStdString()), lumetra::S_OK);
        items.push_back(std::move(item));
        return items.back().get();
    }

    void ExpectQueueCountsAgree() {
        const CMTQueue::Counts counts = loader.QueueCounts();
        ASSERT_EQ(counts.semaphore, counts.length);
    }

    static bool IsLoaded(const ItemInfo& item) {
        std::lock_guard lock(item.lock);
        return !item.thumbnail.isNull() && !item.placeholder;
    }

    // Stops the loader and delivers what it posted, so that the items hold
    // still for the checks.
    void Settle() {
        ASSERT_TRUE(loader.Stop());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    static inline QTemporaryDir* folder = nullptr;
    Owner owner;
    std::vector<std::unique_ptr<ItemInfo>> items;
    // Declared last: stopped before the items go.
    CThumbnailLoader loader;
    const std::int64_t bitmapsBefore = CThumbnailLoader::LiveBitmaps();
};

TEST_F(ThumbnailLoaderTest, PlaceholderLiesEightyPercentFromButtonFaceToBackground) {
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(100, 150, 200));
    QGuiApplication::setPalette(palette);
    ItemInfo* item = AddItem(PicturePath(0));

    // Not started: the request stays queued.
    loader.Request(item, QSize(40, 30), 0x0000FF, true); // red
    QGuiApplication::setPalette(saved);
    {
        std::lock_guard lock(item->lock);
        EXPECT_TRUE(item->placeholder);
        EXPECT_TRUE(item->queued);
        EXPECT_EQ(item->thumbBytes, 0u);
        EXPECT_EQ(item->loadedSize, QSize(40, 30));
        EXPECT_EQ(item->thumbSize, QSize(40, 30));
        EXPECT_EQ(item->thumbnail.size(), QSize(40, 30));
        EXPECT_EQ(item->thumbnail.pixelColor(39, 29), QColor(224, 30, 40));
    }
    const QImage first = item->thumbnail;

    // Asked again at another size: one request, the placeholder kept.
    loader.Request(item, QSize(80, 60), 0xFFFFFF, false);
    EXPECT_EQ(loader.QueueCounts().length, 1u);
    ExpectQueueCountsAgree();
    std::lock_guard lock(item->lock);
    EXPECT_EQ(item->thumbnail.cacheKey(), first.cacheKey());
    EXPECT_EQ(item->thumbSize, QSize(80, 60));
    EXPECT_FALSE(item->highQuality);
    EXPECT_EQ(item->background, 0xFFFFFFu);
}

// A work area scrolled past thousands of items must not keep a placeholder
// for each: items of one size and colour show the same pixels.
TEST_F(ThumbnailLoaderTest, ItemsOfOneSizeAndColourShareOnePlaceholder) {
    constexpr QSize kBox(160, 160);
    constexpr std::uint64_t kBoxBytes = 160 * 3 * 160;
    std::vector<ItemInfo*> white;
    for (int i = 0; i < 50; ++i) {
        white.push_back(AddItem(PicturePath(i)));
        loader.Request(white.back(), kBox, 0xFFFFFF, true);
    }
    ItemInfo* black = AddItem(PicturePath(50));
    loader.Request(black, kBox, 0x000000, true);
    for (ItemInfo* item : white) {
        std::lock_guard lock(item->lock);
        EXPECT_TRUE(item->placeholder);
        EXPECT_EQ(item->thumbnail.constBits(), white.front()->thumbnail.constBits());
    }
    {
        std::lock_guard lock(black->lock);
        EXPECT_NE(black->thumbnail.constBits(), white.front()->thumbnail.constBits());
        EXPECT_NE(black->thumbnail.pixel(0, 0), white.front()->thumbnail.pixel(0, 0));
    }
    EXPECT_EQ(loader.PlaceholderBytes(), 2 * kBoxBytes);

    // Zoomed through many sizes, the loader keeps a few; an item keeps its own.
    ItemInfo* first = white.front();
    for (int side = 20; side < 200; side += 10) {
        ItemInfo* item = AddItem(PicturePath(side));
        loader.Request(item, QSize(side, side), 0xFFFFFF, true);
    }
    EXPECT_LE(loader.PlaceholderBytes(), 8 * std::uint64_t{190 * 3 * 190});
    std::lock_guard lock(first->lock);
    EXPECT_EQ(first->thumbnail.size(), kBox);
    EXPECT_EQ(first->thumbnail.pixel(0, 0), white[1]->thumbnail.pixel(0, 0));
}

TEST_F(ThumbnailLoaderTest, LoaderThreadsComeFromTheMachine) {
    ASSERT_TRUE(loader.Start(0));
    EXPECT_EQ(loader.ThreadCount(), DecoderThreads());
    EXPECT_GE(loader.ThreadCount(), kMinimumDecoderThreads);
    ASSERT_TRUE(loader.Stop());
    EXPECT_EQ(loader.ThreadCount(), 0);

    loader.SetThreadCount(3);
    ASSERT_TRUE(loader.Start(0));
    EXPECT_EQ(loader.ThreadCount(), 3);
    ItemInfo* item = AddItem(PicturePath(7));
    loader.Request(item, QSize(80, 80), 0xFFFFFF, true);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, item) == 1; }));
}

// The trimmer's period is an hour here: the budget holds at every moment
// because a load makes room for itself, releasing the oldest thumbnails.
TEST_F(ThumbnailLoaderTest, LoadsNeverHoldMoreThanTheBudget) {
    constexpr QSize kBox(160, 160);
    constexpr std::uint64_t kBoxBytes = 160 * 3 * 160;
    constexpr std::uint64_t kBudget = 3 * kBoxBytes + 100;
    constexpr int kItems = 12;
    loader.SetTrimPeriod(std::chrono::hours(1));
    ASSERT_TRUE(loader.Start(kBudget));
    std::vector<ItemInfo*> asked;
    for (int i = 0; i < kItems; ++i) {
        asked.push_back(AddItem(PicturePath(i)));
        loader.Request(asked.back(), kBox, 0xFFFFFF, true);
    }
    std::uint64_t peak = 0;
    ASSERT_TRUE(WaitFor([&] {
        peak = std::max(peak, loader.ResidentBytes());
        return owner.Count(Message::ThumbnailReady) == kItems;
    }));
    Settle();

    EXPECT_LE(peak, kBudget);
    EXPECT_EQ(loader.ResidentCount(), 3u);
    EXPECT_EQ(owner.Count(Message::ThumbnailReleased), kItems - 3);
    std::uint64_t held = 0;
    int shown = 0;
    for (ItemInfo* item : asked) {
        held += item->thumbBytes;
        shown += IsLoaded(*item);
    }
    EXPECT_EQ(held, loader.ResidentBytes());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(CThumbnailLoader::LiveBitmaps() - bitmapsBefore, 3);
}

// A thumbnail larger than the whole budget (a huge zoom on a small machine)
// is still shown: released, it would only be asked for again and again.
TEST_F(ThumbnailLoaderTest, ThumbnailOverTheWholeBudgetStaysShown) {
    loader.SetTrimPeriod(std::chrono::hours(1));
    ASSERT_TRUE(loader.Start(1000));
    ItemInfo* item = AddItem(PicturePath(8));
    loader.Request(item, QSize(160, 160), 0xFFFFFF, true);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, item) == 1; }));
    loader.TrimNow();
    Settle();
    EXPECT_EQ(owner.Count(Message::ThumbnailReleased), 0);
    EXPECT_TRUE(IsLoaded(*item));
}

TEST_F(ThumbnailLoaderTest, LoadedThumbnailWrapsTheBitmapAndIsAnnouncedOnTheGuiThread) {
    ItemInfo* item = AddItem(PicturePath(1));
    ASSERT_TRUE(loader.Start(0));
    loader.Request(item, QSize(160, 160), 0xFFFFFF, true);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, item) == 1; }));
    Settle();

    std::lock_guard lock(item->lock);
    EXPECT_FALSE(item->placeholder);
    EXPECT_FALSE(item->queued);
    EXPECT_EQ(item->abortFlag, nullptr);
    EXPECT_EQ(item->loadedSize, QSize(160, 120));
    EXPECT_EQ(item->thumbnail.format(), QImage::Format_RGB888);
    EXPECT_EQ(item->thumbBytes, static_cast<std::uint32_t>(item->thumbnail.bytesPerLine() *
                                                           item->thumbnail.height()));
    EXPECT_EQ(loader.ResidentBytes(), item->thumbBytes);
    EXPECT_EQ(CThumbnailLoader::LiveBitmaps() - bitmapsBefore, 1);
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_TRUE(owner.notices[0].onGuiThread);
    EXPECT_TRUE(loader.Forget(item));
    EXPECT_FALSE(loader.Forget(item));
    EXPECT_EQ(loader.ResidentBytes(), 0u);
}

// On a screen with two pixels to each window pixel the thumbnail is made at
// the screen's size and says so, placeholder and loaded picture alike.
TEST_F(ThumbnailLoaderTest, ThumbnailForAScaledScreenCarriesItsRatio) {
    ItemInfo* item = AddItem(PicturePath(1));
    loader.Request(item, QSize(320, 320), 0xFFFFFF, true, 2.0);
    {
        std::lock_guard lock(item->lock);
        EXPECT_TRUE(item->placeholder);
        EXPECT_EQ(item->thumbnail.size(), QSize(320, 320));
        EXPECT_EQ(item->thumbnail.devicePixelRatio(), 2.0);
    }
    ASSERT_TRUE(loader.Start(0));
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, item) == 1; }));
    Settle();
    std::lock_guard lock(item->lock);
    EXPECT_FALSE(item->placeholder);
    EXPECT_EQ(item->loadedSize, QSize(320, 240));
    EXPECT_EQ(item->thumbnail.size(), QSize(320, 320));
    EXPECT_EQ(item->thumbnail.devicePixelRatio(), 2.0);
    EXPECT_EQ(item->thumbnail.deviceIndependentSize(), QSizeF(160, 160));
    // Still the image object's own bitmap, not a copy of it.
    EXPECT_EQ(CThumbnailLoader::LiveBitmaps() - bitmapsBefore, 1);
}

// A load superseded while it runs leaves no bitmap, whether the image ends
// early or finishes anyway; a superseding request then loads at its size,
// and a stale load finishing after it does not take its picture away.
TEST_F(ThumbnailLoaderTest, SupersededLoadLeavesNoBitmap) {
    struct Case {
        const char* name;
        GatedImage::Ending ending;
        bool reRequest;
    } cases[] = {
        {"cancelled, aborted", GatedImage::Ending::Aborted, false},
        {"cancelled, finished anyway", GatedImage::Ending::FinishedAnyway, false},
        {"asked again, aborted", GatedImage::Ending::Aborted, true},
        {"asked again, finished anyway", GatedImage::Ending::FinishedAnyway, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.notices.clear();
        ItemInfo* item = AddItem(PicturePath(2));
        auto gated = lumetra::MakeObject<GatedImage>(item->image, c.ending);
        item->image = gated;
        const auto loads = loader.Loads();
        ASSERT_TRUE(loader.Start(0));
        loader.Request(item, QSize(160, 160), 0xFFFFFF, true);
        ASSERT_TRUE(WaitFor([&] { return gated->Entered(); }));
        if (c.reRequest)
            loader.Request(item, QSize(80, 80), 0xFFFFFF, true);
        else
            loader.Cancel(item);
        ASSERT_TRUE(WaitFor([&] { return loader.Loads().aborted == loads.aborted + 1; }));
        if (c.reRequest) {
            ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, item) == 1; }));
        }
        Settle();

        std::lock_guard lock(item->lock);
        EXPECT_EQ(item->abortFlag, nullptr);
        if (c.reRequest) {
            EXPECT_EQ(item->loadedSize, QSize(80, 60));
            EXPECT_EQ(CThumbnailLoader::LiveBitmaps() - bitmapsBefore, 1);
            EXPECT_EQ(loader.ResidentBytes(), item->thumbBytes);
            EXPECT_TRUE(loader.Forget(item));
            item->thumbnail = QImage();
            item->thumbBytes = 0;
        } else {
            EXPECT_EQ(owner.notices.size(), 0u);
            EXPECT_TRUE(item->placeholder);
            EXPECT_EQ(item->thumbnail.size(), QSize(160, 160));
            EXPECT_EQ(item->thumbBytes, 0u);
            EXPECT_EQ(loader.ResidentBytes(), 0u);
        }
        EXPECT_EQ(CThumbnailLoader::LiveBitmaps(), bitmapsBefore);
    }
}

// Windows of 20 items run down 200 pictures, each step asking for the
// items that came into view and cancelling those that left, as a quick
// scroll does, while a small budget is trimmed often.
TEST_F(ThumbnailLoaderTest, FastScrollAbortsSupersededLoadsAndStaysWithinTheBudget) {
    constexpr int kWindow = 20;
    constexpr int kStep = 4;
    constexpr QSize kThumb(320, 320);
    constexpr std::uint64_t kThumbBytes = 320 * 240 * 3;
    constexpr std::uint64_t kBudget = 8 * kThumbBytes;
    for (int i = 0; i < kPictures; ++i)
        AddItem(PicturePath(i));
    loader.SetTrimPeriod(std::chrono::milliseconds(20));
    ASSERT_TRUE(loader.Start(kBudget));

    std::set<ItemInfo*> visible;
    for (int top = 0; top + kWindow <= kPictures; top += kStep) {
        std::set<ItemInfo*> next;
        for (int i = top; i < top + kWindow; ++i)
            next.insert(items[i].get());
        for (ItemInfo* item : visible) {
            if (!next.count(item)) {
                loader.Cancel(item);
                ExpectQueueCountsAgree();
            }
        }
        for (ItemInfo* item : next) {
            if (!visible.count(item)) {
                loader.Request(item, kThumb, 0xFFFFFF, true);
                ExpectQueueCountsAgree();
            }
        }
        visible = next;
        // Move on as soon as a load of this window runs, so that it is
        // superseded mid-way.
        const auto started = loader.Loads().started;
        WaitFor([&] { return loader.Loads().started > started; }, 2000);
        ExpectQueueCountsAgree();
    }
    // The last window is never superseded: all of it arrives.
    ASSERT_TRUE(WaitFor([&] {
        for (ItemInfo* item : visible)
            if (owner.Count(Message::ThumbnailReady, item) == 0)
                return false;
        return true;
    }));
    // The trimmer brings the resident thumbnails back under the budget.
    ASSERT_TRUE(WaitFor([&] { return loader.ResidentBytes() <= kBudget; }, 2000));
    Settle();

    const auto loads = loader.Loads();
    EXPECT_GT(loads.aborted, 0u);
    EXPECT_EQ(loads.failed, 0u);
    EXPECT_GT(owner.Count(Message::ThumbnailReleased), 0);
    for (const Notice& notice : owner.notices)
        EXPECT_TRUE(notice.onGuiThread);

    // Every bitmap still held is on the resident list and counted there;
    // an item never announced holds none.
    std::uint64_t heldBytes = 0;
    std::int64_t loadedItems = 0;
    for (const auto& item : items) {
        std::lock_guard lock(item->lock);
        EXPECT_EQ(item->abortFlag, nullptr);
        heldBytes += item->thumbBytes;
        if (!item->thumbnail.isNull() && !item->placeholder) {
            ++loadedItems;
            EXPECT_GT(item->thumbBytes, 0u);
        } else {
            EXPECT_EQ(item->thumbBytes, 0u);
        }
        if (owner.Count(Message::ThumbnailReady, item.get()) == 0) {
            EXPECT_EQ(item->thumbBytes, 0u) << "a bitmap arrived unannounced";
        }
    }
    EXPECT_EQ(heldBytes, loader.ResidentBytes());
    EXPECT_LE(heldBytes, kBudget);
    EXPECT_EQ(static_cast<std::size_t>(loadedItems), loader.ResidentCount());
    EXPECT_EQ(CThumbnailLoader::LiveBitmaps() - bitmapsBefore, loadedItems);
}

TEST_F(ThumbnailLoaderTest, UnreadablePictureIsReportedAndTheOthersStillLoad) {
    const QString cut = folder->filePath("cut.jpg");
    QFile whole(PicturePath(3));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(bytes.left(bytes.size() * 2 / 5));
    part.close();
    ItemInfo* broken = AddItem(cut);
    ItemInfo* good = AddItem(PicturePath(4));

    ASSERT_TRUE(loader.Start(0));
    loader.Request(broken, QSize(160, 160), 0xFFFFFF, true);
    loader.Request(good, QSize(160, 160), 0xFFFFFF, true);
    ASSERT_TRUE(WaitFor([&] {
        return owner.Count(Message::ImageReadFailed, broken) == 1 &&
               owner.Count(Message::ThumbnailReady, good) == 1;
    }));
    Settle();
    EXPECT_EQ(loader.Loads().failed, 1u);
    EXPECT_EQ(owner.Count(Message::ThumbnailReady, broken), 0);
    EXPECT_FALSE(loader.Forget(broken));
    EXPECT_TRUE(IsLoaded(*good));
}

TEST_F(ThumbnailLoaderTest, ResetReleasesPendingRequestsAndRestarts) {
    ItemInfo* first = AddItem(PicturePath(5));
    ItemInfo* second = AddItem(PicturePath(6));
    // Not started: both requests wait in the queue.
    loader.Request(first, QSize(100, 100), 0xFFFFFF, true);
    loader.Request(second, QSize(100, 100), 0xFFFFFF, true);
    loader.Reset(true, true);
    EXPECT_EQ(loader.QueueCounts().length, 0u);
    ExpectQueueCountsAgree();
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReleased) == 2; }));
    EXPECT_EQ(owner.Count(Message::ThumbnailReleased, first), 1);
    EXPECT_EQ(owner.Count(Message::ThumbnailReleased, second), 1);

    // Running again: the next paint's request loads.
    loader.Request(first, QSize(100, 100), 0xFFFFFF, true);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(Message::ThumbnailReady, first) == 1; }));
}

} // namespace
} // namespace orbisend
