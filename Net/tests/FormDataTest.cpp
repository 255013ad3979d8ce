// The form-data encoder: exact body bytes, value texts, argument checks, the
// streaming life cycle, reads in pieces and stream parts.
#include "FormDataTestSupport.h"

#include <climits>
#include <regex>

using namespace formtest;

// Pins the arithmetic of a body: a 12-byte delimiter, a 91-byte header, 3 bytes of content, 2 for
// the line end and 16 for the closing delimiter make 124.
TEST(FormDataBodyTest, OneTextPartGivesTheExactBody) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("sid", "abc"), S_OK);
    const std::string expected =
        "---377183CE-" + TextPartHeader("sid") + "abc\r\n---377183CE---\r\n";
    // Other tests use 91 and 124 as plain numbers, so a change to the header helper should stop
    // here first.
    ASSERT_EQ(TextPartHeader("sid").size(), 91u);
    ASSERT_EQ(expected.size(), 124u);

    LONG length = 0;
    EXPECT_EQ(encoder->get_ContentLength(&length), S_OK);
    EXPECT_EQ(length, 124);
    std::string type;
    EXPECT_EQ(encoder->get_ContentType(&type), S_OK);
    // The boundary itself begins and ends with a dash. Delimiters put two more dashes in front,
    // which is why they start with three.
    EXPECT_EQ(type, "multipart/form-data; boundary=-377183CE-");
    EXPECT_EQ(ReadWhole(encoder.Get()), expected);
}

TEST(FormDataBodyTest, EmptyEncoderHasOnlyTheClosingDelimiter) {
    auto encoder = MakeEncoder();
    LONG length = 0;
    EXPECT_EQ(encoder->get_ContentLength(&length), S_OK);
    // The 12-byte delimiter, two closing dashes and a line end.
    EXPECT_EQ(length, 16);
    EXPECT_EQ(ReadWhole(encoder.Get()), "---377183CE---\r\n");
}

TEST(FormDataBodyTest, PartsFollowInAppendOrderWithTheirHeaders) {
    auto encoder = MakeEncoder();
    // A zero byte and a byte that is not valid UTF-8 show that binary content is handled by its
    // count and sent unchanged. The second binary part passes a count of 1, so just the zero byte
    // goes out.
    const char bytes[] = {'\0', '\xFF', 'x'};
    ASSERT_EQ(encoder->AppendText("a", "1"), S_OK);
    ASSERT_EQ(encoder->AppendBinary("blob", bytes, 3, ""), S_OK);
    ASSERT_EQ(encoder->AppendBinary("img", bytes, 1, "image/jpeg"), S_OK);
    // An empty value still makes a part: its header is followed directly by the line end.
    ASSERT_EQ(encoder->AppendText("empty", ""), S_OK);

    const std::string expected = "---377183CE-" + TextPartHeader("a") + "1\r\n" +
                                 "---377183CE-\r\nContent-Disposition: form-data; name=\"blob\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 std::string(bytes, 3) + "\r\n" +
                                 "---377183CE-\r\nContent-Disposition: form-data; name=\"img\"\r\n"
                                 "Content-Type: image/jpeg\r\n\r\n" +
                                 std::string(1, '\0') + "\r\n" + "---377183CE-" +
                                 TextPartHeader("empty") + "\r\n" + "---377183CE---\r\n";
    LONG length = 0;
    EXPECT_EQ(encoder->get_ContentLength(&length), S_OK);
    EXPECT_EQ(static_cast<std::size_t>(length), expected.size());
    EXPECT_EQ(ReadWhole(encoder.Get()), expected);
}

TEST(FormDataBodyTest, NewEncodersGetARandomBoundaryFromAGuid) {
    // Made through the public factory, because MakeEncoder gives the fixed boundary that the
    // exact-body tests rely on.
    ComPtr<ILumetraFormDataEncoder> first, second;
    ASSERT_EQ(CreateFormDataEncoder(ILumetraFormDataEncoder::kIID,
                                    reinterpret_cast<void**>(first.GetAddressOf())),
              S_OK);
    ASSERT_EQ(CreateFormDataEncoder(ILumetraFormDataEncoder::kIID,
                                    reinterpret_cast<void**>(second.GetAddressOf())),
              S_OK);
    std::string a, b;
    ASSERT_EQ(first->get_ContentType(&a), S_OK);
    ASSERT_EQ(second->get_ContentType(&b), S_OK);
    // Eight uppercase hexadecimal digits between single dashes, the same shape as the fixed
    // boundary, so body lengths do not depend on which boundary is used.
    std::regex form("multipart/form-data; boundary=-[0-9A-F]{8}-");
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    // Eight hexadecimal digits allow 2^32 values, so two random ones are very unlikely to match by
    // chance.
    EXPECT_NE(a, b);
}

