// liborc stays on only in a version that is safe across threads.
#include "OrcThreads.h"

#include <gtest/gtest.h>

using lumetra::image::LoadedOrcVersion;
using lumetra::image::OrcVersionIsThreadSafe;

TEST(OrcThreadsTest, OnlyVersionsFromTheThreadSafeOneKeepIt) {
    const struct {
        const char* version;
        bool safe;
    } cases[] = {
        {"0.4.33", false}, {"0.4.34", true},  {"0.4.40", true}, {"0.4.38.1", true},
        {"0.5.0", true},   {"0.3.99", false}, {"1.0.0", true},  {"0.4", false},
        {"", false},       {"0.4.x", false},  {"abc", false},   {"0.4.334", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrcVersionIsThreadSafe(c.version), c.safe) << c.version;
}

// The test program links libvips, and with it liborc where libvips was built
// with it: its version is read, and it is a version.
TEST(OrcThreadsTest, TheLoadedVersionIsRead) {
    const std::string_view version = LoadedOrcVersion();
    if (version.empty())
        GTEST_SKIP() << "this libvips runs without liborc";
    EXPECT_NE(version.find('.'), std::string_view::npos) << version;
}
