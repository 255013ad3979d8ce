// The desktop's shared thumbnail cache: entries found only while they match
// the file, written atomically and privately, and used by the loader in
// place of a decode.
#include "loader/SharedThumbnails.h"

#include "common/RegisteredMessages.h"
#include "loader/CThumbnailLoader.h"
#include "workspace/ItemInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <lumetra/Module.h>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace orbisend {
namespace {

// Stands in for the work area: counts thumbnails arriving.
class Owner : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == RegisteredMessages::Type(Message::ThumbnailReady)) {
            ++ready;
            return true;
        }
        if (event->type() == RegisteredMessages::Type(Message::ImageReadFailed)) {
            ++failed;
            return true;
        }
        return QObject::event(event);
    }
    int ready = 0;
    int failed = 0;
};

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
           std::abs(a.blue() - b.blue()) < 30;
}

class SharedThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(photos_.isValid());
        saved_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", home_.filePath("cache").toUtf8());
        SharedThumbnails::SetWriting(true);
        photo_ = photos_.filePath("IMG 0001.jpg").toStdString();
        // A red picture of 600 x 400.
        ASSERT_TRUE(Filled({600, 400}, Qt::red).save(QString::fromStdString(photo_), "JPG", 90));
    }
    void TearDown() override {
        qputenv("XDG_CACHE_HOME", saved_);
        SharedThumbnails::SetWriting(true);
    }

    QString EntryOf(const std::string& path, const char* flavour) const {
        const QByteArray md5 =
            QCryptographicHash::hash(SharedThumbnails::FileUri(path), QCryptographicHash::Md5)
                .toHex();
        return home_.filePath(QString("cache/thumbnails/%1/%2.png").arg(flavour, md5));
    }

    // Draws `path` through a loader as the work area does, in a box of `box`.
    QImage Load(const std::string& path, QSize box, bool original,
                CThumbnailLoader::LoadCounts* counts, QSize loaded = {160, 107}) {
        Owner owner;
        ItemInfo item;
        item.owner = &owner;
        EXPECT_EQ(lumetra::CreateInstance(lumetra::image::kImageProgId, &item.image),
                  lumetra::S_OK);
        EXPECT_EQ(item.image->put_PathName(path), lumetra::S_OK);
        lumetra::RECT rect{};
        item.image->get_Rect(&rect);
        item.imageRect = {rect.left, rect.top, rect.right, rect.bottom};
        item.isOriginal = original;
        CThumbnailLoader loader;
        item.pool = &loader;
        loader.Start(0);
        loader.Request(&item, box, 0xFFFFFF, true);
        QElapsedTimer timer;
        timer.start();
        while (owner.ready + owner.failed == 0 && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        loader.Stop();
        *counts = loader.Loads();
        std::lock_guard lock(item.lock);
        EXPECT_EQ(item.loadedSize, loaded);
        return item.thumbnail.copy();
    }

    QTemporaryDir home_;
    QTemporaryDir photos_;
    QByteArray saved_;
    std::string photo_;
};

TEST_F(SharedThumbnailsTest, UrisAreEscapedAsTheDesktopNamesThem) {
    EXPECT_EQ(SharedThumbnails::FileUri("/home/anna/Bilder/Ferien 2024/IMG_0001.HEIC"),
              "file:///home/anna/Bilder/Ferien%202024/IMG_0001.HEIC");
    EXPECT_EQ(SharedThumbnails::FileUri("/p/\xC3\xA9t\xC3\xA9#1;[a]%.jpg"),
              "file:///p/%C3%A9t%C3%A9%231%3B%5Ba%5D%25.jpg");
    EXPECT_EQ(SharedThumbnails::FileUri("/p/a+b,c=d@e&f'g(h)~!$.jpg"),
              "file:///p/a+b,c=d@e&f'g(h)~!$.jpg");
    EXPECT_EQ(SharedThumbnails::FlavourFor(160)->side, 256);
    EXPECT_EQ(SharedThumbnails::FlavourFor(128)->side, 128);
    EXPECT_EQ(SharedThumbnails::FlavourFor(1025), nullptr);
}