// Each value goes out as the content of one text part.
TEST(FormDataValueTest, ValuesAreSentAsTheseBytes) {
    using Append = std::function<HRESULT(ILumetraFormDataEncoder*)>;
    // Money counts ten-thousandths, so 125000 is sent as 12.5, -1 as -0.0001 and 30000 as 3,
    // without trailing zeros. Doubles keep 15 significant digits, which turns 0.1 + 0.2 into 0.3
    // instead of 0.30000000000000004. A true variant is sent as -1, the automation value of true,
    // and an empty variant as an empty part. Text is not escaped, even when it contains quotes or
    // line ends.
    struct Case {
        const char* what;
        Append append;
        std::string content;
    } cases[] = {
        {"int -5", [](auto* e) { return e->AppendInt("v", -5); }, "-5"},
        {"int min", [](auto* e) { return e->AppendInt("v", INT_MIN); }, "-2147483648"},
        {"qword 2^40", [](auto* e) { return e->AppendQWord("v", 1ull << 40); }, "1099511627776"},
        {"qword max", [](auto* e) { return e->AppendQWord("v", ~0ull); }, "18446744073709551615"},
        {"e acute", [](auto* e) { return e->AppendText("v", "\xC3\xA9"); }, "\xC3\xA9"},
        {"no escaping", [](auto* e) { return e->AppendText("v", "a&b=\"c\"\r\n%"); },
         "a&b=\"c\"\r\n%"},
        {"double", [](auto* e) { return e->AppendDouble("v", 1.5); }, "1.5"},
        {"double whole", [](auto* e) { return e->AppendDouble("v", -3.0); }, "-3"},
        {"double 15 digits", [](auto* e) { return e->AppendDouble("v", 0.1 + 0.2); }, "0.3"},
        {"double large", [](auto* e) { return e->AppendDouble("v", 1e20); }, "1E+20"},
        {"money", [](auto* e) { return e->AppendCurrency("v", Money{125000}); }, "12.5"},
        {"money small", [](auto* e) { return e->AppendCurrency("v", Money{-1}); }, "-0.0001"},
        {"money min", [](auto* e) { return e->AppendCurrency("v", Money{INT64_MIN}); },
         "-922337203685477.5808"},
        {"variant empty", [](auto* e) { return e->Append("v", Variant()); }, ""},
        {"variant text", [](auto* e) { return e->Append("v", Variant("x y")); }, "x y"},
        {"variant int64", [](auto* e) { return e->Append("v", Variant(std::int64_t{3000000000})); },
         "3000000000"},
        {"variant true", [](auto* e) { return e->Append("v", Variant(true)); }, "-1"},
        {"variant false", [](auto* e) { return e->Append("v", Variant(false)); }, "0"},
        {"variant double", [](auto* e) { return e->Append("v", Variant(0.25)); }, "0.25"},
        {"variant money", [](auto* e) { return e->Append("v", Variant(Money{30000})); }, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh encoder for each value, since reading the body ends the time for appending.
        auto encoder = MakeEncoder();
        ASSERT_EQ(c.append(encoder.Get()), S_OK);
        std::string expected =
            "---377183CE-" + TextPartHeader("v") + c.content + "\r\n---377183CE---\r\n";
        EXPECT_EQ(ReadWhole(encoder.Get()), expected);
    }
}

TEST(FormDataValueTest, TextNamesAreTrimmed) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("  sid ", "abc"), S_OK);
    // Skips the 12-byte delimiter and takes the 91 bytes that a header for "sid" has. With its
    // three spaces kept the name would make the header 94 bytes long, and the comparison would
    // fail.
    EXPECT_EQ(ReadWhole(encoder.Get()).substr(12, 91), TextPartHeader("sid"));
}

