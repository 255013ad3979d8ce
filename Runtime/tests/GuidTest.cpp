/*
 * Checks that GUID text parses and prints correctly, that malformed text is refused, and that new
 * GUIDs have the right form and differ.
 */
#include "lumetra/Guid.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using namespace lumetra;

TEST(GuidTest, ParsesAndFormatsRegistryForm) {
    constexpr GUID kConnection = MakeGuid("3B05C11F-4E9D-443D-8543-C8338B476952");
    // Lower-case input must equal the constant, while printing gives upper case.
    auto parsed = GuidFromString("{3b05c11f-4e9d-443d-8543-c8338b476952}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kConnection);
    EXPECT_EQ(parsed->Data1, 0x3B05C11Fu);
    EXPECT_EQ(parsed->Data4[0], 0x85);
    EXPECT_EQ(GuidToString(kConnection), "{3B05C11F-4E9D-443D-8543-C8338B476952}");
}

TEST(GuidTest, RejectsMalformedText) {
    // Each text breaks one rule: empty, no braces, one digit short, one digit over, a plus for the
    // first dash, and a G as last digit.
    for (const char* bad :
         {"", "3B05C11F-4E9D-443D-8543-C8338B476952", "{3B05C11F-4E9D-443D-8543-C8338B47695}",
          "{3B05C11F-4E9D-443D-8543-C8338B4769522}", "{3B05C11F+4E9D-443D-8543-C8338B476952}",
          "{3B05C11F-4E9D-443D-8543-C8338B47695G}"}) {
        EXPECT_FALSE(GuidFromString(bad)) << bad;
    }
}

TEST(GuidTest, NewGuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    // The fixed 4 and the [89AB] match the bits NewGuid forces.
    std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    for (int i = 0; i < 1000; ++i) {
        std::string text = GuidToString(NewGuid());
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}
