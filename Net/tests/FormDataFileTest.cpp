// File parts: the header with the Base64 file name, lazy opening, files that
// change between append and read, bodies too long to state, and reads in
// pieces of a body larger than one internal step.
#include "FormDataTestSupport.h"
#include "form/Base64.h"
#include "form/FormDataEncoderFileProperty.h"
#include "form/FormDataEncoderPropertyList.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace formtest;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder, because the tests rewrite, shrink, lock and delete
// files between append and read. Paths from Write and Sparse lie below dir_, so TearDown can
// remove everything in one sweep, even after a failed test. FileHeader rebuilds the header bytes a
// file part must send.
class FormDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/formdata-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Some tests lock folders; unlock them so that everything can go.
        std::error_code ignored;
        // The root is unlocked first, since listing it needs read and search permission. The loop
        // goes one level deep, so a test that locks a folder has to create it directly under dir_.
        // Files with mode 0 need no unlocking, because deleting a file depends on the permissions
        // of its folder. The error_code overloads keep a failed cleanup from throwing.
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        for (const auto& entry : fs::directory_iterator(dir_, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // Creates the file or replaces its whole content, which is how tests change a file after
    // appending it. A name may contain a subfolder, but that folder must already exist.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    // A file of `size` bytes that takes no room on disk.
    std::string Sparse(const std::string& name, std::uint64_t size) {
        std::string path = Write(name, "");
        // Growing a file with truncate leaves a hole that reads as zeros. The check is EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path;
    }

    // The part name is fixed as "image", so tests that compare against this header must append
    // under that name. The encoded text is the full path, not just the last component.
    static std::string FileHeader(const std::string& path, const std::string& mime) {
        return "\r\nContent-Disposition: form-data; name=\"image\"; filename=?UTF-8?B?" +
               Base64Encode(path) + "?=\r\nContent-Type: " + mime + "\r\n\r\n";
    }

    std::string dir_;
};

// Makes bytes whose order matters. Since 131 is odd, i * 131 alone would run through all 256
// values and repeat every 256 bytes. Adding i / 977 shifts the sequence by one after each 977
// bytes, so a block that is lost, doubled or swapped changes the comparison. For example, byte 1
// is 131 and byte 2 is 262 & 0xFF = 6.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

} // namespace

TEST(FormDataBase64Test, EncodesStandardBase64WithPadding) {
    struct Case {
        // A std::string rather than a pointer, so that an input can hold a zero byte. The case FB
        // FF BF 00 passes its length 4 for that reason: the first three bytes split into the
        // values 62, 63, 62, 63, which are "+/+/", and the single zero byte becomes "AA==".
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF\x00", 4), "+/+/AA=="},
        {"/tmp/x/\xC3\xA9.jpg", "L3RtcC94L8OpLmpwZw=="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
}

TEST_F(FormDataFileTest, FilePartCarriesTheBase64PathAndTheFileBytes) {
    // Path lengths of every remainder modulo 3, and a name beyond ASCII.
    std::set<std::size_t> remainders;
    for (std::string name : {"a.jpg", "ab.jpg", "abc.jpg", "\xC3\xA9t\xC3\xA9.jpg"}) {
        std::string path = Write(name, "JPEGDATA");
        SCOPED_TRACE(path);
        auto encoder = MakeEncoder();
        ASSERT_EQ(encoder->AppendFile("image", path, "image/jpeg"), S_OK);
        std::string expected =
            "---377183CE-" + FileHeader(path, "image/jpeg") + "JPEGDATA\r\n" + "---377183CE---\r\n";
        EXPECT_EQ(ReadWhole(encoder.Get()), expected);
        remainders.insert(path.size() % 3);
    }
    EXPECT_EQ(remainders.size(), 3u);
    std::string path = Write("plain", "x");
    auto encoder = MakeEncoder();
    // An empty MIME type must go out as application/octet-stream, which the header searched for
    // below shows.
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    EXPECT_NE(ReadWhole(encoder.Get()).find(FileHeader(path, "application/octet-stream")),
              std::string::npos);
}

TEST_F(FormDataFileTest, FilesThatCannotBeAppendedAreNamed) {
    std::string file = Write("file", "x");
    // The failures are found at append, not at read. A path that runs through a regular file fails
    // in the system with a different error than a missing name, yet both must give the same status
    // and message.
    struct Case {
        std::string path;
        HRESULT status;
        int message;
    } cases[] = {
        {dir_ + "/missing.jpg", E_INVALIDARG, 16396},
        {dir_ + "/no/such/folder.jpg", E_INVALIDARG, 16396},
        {file + "/below-a-file", E_INVALIDARG, 16396},
        {dir_, E_INVALIDARG, 16396}, // a folder is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto encoder = MakeEncoder();
        ExpectFailure(encoder->AppendFile("image", c.path, ""), c.status, c.message);
        LONG length = 0;
        EXPECT_EQ(encoder->get_ContentLength(&length), S_OK);
        // 16 is the length of the closing delimiter alone, so the refused part left nothing
        // behind.
        EXPECT_EQ(length, 16);
    }
}

TEST_F(FormDataFileTest, TheFileIsReadOnlyWhenItsFirstByteIsNeeded) {
    std::string path = Write("photo.jpg", "old!");
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, "image/jpeg"), S_OK);
    Write("photo.jpg", "new!"); // same size, other bytes
    std::string head = "---377183CE-" + FileHeader(path, "image/jpeg");

    // The delimiter and header go out; then the file vanishes before its first byte.
    std::string buffer(head.size(), '\0');
    ULONG got = 0;
    ASSERT_EQ(encoder->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got), S_OK);
    EXPECT_EQ(buffer, head);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    char rest[64];
    ExpectFailure(encoder->Read(rest, sizeof rest, &got), E_INVALIDARG, 16396);
    // A failed read reports zero bytes and must not advance the position, or the retry below would
    // lose content.
    EXPECT_EQ(got, 0u);

    // Back again: reading resumes where it stopped.
    Write("photo.jpg", "new!");
    ASSERT_EQ(encoder->Read(rest, sizeof rest, &got), S_OK);
    EXPECT_EQ(std::string(rest, got), "new!\r\n---377183CE---\r\n");
}

