// A folder of test photos served by libgphoto2's directory driver: the list,
// the previews and the downloads, and what a download leaves behind when it
// is cancelled, when its file vanishes halfway and when the device goes.
#include "orbisend/camera/CameraDevice.h"

#include "TestPhotos.h"
#include "orbisend/camera/PhotoDownload.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

using namespace orbisend::camera;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry of a folder, hidden ones included.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DirectoryCamera : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("camera-device-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        card_ = root_ / "card";
        target_ = root_ / "target";
        fs::create_directories(target_);
        test::WriteTestPhoto(card_ / "DCIM/100TEST/IMG_0001.JPG", {.taken = 1700000100});
        test::WriteTestPhoto(card_ / "DCIM/100TEST/IMG_0002.JPG",
                             {.colour = {40, 200, 40}, .taken = 1700000300, .preview = false});
        test::WriteTestPhoto(card_ / "DCIM/101TEST/IMG_0003.JPG",
                             {.colour = {40, 40, 200}, .taken = 1700000200, .padTo = 3 << 20});
        std::ofstream(card_ / "DCIM/100TEST/MVI_0004.MOV") << "a film";
        std::ofstream(card_ / "DCIM/100TEST/notes.txt") << "not a photo";
        ASSERT_EQ(CameraDevice::Open(Info(), &device_), CameraStatus::Ok);
        ASSERT_EQ(device_->ListPhotos(&photos_), CameraStatus::Ok);
        ASSERT_EQ(photos_.size(), 3u);
    }
    void TearDown() override {
        device_.reset();
        fs::remove_all(root_);
    }
    CameraInfo Info() const { return {"Directory Browse", "disk:" + card_.string()}; }
    const CameraPhoto& Photo(const std::string& name) const {
        return *std::find_if(photos_.begin(), photos_.end(),
                             [&](const CameraPhoto& p) { return p.name == name; });
    }

    fs::path root_, card_, target_;
    std::unique_ptr<CameraDevice> device_;
    std::vector<CameraPhoto> photos_;
};

TEST_F(DirectoryCamera, ListsThePicturesOfEveryFolderNewestFirst) {
    std::vector<std::string> paths;
    for (const CameraPhoto& photo : photos_)
        paths.push_back(photo.Path());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/DCIM/100TEST/IMG_0002.JPG", "/DCIM/101TEST/IMG_0003.JPG",
                                        "/DCIM/100TEST/IMG_0001.JPG"}));
    EXPECT_EQ(Photo("IMG_0002.JPG").taken, 1700000300);
    EXPECT_TRUE(Photo("IMG_0003.JPG").sizeKnown);
    EXPECT_EQ(Photo("IMG_0003.JPG").size, fs::file_size(card_ / "DCIM/101TEST/IMG_0003.JPG"));
}

TEST_F(DirectoryCamera, PreviewIsTheDevicesSmallPictureNeverThePhoto) {
    std::string preview;
    ASSERT_EQ(device_->Preview(Photo("IMG_0003.JPG"), &preview), CameraStatus::Ok);
    EXPECT_EQ(preview.substr(0, 2), "\xFF\xD8");
    EXPECT_LT(preview.size(), 20000u);
    EXPECT_EQ(device_->Preview(Photo("IMG_0002.JPG"), &preview), CameraStatus::NoPreview);
    EXPECT_TRUE(preview.empty());
}

TEST_F(DirectoryCamera, DownloadsWholeUnderTheNameAndOnlyOnce) {
    const CameraPhoto& photo = Photo("IMG_0003.JPG");
    DownloadResult result = DownloadPhoto(*device_, photo, target_ / "copy.jpg", nullptr);
    ASSERT_EQ(result.status, CameraStatus::Ok);
    EXPECT_TRUE(result.made);
    EXPECT_EQ(Bytes(target_ / "copy.jpg"), Bytes(card_ / "DCIM/101TEST/IMG_0003.JPG"));
    EXPECT_EQ(Entries(target_), std::vector<std::string>{"copy.jpg"});

    // A complete file of the name is taken as it is.
    std::ofstream(target_ / "copy.jpg", std::ios::app) << "kept";
    result = DownloadPhoto(*device_, photo, target_ / "copy.jpg", nullptr);
    EXPECT_EQ(result.status, CameraStatus::Ok);
    EXPECT_FALSE(result.made);
    EXPECT_EQ(Bytes(target_ / "copy.jpg").substr(fs::file_size(target_ / "copy.jpg") - 4), "kept");
}

// Something that happens to a download, before it starts or at its first
// progress report, and what the download must come to. (The directory
// driver reads a file that shrinks under it for ever, so files and the
// device go between two reads of the driver, as they do from a camera.)
struct MidwayCase {
    const char* name;
    bool atFirstProgress;
    void (*happen)(const fs::path& card, const fs::path& file, std::atomic<bool>* abort);
    CameraStatus outcome;
};

class DownloadStopsMidway : public DirectoryCamera,
                            public ::testing::WithParamInterface<MidwayCase> {};

TEST_P(DownloadStopsMidway, LeavingNothingBehind) {
    const MidwayCase& c = GetParam();
    const CameraPhoto& photo = Photo("IMG_0003.JPG");
    const fs::path file = card_ / "DCIM/101TEST/IMG_0003.JPG";
    std::atomic<bool> abort{false};
    bool happened = false;
    auto happen = [&] {
        if (!std::exchange(happened, true))
            c.happen(card_, file, &abort);
    };
    if (!c.atFirstProgress)
        happen();
    const DownloadResult result =
        DownloadPhoto(*device_, photo, target_ / "copy.jpg", &abort, [&](double) { happen(); });
    EXPECT_TRUE(happened);
    EXPECT_EQ(result.status, c.outcome);
    EXPECT_FALSE(result.made);
    EXPECT_TRUE(Entries(target_).empty());
    // The other photos still come from a device that stayed.
    if (c.outcome != CameraStatus::Gone) {
        EXPECT_EQ(
            DownloadPhoto(*device_, Photo("IMG_0001.JPG"), target_ / "other.jpg", nullptr).status,
            CameraStatus::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadStopsMidway,
    ::testing::Values(MidwayCase{"Cancelled", true,
                                 [](const fs::path&, const fs::path&, std::atomic<bool>* abort) {
                                     *abort = true;
                                 },
                                 CameraStatus::Cancelled},
                      MidwayCase{"CancelledBeforeItStarts", false,
                                 [](const fs::path&, const fs::path&, std::atomic<bool>* abort) {
                                     *abort = true;
                                 },
                                 CameraStatus::Cancelled},
                      MidwayCase{"FileVanished", false,
                                 [](const fs::path&, const fs::path& file, std::atomic<bool>*) {
                                     fs::remove(file);
                                 },
                                 CameraStatus::NotFound},
                      MidwayCase{"DeviceWent", false,
                                 [](const fs::path& card, const fs::path&, std::atomic<bool>*) {
                                     fs::rename(card, card.string() + ".gone");
                                 },
                                 CameraStatus::Gone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirectoryCameraOpen, AFolderThatIsNotThereIsADeviceThatWent) {
    std::unique_ptr<CameraDevice> device;
    EXPECT_EQ(CameraDevice::Open({"Directory Browse", "disk:/no/such/card"}, &device),
              CameraStatus::Gone);
    EXPECT_EQ(device, nullptr);
}

} // namespace
