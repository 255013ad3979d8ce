// The headless client's own pieces: arguments, photo words, card and
// customer files, secret files, file problems, country codes, money and
// progress text.
#include "Arguments.h"
#include "Failure.h"
#include "Json.h"
#include "LibraryMessages.h"
#include "MoneyText.h"
#include "OrderInputs.h"
#include "PhotoArguments.h"
#include "TextTable.h"
#include "UploadProgressLine.h"
#include "lumetra/Report.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/CountryChoice.h"
#include "orbisend/ordering/FileProblem.h"
#include "orbisend/ordering/IsoCountryCodes.h"
#include "orbisend/ordering/SecretFile.h"
#include "orbisend/ordering/Walk.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;
using namespace lumetra::cli;
using namespace orbisend;

namespace fs = std::filesystem;

namespace {
const std::vector<OptionRule> kOptions = {
    {"root", true, "URL", ""}, {"yes", false, "", ""}, {"oem", true, "N", ""}};

// A fresh folder for one test, removed after it.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("lumetra-cli-units-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.is_directory())
                fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    std::string write(const std::string& name, const std::string& text,
                      fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, mode);
        return path.string();
    }
    std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const orbisend::OrderFailure& e) {
            return e.what();
        }
        return "(no error)";
    }
    fs::path folder_;
};

} // namespace

TEST(ArgumentsTest, FormsOfOptionsAndPositionalWords) {
    Arguments a = Arguments::Parse(
        {"a.jpg", "--root", "http://x/", "--oem=7", "--yes", "b.jpg", "--", "--c.jpg"}, kOptions);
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
            Arguments::Parse(b.words, kOptions);
            ADD_FAILURE() << b.message;
        } catch (const orbisend::OrderFailure& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    EXPECT_THROW(Arguments::Parse({"--oem", "x7"}, kOptions).number("oem", 0), OrderFailure);
}

TEST(PhotoChoiceTest, OptionsAfterTheQuestionMarkOverrideTheDefaults) {
    PhotoChoice defaults;
    defaults.quantity = 2;
    defaults.productId = 10;
    PhotoChoice plain = ParsePhotoChoice("holiday.jpg", defaults);
    EXPECT_EQ(plain.path, "holiday.jpg");
    EXPECT_EQ(plain.quantity, 2);
    EXPECT_EQ(plain.productId, 10);

    PhotoChoice custom = ParsePhotoChoice(
        "dir/pano.jpg?product=20&quantity=3&white-borders&variable-width", defaults);
    EXPECT_EQ(custom.path, "dir/pano.jpg");
    EXPECT_EQ(custom.productId, 20);
    EXPECT_EQ(custom.quantity, 3);
    EXPECT_TRUE(custom.whiteBorders);
    EXPECT_TRUE(custom.variableWidth);
    EXPECT_FALSE(custom.colorCorrection);

    EXPECT_THROW(ParsePhotoChoice("a.jpg?size=9", defaults), OrderFailure);
    EXPECT_THROW(ParsePhotoChoice("a.jpg?quantity=many", defaults), OrderFailure);
}

TEST(PhotoChoiceTest, RotateTakesQuarterTurnsClockwise) {
    EXPECT_EQ(ParsePhotoChoice("a.jpg", {}).rotation, 0);
    for (LONG degrees : {0, 90, 180, 270})
        EXPECT_EQ(ParsePhotoChoice("a.jpg?rotate=" + std::to_string(degrees), {}).rotation,
                  degrees);
    for (const char* refused : {"45", "-90", "360", "left", ""})
        EXPECT_THROW(ParsePhotoChoice(std::string("a.jpg?rotate=") + refused, {}), OrderFailure)
            << refused;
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
        EXPECT_THROW(ParseCardText(bad, "card"), OrderFailure) << bad;
}

TEST(MoneyTextTest, TwoDecimalsRoundedHalfAwayFromZero) {
    struct Case {
        std::int64_t tenThousandths;
        const char* text;
    } cases[] = {{0, "0.00"},    {125000, "12.50"}, {49, "0.00"},   {50, "0.01"},
                 {-50, "-0.01"}, {-49, "0.00"},     {3500, "0.35"}, {123456789, "12345.68"}};
    for (const Case& c : cases)
        EXPECT_EQ(MoneyAmount(Money{c.tenThousandths}), c.text) << c.tenThousandths;
    EXPECT_EQ(MoneyText(Money{125000}, "CHF"), "12,50\u00a0CHF");
    // A discount reduces the price whichever sign the service sent it with.
    EXPECT_EQ(MoneyText(Reduction(Money{26300}), "CHF"), "-2,63\u00a0CHF");
    EXPECT_EQ(Reduction(Money{-26300}).int64, -26300);
    EXPECT_EQ(MoneyAmount(Reduction(Money{26300})), "-2.63");
}

