#include "MultipartParser.h"
#include "PartHeaders.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace lumetra::lab::demo {
namespace {

// The dashes belong to the boundary itself, so with the two that every delimiter adds, a part
// starts with "---377183CE-" and the body ends with "---377183CE---".
constexpr const char* kBoundary = "-377183CE-";

// A text part exactly as the client's encoder writes it.
std::string TextPart(const std::string& name, const std::string& value) {
    // The last CR LF belongs to the delimiter that follows, not to the value, so an empty value
    // must come back as an empty string.
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n\r\n" + value + "\r\n";
}

// A file part as the client's encoder writes it: the path as UTF-16LE in an encoded word.
std::string FilePartText(const std::string& name, const std::string& base64Name,
                         const std::string& bytes) {
    // The encoded word starts with "?UTF-8" and has no "=" before it; DecodeFileNameTest covers
    // both spellings.
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"; filename=?UTF-8?B?" + base64Name + "?=\r\nContent-Type: image/jpeg\r\n\r\n" +
           bytes + "\r\n";
}

std::string Close() {
    return std::string("--") + kBoundary + "--\r\n";
}

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened reads as empty, so a
// comparison with real content then fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Each test gets a spool folder of its own, so counting its entries shows exactly the files that
// this test's parsers left.
class MultipartParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lab-mp-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        spool_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(spool_); }

    // Feeds `body` in pieces of `step` bytes.
    static void Feed(MultipartParser& parser, const std::string& body, std::size_t step) {
        // substr shortens the last piece by itself. `step` must not be 0, or the loop would not
        // advance. An empty body causes no feed() call at all, only finish().
        for (std::size_t at = 0; at < body.size(); at += step) {
            parser.feed(std::string_view(body).substr(at, step));
        }
        parser.finish();
    }

    std::size_t spooled() const {
        // Counts the folder's direct entries; a default-made directory_iterator is the end
        // position.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(spool_),
                                                      std::filesystem::directory_iterator()));
    }

    std::string spool_;
};

// The file content matches the delimiter up to its last character, where "x" stands in place of
// "-". The parser has to hold such bytes back until it can tell, and then put all of them into the
// file.
TEST_F(MultipartParserTest, ReadsTheClientsBodyWhateverThePiecesItArrivesIn) {
    // The file content holds what looks like the start of a delimiter, and a CR LF before it.
    std::string file = "\xFF\xD8\xFF\r\n--" + std::string("-377183CE") + "x\r\n--\r\nend";
    // "C:\a.jpg" as UTF-16LE, Base64.
    std::string body = TextPart("sid", "abc") + TextPart("dname1", "Ferien \xC3\xA9t\xC3\xA9") +
                       TextPart("empty", "") +
                       FilePartText("file1", "QwA6AFwAYQAuAGoAcABnAA==", file) + Close();
    // Pieces of one byte split every CR LF, delimiter and header across calls, while the last size
    // hands over the whole body at once. The other sizes move the cuts to different places.
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                             std::size_t{13}, body.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(step));
        MultipartParser parser(kBoundary, spool_);
        Feed(parser, body, step);
        ASSERT_EQ(parser.problem(), MultipartParser::Problem::None) << parser.problemText();
        MultipartForm form = parser.take();
        // Three and not four: the file part is listed under files alone.
        ASSERT_EQ(form.fields.all().size(), 3u);
        EXPECT_EQ(*form.fields.find("sid"), "abc");
        EXPECT_EQ(*form.fields.find("dname1"), "Ferien \xC3\xA9t\xC3\xA9");
        EXPECT_EQ(*form.fields.find("empty"), "");
        ASSERT_EQ(form.files.size(), 1u);
        EXPECT_EQ(form.files[0].name, "file1");
        EXPECT_EQ(form.files[0].fileName, "a.jpg");
        EXPECT_EQ(form.files[0].contentType, "image/jpeg");
        EXPECT_EQ(ReadFile(form.files[0].file.path()), file);
        EXPECT_EQ(form.files[0].file.size(), file.size());
    }
    // Parser and form have gone out of scope in every round, so their files must be gone too,
    // before TearDown clears the folder.
    EXPECT_EQ(spooled(), 0u) << "spool files go with their parts";
}