TEST_F(FormDataFileTest, AFileThatChangedSizeKeepsTheBodyHonest) {
    std::string path = Write("photo.jpg", "0123456789");
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    // The file shrinks from 10 to 4 bytes after its size went into the content length. Padding or
    // ending early would break the announced length, so the read has to fail.
    Write("photo.jpg", "0123");
    std::string body(1000, '\0');
    ULONG got = 0;
    ExpectFailure(encoder->Read(body.data(), 1000, &got), E_FAIL, 16401);

    // A file that grew is sent with the length it had when it was appended.
    path = Write("grown.jpg", "0123");
    encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    Write("grown.jpg", "0123456789");
    EXPECT_EQ(ReadWhole(encoder.Get()), "---377183CE-" +
                                            FileHeader(path, "application/octet-stream") +
                                            "0123\r\n---377183CE---\r\n");
}

TEST_F(FormDataFileTest, AFileDeletedBeforeTheFirstReadIsNotFound) {
    std::string path = Write("photo.jpg", "data");
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    LONG length = 0;
    ASSERT_EQ(encoder->get_ContentLength(&length), S_OK);
    // The length is still known after the file is gone, because the size was recorded at append.
    // The single read asks for the whole body, so it reaches the missing file and fails as a whole
    // although the delimiter and header come first.
    std::string body(static_cast<std::size_t>(length), '\0');
    ULONG got = 0;
    ExpectFailure(encoder->Read(body.data(), static_cast<ULONG>(length), &got), E_INVALIDARG,
                  16396);
}

TEST_F(FormDataFileTest, AccessDeniedIsReported) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    std::string path = Write("locked.jpg", "data");
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    // Locked only after the append, so the refusal comes from opening the file during the read.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    std::string body(1000, '\0');
    ULONG got = 0;
    ExpectFailure(encoder->Read(body.data(), 1000, &got), E_ACCESSDENIED, 16397);

    std::string hidden = dir_ + "/hidden";
    ASSERT_EQ(::mkdir(hidden.c_str(), 0700), 0);
    Write("hidden/photo.jpg", "data");
    // Without search permission on the folder the file cannot even be examined, so here the append
    // itself fails. It must report denied access and not a missing file.
    ASSERT_EQ(::chmod(hidden.c_str(), 0), 0);
    ExpectFailure(MakeEncoder()->AppendFile("image", hidden + "/photo.jpg", ""), E_ACCESSDENIED,
                  16397);
}

