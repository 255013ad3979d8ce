// The headless client with photos on a camera: libgphoto2's directory
// driver serves a folder of test photos (LUMETRA_CAMERA_PORT=disk:FOLDER),
// the demo lab in this process takes the order.
#include "ProgramRun.h"
#include "TestPhotos.h"
#include "lumetra/lab/DemoLab.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

using namespace lumetra;
namespace fs = std::filesystem;
using orbisend::camera::test::TestPhoto;
using orbisend::camera::test::WriteTestPhoto;

namespace {

class CameraCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("lumetra-cli-camera-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        card_ = folder_ / "card";
        WriteTestPhoto(card_ / "DCIM/100TEST/IMG_0001.JPG",
                       {.width = 1200, .height = 800, .taken = 1700000100});
        WriteTestPhoto(card_ / "DCIM/100TEST/IMG_0002.JPG",
                       {.width = 800, .height = 1200, .taken = 1700000200});
        fs::create_directories(folder_ / "tmp");
        lab::DemoLabOptions options;
        options.dataFolder = (folder_ / "lab").string();
        options.fastPasswordHashing = true;
        lab_ = std::make_unique<lab::DemoLab>(options);
        std::ofstream(folder_ / "password") << "demo\n";
        fs::permissions(folder_ / "password", fs::perms::owner_read | fs::perms::owner_write);
        environment_ = {{"LUMETRA_ROOT", lab_->rootUrl()},
                        {"LUMETRA_CA_FILE", lab_->caFile()},
                        {"LUMETRA_ACCOUNT", "demo"},
                        {"LUMETRA_PASSWORD_FILE", (folder_ / "password").string()},
                        {"LUMETRA_CAMERA_PORT", "disk:" + card_.string()},
                        {"XDG_STATE_HOME", (folder_ / "state").string()},
                        {"XDG_DATA_HOME", (folder_ / "data").string()},
                        {"TMPDIR", (folder_ / "tmp").string()}};
    }
    void TearDown() override {
        lab_.reset();
        fs::remove_all(folder_);
    }
    ProgramResult lumetra(const std::vector<std::string>& arguments) {
        return RunProgram(LUMETRA_PROGRAM, arguments, environment_);
    }
    // The directory camera is the last device: detection lists real ones first.
    int CardNumber() {
        const ProgramResult run = lumetra({"cameras"});
        const std::regex line("(\\d+)  [^\\n]*disk:");
        std::string last;
        for (std::sregex_iterator it(run.out.begin(), run.out.end(), line), end; it != end; ++it)
            last = (*it)[1].str();
        return last.empty() ? 0 : std::stoi(last);
    }
    bool TemporaryFolderEmpty() const { return fs::is_empty(folder_ / "tmp"); }

    fs::path folder_, card_;
    std::unique_ptr<lab::DemoLab> lab_;
    std::map<std::string, std::string> environment_;
};

TEST_F(CameraCommandTest, CamerasListsTheDeviceWithItsPhotoCount) {
    ProgramResult run = lumetra({"cameras"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Directory Browse  disk:" + card_.string() + "  2 photos"),
              std::string::npos)
        << run.out;

    run = lumetra({"cameras", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const int number = CardNumber();
    EXPECT_NE(run.out.find("{\"number\":" + std::to_string(number) +
                           ",\"model\":\"Directory Browse\",\"port\":\"disk:" + card_.string() +
                           "\",\"photos\":2}"),
              std::string::npos)
        << run.out;
}

TEST_F(CameraCommandTest, QuoteTakesEveryPhotoOfTheCameraNewestFirst) {
    const std::string camera = "camera:" + std::to_string(CardNumber());
    ProgramResult run = lumetra({"quote", "--json", camera + "/*"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::size_t second = run.out.find("IMG_0002.JPG");
    const std::size_t first = run.out.find("IMG_0001.JPG");
    ASSERT_NE(second, std::string::npos) << run.out;
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_LT(second, first);
    EXPECT_NE(run.out.find("\"image\":[800,1200]"), std::string::npos) << run.out;
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(CameraCommandTest, AnOrderOfACameraPhotoReachesTheLabAndLeavesNoCopy) {
    const std::string word =
        "camera:" + std::to_string(CardNumber()) + "/DCIM/100TEST/IMG_0001.JPG?quantity=2";
    ProgramResult run = lumetra({"order", "--yes", "--first-name", "Anna", "--last-name", "Berg",
                                 "--country", "CH", "--email", "anna@example.org", "--street",
                                 "Main St 1", "--city", "Bern", "--zip", "3000", word});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("Order (\\S+) confirmed"))) << run.out;
    std::optional<lab::StoredOrder> order = lab_->store().order(m[1].str());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 1u);
    EXPECT_EQ(order->items[0].imageWidth, 1200);
    EXPECT_EQ(order->items[0].imageHeight, 800);
    EXPECT_EQ(order->items[0].quantity, 2);
    EXPECT_TRUE(TemporaryFolderEmpty());
}

struct WrongWord {
    const char* word; // "N" stands for the camera's number
    const char* message;
};

class CameraWordErrors : public CameraCommandTest,
                         public ::testing::WithParamInterface<WrongWord> {};

TEST_P(CameraWordErrors, NameTheWordAndFetchNothing) {
    std::string word = GetParam().word;
    if (const std::size_t n = word.find('N'); n != std::string::npos)
        word.replace(n, 1, std::to_string(CardNumber()));
    const ProgramResult run = lumetra({"quote", word});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(word), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(TemporaryFolderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWordErrors,
                         ::testing::Values(WrongWord{"camera:99/*", "there is no camera 99"},
                                           WrongWord{"camera:N/DCIM/100TEST/IMG_9999.JPG",
                                                     "no such photo"},
                                           WrongWord{"camera:N", "camera:N/PATH or camera:N/*"},
                                           WrongWord{"camera:x/*", "camera number"}));

} // namespace
