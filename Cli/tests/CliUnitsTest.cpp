// The headless client's own pieces: arguments, photo words, card and
// customer files, money and progress text.
#include "Arguments.h"
#include "Failure.h"
#include "Json.h"
#include "MoneyText.h"
#include "OrderInputs.h"
#include "PhotoPlan.h"
#include "UploadRun.h"
#include "Walk.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::cli;

namespace {
const std::vector<OptionSpec> kSpecs = {
    {"root", true, "URL", ""}, {"yes", false, "", ""}, {"oem", true, "N", ""}};
}

TEST(ArgumentsTest, FormsOfOptionsAndPositionalWords) {
    Arguments a = Arguments::Parse(
        {"a.jpg", "--root", "http://x/", "--oem=7", "--yes", "b.jpg", "--", "--c.jpg"}, kSpecs);
    EXPECT_EQ(a.value("root"), "http://x/");
    EXPECT_EQ(a.number("oem", 0), 7);
    EXPECT_TRUE(a.has("yes"));
    EXPECT_EQ(a.positional(), (std::vector<std::string>{"a.jpg", "b.jpg", "--c.jpg"}));

    struct Bad {
        std::vector<std::string> words;
        const char* message;
    } bad[] = {
        {{"--nope"}, "unknown option --nope (see --help)"},
        {{"--root"}, "option --root needs a value"},
        {{"--yes=1"}, "option --yes takes no value"},
    };
    for (const Bad& b : bad) {
        try {
            Arguments::Parse(b.words, kSpecs);
            ADD_FAILURE() << b.message;
        } catch (const CliError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    EXPECT_THROW(Arguments::Parse({"--oem", "x7"}, kSpecs).number("oem", 0), CliError);
}

TEST(PhotoSpecTest, OptionsAfterTheQuestionMarkOverrideTheDefaults) {
    PhotoSpec defaults;
    defaults.quantity = 2;
    defaults.productId = 10;
    PhotoSpec plain = ParsePhotoSpec("holiday.jpg", defaults);
    EXPECT_EQ(plain.path, "holiday.jpg");
    EXPECT_EQ(plain.quantity, 2);
    EXPECT_EQ(plain.productId, 10);

    PhotoSpec custom =
        ParsePhotoSpec("dir/pano.jpg?product=20&quantity=3&white-borders&variable-width", defaults);
    EXPECT_EQ(custom.path, "dir/pano.jpg");
    EXPECT_EQ(custom.productId, 20);
    EXPECT_EQ(custom.quantity, 3);
    EXPECT_TRUE(custom.whiteBorders);
    EXPECT_TRUE(custom.variableWidth);
    EXPECT_FALSE(custom.colorCorrection);

    EXPECT_THROW(ParsePhotoSpec("a.jpg?size=9", defaults), CliError);
    EXPECT_THROW(ParsePhotoSpec("a.jpg?quantity=many", defaults), CliError);
}

TEST(CardInputTest, ExpiryForms) {
    CardInput card =
        ParseCardText("number = 4111 1111 1111 1111\nexpiry = 11/10\nname = Anna B\n", "card");
    EXPECT_EQ(card.expMonth, 11);
    EXPECT_EQ(card.expYear, 2010);
    EXPECT_EQ(card.name, "Anna B");
    EXPECT_EQ(ParseCardText("number=1\nexpiry=03/2031", "card").expYear, 2031);
    for (const char* bad :
         {"expiry = 11/10", "number = 1\nexpiry = 1110", "number = 1\nexpiry = 13/30", "just text"})
        EXPECT_THROW(ParseCardText(bad, "card"), CliError) << bad;
}

TEST(MoneyTextTest, TwoDecimalsRoundedHalfAwayFromZero) {
    struct Case {
        std::int64_t tenThousandths;
        const char* text;
    } cases[] = {{0, "0.00"},    {125000, "12.50"}, {49, "0.00"},   {50, "0.01"},
                 {-50, "-0.01"}, {-49, "0.00"},     {3500, "0.35"}, {123456789, "12345.68"}};
    for (const Case& c : cases)
        EXPECT_EQ(MoneyAmount(Money{c.tenThousandths}), c.text) << c.tenThousandths;
    EXPECT_EQ(MoneyText(Money{125000}, "CHF"), "12.50 CHF");
}

TEST(JsonTest, EscapesTextAndKeepsKeyOrder) {
    Json j = Json::object()
                 .set("b", 1)
                 .set("a", "x\"y\\z\n\x01")
                 .set("list", Json::array().push(true).push(nullptr));
    EXPECT_EQ(j.dump(), R"({"b":1,"a":"x\"y\\z\n\u0001","list":[true,null]})");
}

TEST(GetTest, TextFromTheServiceReachesTheTerminalAsPlainText) {
    struct Service {
        HRESULT get_Name(std::string* name) {
            *name = "\x1B]0;owned\x07Print\x1B[2J Shop\xC2\x9B"
                    "31m";
            return S_OK;
        }
    } service;
    EXPECT_EQ(Get(&service, &Service::get_Name, "a service name"), "Print Shop");
}

TEST(ProgressLineTest, ShowsShareSizesRateAndTimeLeft) {
    EXPECT_EQ(ProgressLine(5000000, 10000000, 2.0),
              "[############............]  50%  5.0/10.0 MB  2.5 MB/s  0:02 left");
    EXPECT_EQ(ProgressLine(0, 0, 0),
              "[########################] 100%  0.0/0.0 MB  0.0 MB/s  --:-- left");
}