TEST_F(FormDataFileTest, TheFileIsOpenOnlyWhileItsContentIsRead) {
    std::string path = Write("photo.jpg", "abcdef");
    std::unique_ptr<CLumetraFormDataEncoderProperty> part;
    ASSERT_EQ(CLumetraFormDataEncoderFileProperty::Create("image", path, "", &part), S_OK);
    // Drives the part directly, without an encoder, to watch the file handle. The downcast is
    // valid because this class's own Create made the object.
    auto& file = static_cast<CLumetraFormDataEncoderFileProperty&>(*part);
    char buffer[256];
    file.ReadHeader(buffer, sizeof buffer);
    EXPECT_FALSE(file.isOpen());
    std::size_t got = 0;
    ASSERT_EQ(file.ReadContent(buffer, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_TRUE(file.isOpen());
    // Asks for 100 bytes with 2 left. The part returns those 2 and closes the file at once,
    // without waiting for another read that would find the end.
    ASSERT_EQ(file.ReadContent(buffer + 4, 100, &got), S_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

// ContentLength is a signed 32-bit count: a body that would not fit it could
// only be sent corrupt, so the append that would overflow it is refused.
TEST_F(FormDataFileTest, FilesTooLargeForTheContentLengthAreRefusedAtAppend) {
    const std::uint64_t kMax = CLumetraFormDataEncoderPropertyList::kMaxBodyLength;
    std::string path = Sparse("big.jpg", 0);
    // Measured with an empty file: delimiters, header and line ends. The same path must be used
    // for the large file, because its Base64 form is part of the header and so of this length.
    LONG overhead = 0;
    {
        auto encoder = MakeEncoder();
        ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
        ASSERT_EQ(encoder->get_ContentLength(&overhead), S_OK);
    }
    const std::uint64_t largest = kMax - static_cast<std::uint64_t>(overhead);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(largest)), 0);
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendFile("image", path, ""), S_OK);
    LONG length = 0;
    ASSERT_EQ(encoder->get_ContentLength(&length), S_OK);
    EXPECT_EQ(static_cast<std::uint64_t>(length), kMax);
    // Nothing more fits beside it.
    ExpectFailure(encoder->AppendText("sid", "x"), E_FORMDATA_TOO_LARGE, 16393);
    ExpectFailure(encoder->AppendBinary("b", "x", 1, ""), E_FORMDATA_TOO_LARGE, 16393);

    // One byte over the limit, a size that fits an unsigned but not a signed 32-bit number, and
    // one that would shrink to 5 if cut to 32 bits. The last would slip through a check made after
    // narrowing.
    for (std::uint64_t size :
         {largest + 1, std::uint64_t{3000000000}, (std::uint64_t{1} << 32) + 5}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        auto fresh = MakeEncoder();
        ExpectFailure(fresh->AppendFile("image", path, ""), E_FORMDATA_TOO_LARGE, 16399);
        ASSERT_EQ(fresh->get_ContentLength(&length), S_OK);
        EXPECT_EQ(length, 16);
    }
}

// Pieces of any size, smaller or larger than one internal step, give the
// bytes of one whole read.
TEST_F(FormDataFileTest, ReadsInPiecesEqualOneWholeRead) {
    const std::size_t kStep = CLumetraFormDataEncoderPropertyList::kStepBytes;
    // The content sizes lie around the step: the file spans more than two steps, the blob is 7
    // bytes over one, the live stream one byte under, and the copied stream is tiny.
    std::string path = Write("photo.jpg", Pattern(2 * kStep + 12345));
    std::string blob = Pattern(kStep + 7);
    ComPtr<IStream> live, copied;
    ASSERT_EQ(CreateMemoryStream(live.GetAddressOf(), Pattern(kStep - 1)), S_OK);
    ASSERT_EQ(CreateMemoryStream(copied.GetAddressOf(), Pattern(33)), S_OK);
    // Builds the same body again for each chunk size, since an encoder can be read through just
    // once. The live stream is shared by all of them, which works because reading starts at its
    // beginning whatever its position.
    auto build = [&] {
        auto encoder = MakeEncoder();
        EXPECT_EQ(encoder->AppendText("sid", "abc"), S_OK);
        EXPECT_EQ(encoder->AppendFile("image", path, "image/jpeg"), S_OK);
        EXPECT_EQ(encoder->AppendBinary("blob", blob.data(), static_cast<ULONG>(blob.size()), ""),
                  S_OK);
        EXPECT_EQ(encoder->AppendStream("live", live.Get(), "", VARIANT_FALSE), S_OK);
        EXPECT_EQ(encoder->AppendStream("copy", copied.Get(), "", VARIANT_TRUE), S_OK);
        EXPECT_EQ(encoder->AppendText("empty", ""), S_OK);
        return encoder;
    };
    const std::string whole = ReadWhole(build().Get());
    // The contents alone come to four steps and more than 12000 bytes, so even the largest chunk
    // below, three steps and 17 bytes, needs more than one read.
    ASSERT_GT(whole.size(), 4 * kStep);
    // Comparing pieces with the whole would not notice an error common to both, so the whole read
    // is first checked for the intact file content.
    ASSERT_NE(whole.find(Pattern(2 * kStep + 12345)), std::string::npos);

    // Chunks of 10 bytes are shorter than the 12-byte delimiter, so breaks fall inside delimiters
    // and headers. The others lie below, on, just above and well above the step.
    for (ULONG chunk :
         {ULONG{10}, ULONG{4093}, ULONG(kStep), ULONG(kStep + 1), ULONG(3 * kStep + 17)}) {
        SCOPED_TRACE(chunk);
        auto encoder = build();
        BodyRead read = ReadBody(encoder.Get(), chunk);
        // EXPECT_TRUE instead of EXPECT_EQ, so a failure prints the sizes and not both bodies.
        EXPECT_TRUE(read.body == whole)
            << "bodies differ, sizes " << read.body.size() << " and " << whole.size();
        // The loop ends on the read after the last byte, which fails.
        EXPECT_EQ(read.last, E_FAIL);
    }
}