// Every refused append names its reason and leaves the body as it was.
TEST(FormDataAppendTest, BadArgumentsAreRefusedAndChangeNothing) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("keep", "1"), S_OK);
    // The length with one good part in place, so that a refusal which wrongly cleared the encoder
    // would show as well as one which added something.
    LONG before = 0;
    ASSERT_EQ(encoder->get_ContentLength(&before), S_OK);

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "x"), S_OK);
    // An encoder can itself be read as a sequential stream but is not accepted as an IStream. It
    // shows that AppendStream needs the full interface and refuses an object that offers less.
    ComPtr<IUnknown> notAStream(static_cast<ISequentialStream*>(MakeEncoder().Get()));
    using Append = std::function<HRESULT(ILumetraFormDataEncoder*)>;
    // A refusal gives both a status and a message number. The variant holding an object differs
    // from the rest in its status, a type mismatch, while the message stays 16393. The blank name
    // contains a tab, so trimming has to remove more than spaces. Where a name is the fault, the
    // other arguments are usable, so the name must be what is refused.
    struct Case {
        const char* what;
        Append append;
        HRESULT status;
        int message;
    } cases[] = {
        {"empty name", [](auto* e) { return e->AppendText("", "x"); }, E_INVALIDARG, 16393},
        {"blank name", [](auto* e) { return e->AppendText(" \t ", "x"); }, E_INVALIDARG, 16393},
        {"int blank name", [](auto* e) { return e->AppendInt("  ", 1); }, E_INVALIDARG, 16393},
        {"variant no name", [](auto* e) { return e->Append("", Variant(1)); }, E_INVALIDARG, 16393},
        {"variant object",
         [&](auto* e) { return e->Append("v", Variant(ComPtr<IUnknown>(stream))); },
         DISP_E_TYPEMISMATCH, 16393},
        {"file no name", [](auto* e) { return e->AppendFile("", "/etc/hostname", ""); },
         E_INVALIDARG, 16393},
        {"file no path", [](auto* e) { return e->AppendFile("f", "", ""); }, E_INVALIDARG, 16393},
        {"binary no pointer", [](auto* e) { return e->AppendBinary("b", nullptr, 3, ""); },
         E_INVALIDARG, 16393},
        {"binary no name", [](auto* e) { return e->AppendBinary("", "x", 1, ""); }, E_INVALIDARG,
         16393},
        {"stream none", [](auto* e) { return e->AppendStream("s", nullptr, "", VARIANT_TRUE); },
         E_INVALIDARG, 16393},
        {"stream no name",
         [&](auto* e) { return e->AppendStream("", stream.Get(), "", VARIANT_TRUE); }, E_INVALIDARG,
         16393},
        {"not a stream",
         [&](auto* e) { return e->AppendStream("s", notAStream.Get(), "", VARIANT_FALSE); },
         E_INVALIDARG, 16393},
    };
    // All cases share one encoder, so damage done by one refusal would also show up in the cases
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFailure(c.append(encoder.Get()), c.status, c.message);
        LONG after = 0;
        EXPECT_EQ(encoder->get_ContentLength(&after), S_OK);
        EXPECT_EQ(after, before);
    }
    // Equal lengths do not prove equal bytes, so the body is read once at the end. This has to
    // come last, because appends after a read fail for another reason.
    EXPECT_EQ(ReadWhole(encoder.Get()),
              "---377183CE-" + TextPartHeader("keep") + "1\r\n---377183CE---\r\n");
}

TEST(FormDataAppendTest, MissingResultPlacesAreInvalidArguments) {
    auto encoder = MakeEncoder();
    EXPECT_EQ(encoder->get_ContentLength(nullptr), E_INVALIDARG);
    EXPECT_EQ(encoder->get_ContentType(nullptr), E_INVALIDARG);
    // Starts at a value other than zero, so the check below proves that a failed read clears the
    // count.
    ULONG got = 7;
    ExpectFailure(encoder->Read(nullptr, 10, &got), E_INVALIDARG, 16393);
    EXPECT_EQ(got, 0u);
}