TEST(JsonTest, EscapesTextAndKeepsKeyOrder) {
    Json j = Json::object()
                 .set("b", 1)
                 .set("a", "x\"y\\z\n\x01")
                 .set("list", Json::array().push(true).push(nullptr));
    EXPECT_EQ(j.dump(), R"({"b":1,"a":"x\"y\\z\n\u0001","list":[true,null]})");
}

// Columns measured on the screen: an accent written as a combining mark takes no column,
// a Japanese letter two, a no-break space one; a column no row fills takes no room, nor
// does a line between the rows.
TEST(TextTableTest, ColumnsLineUpByDisplayWidth) {
    using Align = TextTable::Align;
    TextTable table({Align::Left, Align::Left, Align::Right, Align::Left}, "> ");
    table.add({"name", "", "amount", "note"});
    table.add({"Zu\u0308rich", "", "1\u202f234,50\u00a0CHF"});
    table.addLine("a heading longer than any row, which no column measures");
    table.add({"Zürich", "", "2,00\u00a0CHF"});
    table.add({"東京", "", "JPY5", "late"});
    table.add({"\xff?", "", "0"});
    const std::string lines[] = {
        "> name" + std::string(10, ' ') + "amount  note",
        "> Zu\u0308rich  1\u202f234,50\u00a0CHF",
        "a heading longer than any row, which no column measures",
        "> Zürich" + std::string(6, ' ') + "2,00\u00a0CHF",
        "> 東京" + std::string(12, ' ') + "JPY5  late",
        "> \xff?" + std::string(17, ' ') + "0",
    };
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(table.text(), expected);
}

TEST(GetTest, TextFromTheServiceReachesTheTerminalAsPlainText) {
    // Get needs only an object with a getter of this shape, so a local struct can stand for the
    // service.
    struct Service {
        // Holds a title-setting sequence, a clear-screen sequence and a colour sequence opened by
        // U+009B, the one-character form of ESC [. The literal is split because "31" would
        // otherwise be read as further digits of the hex escape.
        HRESULT get_Name(std::string* name) {
            *name = "\x1B]0;owned\x07Print\x1B[2J Shop\xC2\x9B"
                    "31m";
            return S_OK;
        }
    } service;
    // The sequences vanish together with their contents: neither "owned" nor "31m" may remain.
    EXPECT_EQ(Get(&service, &Service::get_Name, "a service name"), "Print Shop");
}

TEST(ProgressLineTest, ShowsShareSizesRateAndTimeLeft) {
    // Half of 24 cells are filled. A megabyte is 1,000,000 bytes here, so 5 MB in 2 seconds is 2.5
    // MB/s and the other 5 MB need 2 seconds more.
    EXPECT_EQ(ProgressLine(5000000, 10000000, 2.0),
              "[############............]  50%  5.0/10.0 MB  2.5 MB/s  0:02 left");
    // With a total of zero there is nothing to divide by: the bar counts as full, and without a
    // rate the time left stays dashes.
    EXPECT_EQ(ProgressLine(0, 0, 0),
              "[########################] 100%  0.0/0.0 MB  0.0 MB/s  --:-- left");
}

using FileProblemTest = TempFolderTest;

