#include "lumetra/SecretText.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using lumetra::SecretText;

namespace {

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
std::string FlagsOfMappingAt(const void* address) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-')
            inside = at >= begin && at < end;
        else if (inside && line.starts_with("VmFlags:"))
            return line;
    }
    return {};
}

} // namespace

TEST(SecretTextTest, GrowsMovesAndClearsWithoutLosingText) {
    SecretText text;
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");
    std::string expected;
    for (int i = 0; i < 900; ++i) {
        std::string piece = "piece-" + std::to_string(i) + ";";
        text.append(piece);
        expected += piece;
    }
    ASSERT_GT(expected.size(), 8192u); // across several pages
    EXPECT_EQ(text.view(), expected);
    EXPECT_EQ(text.c_str()[text.size()], '\0');

    SecretText moved(std::move(text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(moved.view(), expected);
    moved.assign("short");
    EXPECT_EQ(moved.view(), "short");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_STREQ(moved.c_str(), "");
}

TEST(SecretTextTest, ItsPagesAreLeftOutOfCoreDumps) {
    SecretText text("4111111111111111");
    EXPECT_NE(FlagsOfMappingAt(text.c_str()).find(" dd"), std::string::npos)
        << FlagsOfMappingAt(text.c_str());
}

TEST(SecretTextTest, WipeStringEmptiesAPlainString) {
    std::string secret(40, 'x');
    const char* storage = secret.data();
    lumetra::WipeString(&secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(storage[0], '\0');
    EXPECT_EQ(storage[39], '\0');
}