TEST_F(SharedThumbnailsTest, EntriesAreWrittenPrivatelyAndFoundWhileTheyMatch) {
    const auto* large = SharedThumbnails::FlavourFor(200);
    ASSERT_TRUE(SharedThumbnails::Store(photo_, *large, Filled({240, 160}, Qt::green)));
    const QString entry = EntryOf(photo_, "large");
    struct stat st {};
    ASSERT_EQ(::stat(entry.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFileInfo(entry).path().toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QImage written(entry);
    EXPECT_EQ(written.text("Thumb::URI").toUtf8(), SharedThumbnails::FileUri(photo_));
    EXPECT_EQ(written.text("Thumb::MTime").toLongLong(),
              QFileInfo(QString::fromStdString(photo_)).lastModified().toSecsSinceEpoch());
    // Nothing is left beside the entry.
    EXPECT_EQ(QDir(QFileInfo(entry).path()).entryList(QDir::Files).size(), 1);

    EXPECT_EQ(SharedThumbnails::Find(photo_, 200, 600, 400).size(), QSize(240, 160));
    // Too small for what is asked, or another picture's shape.
    EXPECT_TRUE(SharedThumbnails::Find(photo_, 250, 600, 400).isNull());
    EXPECT_TRUE(SharedThumbnails::Find(photo_, 200, 400, 600).isNull());

    // Another file's entry under this file's name.
    const std::string other = photos_.filePath("other.jpg").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(photo_), QString::fromStdString(other)));
    ASSERT_TRUE(QFile::copy(entry, EntryOf(other, "large")));
    EXPECT_TRUE(SharedThumbnails::Find(other, 200, 600, 400).isNull());

    // A damaged entry.
    QFile::remove(EntryOf(other, "large"));
    QFile damaged(EntryOf(other, "large"));
    ASSERT_TRUE(QFile::copy(entry, damaged.fileName()));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.resize(damaged.size() / 2);
    damaged.close();
    EXPECT_TRUE(SharedThumbnails::Find(other, 200, 600, 400).isNull());

    // The photo changed since: the entry is stale.
    utimbuf later{st.st_atime, ::time(nullptr) + 3600};
    ASSERT_EQ(::utime(photo_.c_str(), &later), 0);
    EXPECT_TRUE(SharedThumbnails::Find(photo_, 200, 600, 400).isNull());

    SharedThumbnails::SetWriting(false);
    EXPECT_FALSE(SharedThumbnails::Store(other, *large, Filled({240, 160}, Qt::green)));
}

TEST_F(SharedThumbnailsTest, LoaderShowsAnEntryWithoutDecodingAndWritesWhatItDecodes) {
    CThumbnailLoader::LoadCounts counts;
    // An entry of another colour than the file proves that no decode ran.
    ASSERT_TRUE(SharedThumbnails::Store(photo_, *SharedThumbnails::FlavourFor(256),
                                        Filled({256, 171}, Qt::green)));
    QImage shown = Load(photo_, {160, 160}, true, &counts);
    EXPECT_EQ(counts.shared, 1u);
    EXPECT_TRUE(Near(shown.pixelColor(80, 80), Qt::green));
    EXPECT_TRUE(Near(shown.pixelColor(80, 5), Qt::white)); // the background above

    // Stale: decoded from the file, and the entry written anew.
    utimbuf later{::time(nullptr) + 3600, ::time(nullptr) + 3600};
    ASSERT_EQ(::utime(photo_.c_str(), &later), 0);
    shown = Load(photo_, {160, 160}, true, &counts);
    EXPECT_EQ(counts.shared, 0u);
    EXPECT_TRUE(Near(shown.pixelColor(80, 80), Qt::red));
    const QImage entry(EntryOf(photo_, "large"));
    EXPECT_EQ(entry.size(), QSize(256, 171));
    EXPECT_TRUE(Near(entry.pixelColor(128, 85), Qt::red));
    shown = Load(photo_, {160, 160}, true, &counts);
    EXPECT_EQ(counts.shared, 1u);

    // A working copy of this session is never written; nor anything once
    // the preference is off.
    const std::string copy = photos_.filePath("{copy}.jpg").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(photo_), QString::fromStdString(copy)));
    Load(copy, {160, 160}, false, &counts);
    EXPECT_FALSE(QFile::exists(EntryOf(copy, "large")));
    const std::string later2 = photos_.filePath("later.jpg").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(photo_), QString::fromStdString(later2)));
    SharedThumbnails::SetWriting(false);
    shown = Load(later2, {160, 160}, true, &counts);
    EXPECT_TRUE(Near(shown.pixelColor(80, 80), Qt::red));
    EXPECT_FALSE(QFile::exists(EntryOf(later2, "large")));
}

// A panorama's cell is wider than the large entry: the entry is made from the
// larger decode, so file managers find it as they find the others'.
TEST_F(SharedThumbnailsTest, AWideCellStillWritesTheLargeEntry) {
    const std::string panorama = photos_.filePath("panorama.jpg").toStdString();
    ASSERT_TRUE(Filled({2400, 600}, Qt::red).save(QString::fromStdString(panorama), "JPG", 90));
    CThumbnailLoader::LoadCounts counts;
    Load(panorama, {600, 300}, true, &counts, {600, 150});
    const QImage entry(EntryOf(panorama, "large"));
    EXPECT_EQ(entry.size(), QSize(256, 64));
    EXPECT_TRUE(Near(entry.pixelColor(128, 32), Qt::red));
}

} // namespace
} // namespace orbisend