TEST(FormDataLifecycleTest, AppendsFailOnceStreamingStartedUntilReset) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("a", "1"), S_OK);
    // Asking for the length and the type, or reading nothing, does not start streaming.
    LONG length = 0;
    std::string type;
    char byte = 0;
    ULONG got = 9;
    ASSERT_EQ(encoder->get_ContentLength(&length), S_OK);
    ASSERT_EQ(encoder->get_ContentType(&type), S_OK);
    ASSERT_EQ(encoder->Read(&byte, 0, &got), S_OK);
    EXPECT_EQ(got, 0u);
    // Succeeds just because nothing has been delivered so far; this is the proof that the three
    // calls above left the encoder open for parts.
    ASSERT_EQ(encoder->AppendText("b", "2"), S_OK);

    // A single delivered byte is enough to close the list of parts, since the length announced for
    // the body must no longer change.
    ASSERT_EQ(encoder->Read(&byte, 1, &got), S_OK);
    EXPECT_EQ(byte, '-');
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "s"), S_OK);
    using Append = std::function<HRESULT(ILumetraFormDataEncoder*)>;
    // One entry for each kind of append, because each has to check the state. A new append method
    // needs an entry here. The failure differs from that of a bad argument: E_FAIL with message
    // 16394.
    Append appends[] = {
        [](auto* e) { return e->AppendText("c", "3"); },
        [](auto* e) { return e->AppendInt("c", 3); },
        [](auto* e) { return e->AppendQWord("c", 3); },
        [](auto* e) { return e->AppendDouble("c", 3); },
        [](auto* e) { return e->AppendCurrency("c", Money{3}); },
        [](auto* e) { return e->Append("c", Variant(3)); },
        [](auto* e) { return e->AppendBinary("c", "3", 1, ""); },
        [](auto* e) { return e->AppendFile("c", "/etc/hostname", ""); },
        [&](auto* e) { return e->AppendStream("c", stream.Get(), "", VARIANT_TRUE); },
    };
    for (const Append& append : appends)
        ExpectFailure(append(encoder.Get()), E_FAIL, 16394);

    // Reset drops the parts and opens the encoder for appending again, but keeps the boundary, so
    // the content type stays the same.
    ASSERT_EQ(encoder->Reset(), S_OK);
    ASSERT_EQ(encoder->AppendText("sid", "abc"), S_OK);
    std::string typeAfter;
    ASSERT_EQ(encoder->get_ContentType(&typeAfter), S_OK);
    EXPECT_EQ(typeAfter, type);
    // 124 bytes is the body with "sid" alone, so the parts "a" and "b" from before the reset are
    // gone.
    EXPECT_EQ(ReadWhole(encoder.Get()).size(), 124u);
}

TEST(FormDataLifecycleTest, ReadAfterTheLastByteFails) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("sid", "abc"), S_OK);
    std::string buffer(1000, '\0');
    ULONG got = 0;
    // More room than the body: the rest is delivered and the read succeeds.
    ASSERT_EQ(encoder->Read(buffer.data(), 1000, &got), S_OK);
    EXPECT_EQ(got, 124u);
    // The end is reported as a failure and not as success with zero bytes. A caller that reads in
    // a loop has to stop on this status or count the bytes against the content length.
    ExpectFailure(encoder->Read(buffer.data(), 1000, &got), E_FAIL, 16402);
    EXPECT_EQ(got, 0u);
    // Reset rewinds a finished encoder too.
    ASSERT_EQ(encoder->Reset(), S_OK);
    // What remains is the closing delimiter alone: Reset does not replay the old body but starts
    // an empty one.
    EXPECT_EQ(ReadWhole(encoder.Get()), "---377183CE---\r\n");
}

TEST(FormDataLifecycleTest, TheStreamInterfaceReadsTheBodyAndRefusesWrites) {
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendText("sid", "abc"), S_OK);
    // The body can be handed to code that knows nothing but ISequentialStream. The interface is
    // queried from the encoder, so both pointers share one object and one read position.
    ComPtr<ISequentialStream> stream;
    ASSERT_EQ(ComPtr<ILumetraFormDataEncoder>(encoder).As(&stream), S_OK);
    // Preset to 5 to show that the refused write still stores a count of zero.
    ULONG written = 5;
    EXPECT_EQ(stream->Write("x", 1, &written), E_NOTIMPL);
    EXPECT_EQ(written, 0u);
    // Exactly the body's length: a read that takes the last byte succeeds, and just the next one
    // would fail.
    std::string body(124, '\0');
    ULONG got = 0;
    ASSERT_EQ(stream->Read(body.data(), 124, &got), S_OK);
    EXPECT_EQ(got, 124u);
    EXPECT_EQ(body, "---377183CE-" + TextPartHeader("sid") + "abc\r\n---377183CE---\r\n");
}
