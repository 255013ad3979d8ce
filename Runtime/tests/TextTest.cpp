/*
 * Pins down the text helpers: counting and cutting UTF-8 text in UTF-16 units, converting and
 * validating it, cleaning it for a terminal, trimming it and reading numbers from it. The tests
 * share no state, and the tables pair each input with its exact result, so a new edge case is one
 * more row.
 */
#include "lumetra/Text.h"

#include <climits>
#include <gtest/gtest.h>

using namespace lumetra;

TEST(TextTest, Utf16LengthCountsCodeUnits) {
    struct Case {
        const char* text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},         // é
        {"\xE2\x82\xAC", 1},     // €
        {"\xF0\x9F\x98\x80", 2}, // an emoji outside the basic plane
        {"\xFF\xFE", 2},         // invalid bytes count one each
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

TEST(TextTest, Utf16PrefixNeverSplitsACharacter) {
    // The limit counts UTF-16 units: "ab" takes two and the emoji two more. A limit of 3 would cut
    // the pair, so the whole character is left out; 4 holds it.
    EXPECT_EQ(Utf16Prefix("ab\xF0\x9F\x98\x80", 3), "ab");
    EXPECT_EQ(Utf16Prefix("ab\xF0\x9F\x98\x80", 4), "ab\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16Prefix("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
}

TEST(TextTest, Utf16RoundTripAndValidity) {
    // Holds one character each of one, two, three and four bytes, so every UTF-8 length goes
    // through both conversions.
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    EXPECT_TRUE(IsValidUtf8(text));
    // A lead byte with nothing after it is a cut character.
    EXPECT_FALSE(IsValidUtf8("a\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong slash
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
}

// Escape sequences vanish with their parameters, whether they begin with ESC or a C1 character,
// and even when the text ends inside one. A line feed becomes a space, a carriage return goes, a
// tab stays, and an invalid byte turns into the replacement character.
TEST(TextTest, PrintableTextKeepsNothingATerminalWouldActOn) {
    // The C1 row is split into several literals because a hex escape takes in every hex digit that
    // follows: "\x9B2J" would be read as the escape \x9B2.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Fotos \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 10", "Fotos \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 10"},
        {"red\x1B[1;31m text\x1B[0m", "red text"},
        {"\x1B]0;new title\x07Shop", "Shop"},
        {"\x1B]2;title\x1B\\Shop", "Shop"},
        {"charset\x1B(B switch", "charset switch"},
        {"C1 \xC2\x9B"
         "2J CSI, \xC2\x9D"
         "0;t\xC2\x9C OSC, \xC2\x85 NEL",
         "C1  CSI,  OSC,  NEL"},
        {"bell\x07 nul\x01 del\x7F back\x08", "bell nul del back"},
        {"two\nlines\r\n", "two lines "},
        {"tab\tstays", "tab\tstays"},
        {"lone \xFF byte", "lone \xEF\xBF\xBD byte"},
        {"cut \x1B[", "cut "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
}

TEST(TextTest, TrimUsesTheCWhiteSpaceSet) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  ch ", "ch"}, {"\t\r\n\v\fx y\f", "x y"}, {"   ", ""},
        {"", ""},        {"\xC2\xA0x", "\xC2\xA0x"}, // a no-break space is not C white space
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        // Trims in place, hence the copy of the table's text. White space inside stays, as in "x
        // y".
        TrimWhitespace(s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(TextTest, NumberParsingFollowsTheCLibrary) {
    // Reading stops at the first character that doesn't fit, and text without a leading number
    // gives 0 rather than an error.
    EXPECT_EQ(ParseLong("7abc"), 7);
    EXPECT_EQ(ParseLong("abc"), 0);
    EXPECT_EQ(ParseLong("  -42"), -42);
    EXPECT_EQ(ParseInt64("3000000000"), 3000000000LL);
    EXPECT_EQ(ParseInt64(" +12"), 12);
    // Only one sign is taken; the second one leaves no digits to read.
    EXPECT_EQ(ParseInt64("+-12"), 0);
    // Values out of range stop at the nearest limit instead of wrapping.
    EXPECT_EQ(ParseInt64("99999999999999999999"), LLONG_MAX);
    EXPECT_EQ(ParseInt64("-99999999999999999999"), LLONG_MIN);
    EXPECT_DOUBLE_EQ(ParseDouble(" 2.5x"), 2.5);
    EXPECT_DOUBLE_EQ(ParseDouble("\t+1.25"), 1.25);
    EXPECT_DOUBLE_EQ(ParseDouble("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(ParseDouble("1e3"), 1000.0);
    // A comma ends the number, so the 5 is not read.
    EXPECT_DOUBLE_EQ(ParseDouble("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(ParseDouble("abc"), 0.0);
    EXPECT_EQ(Format("%s/%02d", "a", 5), "a/05");
}