TEST_F(FileProblemTest, EachReasonATrueOne) {
    std::string photo = write("photo.jpg", "jpeg");
    fs::create_directory(folder_ / "album");
    // The link exists but its target does not, which has to be told apart from a path where
    // nothing exists.
    fs::create_symlink(folder_ / "gone.jpg", folder_ / "link.jpg");
    // An ordinary open of a pipe for reading waits for a writer, and none comes here, so a check
    // that simply opened the path would hang.
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    // An empty problem means the path is usable. The last case has a name of 300 characters, above
    // the 255 bytes that common Linux file systems allow.
    struct Case {
        std::string path;
        const char* problem;
    } cases[] = {
        {photo, ""},
        {(folder_ / "gone.jpg").string(), "no such file"},
        {(folder_ / "album").string(), "is a folder, not a photo"},
        {(folder_ / "link.jpg").string(), "is a link to a missing file"},
        {photo + "/inside.jpg", "a part of the path is a file, not a folder"},
        {(folder_ / "pipe").string(), "is a pipe, not a photo"},
        {"/dev/null", "is a device, not a photo"},
        {(folder_ / std::string(300, 'x')).string(), "the name is too long"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileProblem(c.path, "a photo"), c.problem) << c.path;
    // The third argument lets a pipe pass, as is wanted where a password may arrive through one.
    EXPECT_EQ(FileProblem((folder_ / "pipe").string(), "a password file", true), "");
}

TEST_F(FileProblemTest, AFileInAClosedFolderIsDeniedNotMissing) {
    // Permission bits do not hold root back, so the denials expected below would not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::create_directory(folder_ / "closed");
    // Both files are written while the folder is still open; once it is closed the test itself
    // could not create them.
    std::string inside = write("closed/photo.jpg", "jpeg");
    std::string unreadable = write("unreadable.jpg", "jpeg", fs::perms::none);
    fs::permissions(folder_ / "closed", fs::perms::none);
    // Here the closed folder hides the file, so even its existence cannot be looked up; in the
    // next check the file is visible but cannot be read.
    EXPECT_EQ(FileProblem(inside, "a photo"), "permission denied");
    EXPECT_EQ(FileProblem(unreadable, "a photo"), "permission denied");
}

TEST(PathErrorTextTest, WordsForTheErrorsOfAPath) {
    EXPECT_EQ(PathErrorText(ENOENT), "no such file");
    EXPECT_EQ(PathErrorText(EACCES), "permission denied");
    EXPECT_EQ(PathErrorText(ELOOP), "too many levels of symbolic links");
    // An error without wording of its own falls back to the system's text.
    EXPECT_EQ(PathErrorText(EIO), std::strerror(EIO));
}

using SecretFileTest = TempFolderTest;

TEST_F(SecretFileTest, OnlyAFileForTheOwnerAloneIsRead) {
    using P = fs::perms;
    // The octal text is the mode the message must quote; one extra read or write bit for group or
    // others is enough for a refusal.
    struct Case {
        P mode;
        const char* octal; // empty: accepted
    } cases[] = {
        {P::owner_read | P::owner_write, ""},
        {P::owner_read, ""},
        {P::owner_all, ""},
        {P::owner_read | P::owner_write | P::group_read | P::others_read, "0644"},
        {P::owner_read | P::owner_write | P::group_read, "0640"},
        {P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read |
             P::others_write,
         "0666"},
        {P::owner_read | P::owner_write | P::others_read, "0604"},
        {P::owner_read | P::owner_write | P::group_write, "0620"},
    };
    for (const Case& c : cases) {
        std::string path = write("password", "demo\n", c.mode);
        SCOPED_TRACE(path + " " + c.octal);
        if (!*c.octal) {
            // The line end an editor leaves in the file is not part of the password.
            EXPECT_EQ(ReadSecretFile(path, "password"), "demo");
        } else {
            EXPECT_EQ(errorOf([&] { ReadSecretFile(path, "password"); }),
                      std::string("permissions ") + c.octal + " for '" + path +
                          "' are too open: the password file must be readable by you alone; run "
                          "chmod 600 " +
                          path);
        }
    }
    // The path contains a blank, so the suggested chmod command must quote it to work when pasted
    // into a shell.
    std::string spaced = write("my card", "number = 1", P::owner_read | P::group_read);
    EXPECT_NE(
        errorOf([&] { ReadSecretFile(spaced, "card"); }).find("run chmod 600 '" + spaced + "'"),
        std::string::npos);
}

TEST_F(SecretFileTest, ReadsAtMostASmallLimit) {
    std::string full = write("full", std::string(kSecretFileLimit, 'p'));
    EXPECT_EQ(ReadSecretFile(full, "password").size(), kSecretFileLimit);
    std::string over = write("over", std::string(kSecretFileLimit + 1, 'p'));
    EXPECT_EQ(errorOf([&] { ReadSecretFile(over, "password"); }),
              "the password file " + over + " is larger than 4 KiB, too large for a password file");
    EXPECT_EQ(errorOf([&] { ReadSecretFile("/dev/zero", "password"); }),
              "the password file /dev/zero: is a device, not a password file");
    fs::create_directory(folder_ / "folder");
    EXPECT_EQ(errorOf([&] { ReadSecretFile((folder_ / "folder").string(), "card"); }),
              "the card file " + (folder_ / "folder").string() + ": is a folder, not a card file");
    EXPECT_EQ(errorOf([&] { ReadSecretFile((folder_ / "gone").string(), "card"); }),
              "the card file " + (folder_ / "gone").string() + ": no such file");
    std::istringstream endless(std::string(3 * kSecretFileLimit, 'n'));
    EXPECT_THROW(ReadSecretText(endless, "standard input", "card"), OrderFailure);
}

TEST_F(SecretFileTest, APipeAsFromProcessSubstitutionIsRead) {
    for (const std::string& text :
         {std::string("demo\n"), std::string(kSecretFileLimit + 10, 'p')}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(ends[1]);
        std::string path = "/dev/fd/" + std::to_string(ends[0]);
        if (text.size() < kSecretFileLimit) {
            EXPECT_EQ(ReadSecretFile(path, "password"), "demo");
        } else {
            EXPECT_THROW(ReadSecretFile(path, "password"), OrderFailure);
        }
        ::close(ends[0]);
    }
}

TEST(CountryCodeTest, TheOtherIsoFormOfACode) {
    // The lookup works in both directions and ignores case and surrounding blanks. An unknown or
    // empty code gives an empty text instead of an error.
    struct Case {
        const char* code;
        const char* other;
    } cases[] = {{"CH", "CHE"},   {"che", "CH"}, {"DE", "DEU"}, {"GBR", "GB"},
                 {" at ", "AUT"}, {"XX", ""},    {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(OtherIsoCountryCode(c.code), c.other) << c.code;
}

TEST(CountryCodeTest, AnUnknownCodeNamesTheKnownOnesAndTheLikelyOne) {
    // A service may list its countries in either form, so the suggestion has to use the form of
    // the list at hand.
    std::vector<KnownCountry> threeLetter = {
        {"AUT", "Austria"}, {"CHE", "Switzerland"}, {"DEU", "Germany"}};
    std::vector<KnownCountry> twoLetter = {{"AT", "Austria"}, {"CH", "Switzerland"}};
    // "CH" is matched through its other form and "switzerland" through the country's name,
    // whatever the case. FR is a real code but not in the list, so no suggestion is made.
    struct Case {
        std::string given;
        const std::vector<KnownCountry>* known;
        std::string message;
    } cases[] = {
        {"CH", &threeLetter,
         "unknown country CH; did you mean CHE (Switzerland)? The service knows these codes: AUT, "
         "CHE, DEU"},
        {"de", &threeLetter,
         "unknown country de; did you mean DEU (Germany)? The service knows these codes: AUT, CHE, "
         "DEU"},
        {"CHE", &twoLetter,
         "unknown country CHE; did you mean CH (Switzerland)? The service knows these codes: AT, "
         "CH"},
        {"switzerland", &twoLetter,
         "unknown country switzerland; did you mean CH (Switzerland)? The service knows these "
         "codes: AT, CH"},
        {"FR", &twoLetter, "unknown country FR. The service knows these codes: AT, CH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnknownCountryMessage(c.given, *c.known), c.message);

    std::vector<KnownCountry> many;
    // Makes C00 to C99, a list too long to print whole: the message gives the count, the first few
    // codes and the command that shows them all.
    for (int i = 0; i < 100; ++i)
        many.push_back({Format("C%02d", i), ""});
    std::string message = UnknownCountryMessage("ZZ", many);
    EXPECT_NE(message.find("The service knows 100 codes, among them: C00, C01"), std::string::npos)
        << message;
    EXPECT_EQ(message.find("C99"), std::string::npos) << message;
    EXPECT_NE(message.find("(see 'lumetra countries')"), std::string::npos) << message;
    EXPECT_EQ(UnknownCountryMessage("CH", {}),
              "unknown country CH; the service lists no countries");
}

using LibraryMessagesTest = TempFolderTest;

TEST_F(LibraryMessagesTest, ImagingWarningsBecomeOurLinesOnlyWhenVerbose) {
    ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    // One stream for each routing, so that a line written to the wrong one is noticed.
    std::ostringstream quiet, verbose;
    RouteLibraryMessages(false, quiet);
    g_log("VIPS", G_LOG_LEVEL_WARNING, "read gave 2 warnings");
    // The second call replaces the first: the later warning goes to the new stream and no longer
    // concerns the old one.
    RouteLibraryMessages(true, verbose);
    g_log("VIPS", G_LOG_LEVEL_WARNING, "VipsJpeg: Premature end of JPEG file\x1b]0;owned\x07\n");
    EXPECT_EQ(quiet.str(), "");
    // The escape and bell characters become question marks, and the newline that ends the message
    // does not produce an empty line.
    EXPECT_EQ(verbose.str(), "lumetra: libvips: VipsJpeg: Premature end of JPEG file?]0;owned?\n");
    // The log takes both warnings, also the one that was kept from the terminal.
    std::ifstream log(LogFilePath());
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("libvips: read gave 2 warnings"), std::string::npos) << logged;
    EXPECT_NE(logged.find("libvips: VipsJpeg: Premature end"), std::string::npos) << logged;
    ::unsetenv("XDG_STATE_HOME");
}