// The part also varies what the client writes: a lower-case header name, a field name without
// quotes and no content type. Two spaces follow the boundary on its line.
TEST_F(MultipartParserTest, IgnoresPreambleEpilogueAndTransportPadding) {
    std::string body = "preamble text\r\n--" + std::string(kBoundary) + "  \r\n" +
                       "content-disposition: form-data; name=count\r\n\r\n2\r\n" + Close() +
                       "epilogue";
    MultipartParser parser(kBoundary, "");
    Feed(parser, body, 5);
    ASSERT_EQ(parser.problem(), MultipartParser::Problem::None) << parser.problemText();
    EXPECT_EQ(*parser.take().fields.find("count"), "2");
}

// Each case breaks one rule of the format. The ones that merely stop too early can be refused only
// in finish(), since more input might still have completed them; the empty body never reaches
// feed() at all.
TEST_F(MultipartParserTest, RefusesMalformedBodies) {
    std::string head = std::string("--") + kBoundary + "\r\n";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty body", ""},
        {"no delimiter at all", "sid=abc"},
        {"no closing delimiter", TextPart("sid", "abc")},
        {"ends inside a part", head + "Content-Disposition: form-data; name=\"a\"\r\n\r\nabc"},
        {"ends inside the headers", head + "Content-Disposition: form-da"},
        {"no headers", head + "\r\nabc\r\n" + Close()},
        {"no Content-Disposition", head + "Content-Type: text/plain\r\n\r\nabc\r\n" + Close()},
        {"not form-data",
         head + "Content-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n" + Close()},
        {"no name", head + "Content-Disposition: form-data\r\n\r\nx\r\n" + Close()},
        {"header without colon", head + "Content-Disposition form-data\r\n\r\nx\r\n" + Close()},
        {"folded header",
         head + "Content-Disposition: form-data;\r\n name=\"a\"\r\n\r\nx\r\n" + Close()},
        {"text after the boundary", "--" + std::string(kBoundary) + "xyz\r\n" + Close()},
        {"headers without end", head + "X: " + std::string(20000, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultipartParser parser(kBoundary, spool_);
        // Pieces of 4 bytes make the error show up in the middle of the feeding, so calls after a
        // failure are exercised as well.
        Feed(parser, c.body, 4);
        EXPECT_EQ(parser.problem(), MultipartParser::Problem::Malformed);
        EXPECT_FALSE(parser.problemText().empty());
    }
}

TEST_F(MultipartParserTest, ATextPartOverItsLimitEndsTheParseWithoutBeingKept) {
    MultipartParser::Limits limits;
    limits.maxTextBytes = 1000;
    MultipartParser parser(kBoundary, spool_, limits);
    std::string head =
        std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"sid\"\r\n\r\n";
    parser.feed(head);
    // Two pieces reach the limit of 1000 bytes and the third goes over it; the other 97 arrive at
    // a parse that has already failed.
    for (int i = 0; i < 100; ++i) {
        parser.feed(std::string(500, 'a'));
    }
    parser.feed("\r\n" + Close());
    parser.finish();
    EXPECT_EQ(parser.problem(), MultipartParser::Problem::TooLarge);
    EXPECT_NE(parser.problemText().find("sid"), std::string::npos);
    // Counting goes on after the failure: the head, 100 * 500 bytes of text, the CR LF and the
    // closing delimiter are all included.
    EXPECT_EQ(parser.bytesSeen(), head.size() + 50000u + 2 + Close().size());
    EXPECT_TRUE(parser.take().fields.all().empty());
}

// Bodies being read share one budget: what one form holds leaves less for the others until
// the form goes.
TEST_F(MultipartParserTest, FormsHoldTheirTextWithinTheSharedBudgetUntilTheyGo) {
    auto budget = std::make_shared<BodyMemory>(100 * 1024, std::size_t(-1));
    std::string body = TextPart("note", std::string(60 * 1024, 'n')) + Close();
    MultipartParser first(kBoundary, "", {}, budget->hold());
    Feed(first, body, 4096);
    ASSERT_EQ(first.problem(), MultipartParser::Problem::None) << first.problemText();
    // Held in an optional so that the form can be destroyed in the middle of the test.
    std::optional<MultipartForm> held = first.take();
    EXPECT_EQ(held->fields.find("note")->size(), 60u * 1024);
    // The lower bound proves that the text is charged to the budget, the upper one that growing in
    // pieces of 4096 bytes does not reserve much more than the 60 KiB needed.
    EXPECT_GE(budget->inUse(), 60u * 1024);
    EXPECT_LE(budget->inUse(), 64u * 1024 + 100) << "a part holds little beyond its size";

    // At most 40 of the 100 KiB are left, too few for another 60 KiB. The result is Busy and not
    // TooLarge, because the same body fits once the first form is gone.
    MultipartParser second(kBoundary, "", {}, budget->hold());
    Feed(second, body, 4096);
    EXPECT_EQ(second.problem(), MultipartParser::Problem::Busy);
    EXPECT_TRUE(second.take().fields.all().empty());
    EXPECT_LE(budget->inUse(), 64u * 1024 + 100) << "the refused body gave back what it took";

    held.reset();
    // Both earlier parsers still exist here, so the charge follows the form and does not stay with
    // the parser that read it.
    EXPECT_EQ(budget->inUse(), 0u);
    MultipartParser third(kBoundary, "", {}, budget->hold());
    Feed(third, body, 4096);
    EXPECT_EQ(third.problem(), MultipartParser::Problem::None) << third.problemText();
}

TEST_F(MultipartParserTest, AFailedParseRemovesItsSpoolFile) {
    MultipartParser parser(kBoundary, spool_);
    // This part is complete in itself; the next one, with a header line without a colon, makes the
    // whole body fail.
    parser.feed(FilePartText("file1", "YS5qcGc=", "partial"));
    parser.feed(std::string("--") + kBoundary + "\r\nbroken header\r\n\r\n");
    parser.finish();
    EXPECT_EQ(parser.problem(), MultipartParser::Problem::Malformed);
    // The result is dropped at once. The parser itself is still alive when the files are counted,
    // so the removal does not wait for its destructor.
    parser.take();
    EXPECT_EQ(spooled(), 0u);
}

// The type is compared without regard to case, and a quoted boundary may hold a space or a
// semicolon. A missing, empty or overlong boundary gives no value at all rather than an empty
// string.
TEST(MultipartBoundaryTest, ReadsTheBoundaryOfAFormContentType) {
    struct Case {
        const char* contentType;
        std::optional<std::string> boundary;
    } cases[] = {
        {"multipart/form-data; boundary=-377183CE-", "-377183CE-"},
        {"Multipart/Form-Data;boundary=\"a b;c\"", "a b;c"},
        {"multipart/form-data; charset=utf-8; boundary=xyz", "xyz"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/mixed; boundary=xyz", std::nullopt},
        {"application/x-www-form-urlencoded", std::nullopt},
        {"multipart/form-data; "
         "boundary=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultipartBoundary(c.contentType), c.boundary) << c.contentType;
    }
}

TEST(DecodeFileNameTest, ReadsPlainAndEncodedNames) {
    struct Case {
        const char* raw;
        const char* name;
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"/home/anna/photo.jpg", "photo.jpg"},
        {"?UTF-8?B?QwA6AFwAYQAuAGoAcABnAA==?=", "a.jpg"},              // UTF-16LE of C:\a.jpg
        {"=?UTF-8?B?L3RtcC/DqXTDqS5qcGc=?=", "\xC3\xA9t\xC3\xA9.jpg"}, // UTF-8 of /tmp/été.jpg
        {"?UTF-8?B?not base64!?=", ""},
        {"=?UTF-8?B?"
         "?=",
         ""}, // an empty word
        {"=?UTF-8?B?=", ""},
        {"bad\x01name", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeFileName(c.raw), c.name) << c.raw;
    }
}

} // namespace
} // namespace lumetra::lab::demo
