/*
 * Runs Download against a demo lab on the loopback address and checks results, files left behind
 * and progress reports. The fixture gives a test its own folder, which also holds the lab's data.
 * A test calls Lab first, since Url takes the port from the running lab. The address tests at the
 * end use no fixture and no server.
 */
#include "update/Download.h"

#include "update/PackageSignature.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <lumetra/lab/DemoLab.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;
using lumetra::lab::ClientUpgradeOptions;

ClientUpgradeOptions Offered(std::chrono::milliseconds drip = {}) {
    ClientUpgradeOptions options;
    options.offer = ClientUpgradeOptions::Offer::Offered;
    options.dripInterval = drip;
    return options;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folder.
        folder_ = fs::temp_directory_path() /
                  ("download-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would otherwise bring its old
        // files into this test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The lab goes first because its data folder lies inside the one removed next.
        lab_.reset();
        fs::remove_all(folder_);
    }
    // The returned reference holds until TearDown or the next call, which replaces the lab.
    lumetra::lab::DemoLab& Lab(ClientUpgradeOptions upgrade = {}) {
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = (folder_ / "lab").string();
        options.clientUpgrade = upgrade;
        lab_ = std::make_unique<lumetra::lab::DemoLab>(options);
        return *lab_;
    }
    // Dereferences lab_, so Lab must have been called in the same test.
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(lab_->port()) + path;
    }

    fs::path folder_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
};

TEST_F(DownloadTest, FetchesThePackageAndItsSignatureWhichVerifiesWithTheLabKey) {
    Lab(Offered());
    const fs::path file = folder_ / "setup.sh";
    std::uint64_t lastProgress = 0;
    ASSERT_EQ(Download::ToFile(Url("/lab/client/orbisend-setup.sh"), file, 1 << 20,
                               [&](std::uint64_t received) {
                                   lastProgress = received;
                                   return true;
                               }),
              lumetra::S_OK);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode; 0600 is read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The last progress call has to report the whole body, not just an earlier piece of it.
    EXPECT_EQ(lastProgress, static_cast<std::uint64_t>(status.st_size));
    std::string signature;
    ASSERT_EQ(Download::ToText(Url("/lab/client/orbisend-setup.sh.sig"), 1024, &signature),
              lumetra::S_OK);
    const auto parsed = ParseSetupSignature(signature);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, "1.0.401");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // If the open failed, fd is -1, VerifySetup returns false and the expectation reports it. The
    // limit is the one used for the download, 1 << 20 = 1048576 bytes.
    EXPECT_TRUE(VerifySetup(fd, *parsed, ParseTrustedKeys(lab_->upgradePublicKey()), 1 << 20));
    ::close(fd);
}

// The cases share one lab and one target path, so a file left by one would also show up in the
// next.
TEST_F(DownloadTest, FailuresLeaveNoFile) {
    Lab(Offered(std::chrono::milliseconds(20)));
    const fs::path file = folder_ / "setup.sh";
    struct Case {
        const char* name;
        const char* path;
        std::uint64_t maxBytes;
        bool cancel;
        lumetra::HRESULT expected;
    };
    const Case cases[] = {
        {"not found", "/lab/client/nothing-here", 1 << 20, false, lumetra::E_FAIL},
        {"larger than allowed", "/lab/client/orbisend-setup.sh", 16, false, lumetra::E_FAIL},
        {"cancelled", "/lab/client/orbisend-setup.sh", 1 << 20, true, lumetra::E_ABORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        // In the cancel case the callback returns true while `received` is 0 and false from the
        // first bytes on, so the stop comes after the body has begun to arrive.
        EXPECT_EQ(
            Download::ToFile(Url(c.path), file, c.maxBytes,
                             [&](std::uint64_t received) { return !(c.cancel && received > 0); }),
            c.expected);
        EXPECT_FALSE(fs::exists(file));
        // The time limit catches a transfer that gives the right result but only after running on
        // for long.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    }
}

TEST_F(DownloadTest, NothingIsServedWhileNoUpgradeIsOffered) {
    Lab();
    std::string text;
    EXPECT_EQ(Download::ToText(Url("/lab/client/orbisend-setup.sh"), 1 << 20, &text),
              lumetra::E_FAIL);
    // The same lab answers this page, which shows that the failure above is not just a server that
    // can't be reached.
    EXPECT_EQ(Download::ToText(Url("/lab/"), 1 << 20, &text), lumetra::S_OK);
    EXPECT_NE(text.find("<html"), std::string::npos);
}

TEST(DownloadAddressTest, OnlyWebAddressesCount) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1/setup.sh", true},
        {"HTTPS://example.org/", true},
        {"file:///usr/bin/setup", false},
        {"ftp://example.org/setup", false},
        {"javascript:alert(1)", false},
        {"about:blank", false},
        {"http://", false},
        {"", false},
        {" http://example.org/", false},
    };
    for (const auto& [url, web] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Download::IsWebAddress(url), web);
    }
}

TEST(DownloadAddressTest, OtherSchemesAreNotFetched) {
    std::string text;
    EXPECT_EQ(Download::ToText("file:///etc/hostname", 1 << 20, &text), lumetra::E_FAIL);
    // Besides the error code, the output must stay empty, so that nothing of a local file reaches
    // the caller.
    EXPECT_TRUE(text.empty());
}

} // namespace
} // namespace orbisend
