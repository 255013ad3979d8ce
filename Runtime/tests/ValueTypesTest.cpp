/*
 * Checks the small value types and services: money, dates, error information, the memory stream
 * and the variant. Each test builds its own values; only the error information outlives a call
 * within its thread, so that test clears it first and last.
 */
#include "lumetra/Date.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Money.h"
#include "lumetra/Stream.h"
#include "lumetra/Variant.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace lumetra;

TEST(MoneyTest, HundredthsAndArithmeticAreCheckedForOverflow) {
    Money m;
    // Money counts ten-thousandths in a 64-bit integer: 1250 hundredths times 100 is 125000,
    // printed as 12.5000.
    EXPECT_EQ(MoneyFromHundredths(1250, &m), S_OK);
    EXPECT_EQ(m.int64, 125000);
    EXPECT_EQ(MoneyToString(m), "12.5000");
    // The argument itself fits, but scaling it by 100 gives about twice the largest value, so the
    // overflow has to be caught in the conversion.
    EXPECT_EQ(MoneyFromHundredths(std::numeric_limits<std::int64_t>::max() / 50, &m),
              E_ARITHMETIC_OVERFLOW);

    Money max{std::numeric_limits<std::int64_t>::max()};
    Money min{std::numeric_limits<std::int64_t>::min()};
    EXPECT_EQ(MoneyAdd(max, Money{1}, &m), E_ARITHMETIC_OVERFLOW);
    EXPECT_EQ(MoneySub(min, Money{1}, &m), E_ARITHMETIC_OVERFLOW);
    EXPECT_EQ(MoneyMul(max, 2, &m), E_ARITHMETIC_OVERFLOW);
    EXPECT_EQ(MoneyFromDouble(1e300, &m), E_ARITHMETIC_OVERFLOW);
    // The lowest value has no positive counterpart in 64 bits, so printing it by simply negating
    // it would overflow.
    EXPECT_EQ(MoneyToString(min), "-922337203685477.5808");
    // 4.95 has no exact binary form; the scaled value must be rounded, as cutting it off could
    // land one unit away.
    EXPECT_EQ(MoneyFromDouble(-4.95, &m), S_OK);
    EXPECT_EQ(m.int64, -49500);
}

TEST(DateTest, AutomationDatesCountDaysFrom1899) {
    // Day 0 is 30 December 1899, which makes 1 January 1970 day 25569. One and a half days of
    // seconds later is 25570.5.
    EXPECT_DOUBLE_EQ(DateFromUnixTime(0), 25569.0);
    EXPECT_DOUBLE_EQ(DateFromUnixTime(86400 + 43200), 25570.5);
    EXPECT_EQ(UnixTimeFromDate(25570.5), 86400 + 43200);
    DATE d = 0;
    ASSERT_EQ(DateFromParts(1899, 12, 30, 0, 0, 0, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 0.0);
    // 18:00 is three quarters of a day, hence the .75.
    ASSERT_EQ(DateFromParts(2024, 2, 29, 18, 0, 0, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 45351.75);
    // A day or month that does not exist is refused, not carried over into the next one.
    EXPECT_EQ(DateFromParts(2023, 2, 29, 0, 0, 0, &d), E_INVALIDARG);
    EXPECT_EQ(DateFromParts(2023, 13, 1, 0, 0, 0, &d), E_INVALIDARG);
}

TEST(ErrorInfoTest, IsPerThreadAndReadWithoutClearing) {
    ClearErrorInfo();
    ErrorInfo info;
    EXPECT_EQ(GetErrorInfo(&info), S_FALSE);
    SetErrorInfo({"Lumetra.Net.Connection.1", "broken", std::nullopt});
    // A new thread starts without error information although this one has just set some. The join
    // lets its check finish before the test goes on.
    std::thread([] {
        ErrorInfo other;
        EXPECT_EQ(GetErrorInfo(&other), S_FALSE);
    }).join();
    ASSERT_EQ(GetErrorInfo(&info), S_OK);
    // The second read shows that the first left the information in place.
    ASSERT_EQ(GetErrorInfo(&info), S_OK);
    EXPECT_EQ(info.source, "Lumetra.Net.Connection.1");
    EXPECT_EQ(info.description, "broken");
    ClearErrorInfo();
    EXPECT_EQ(GetErrorInfo(&info), S_FALSE);
}

TEST(MemoryStreamTest, ReadsWritesSeeksAndReportsShortReads) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "hello"), S_OK);
    char buffer[8] = {};
    ULONG n = 0;
    EXPECT_EQ(stream->Read(buffer, 3, &n), S_OK);
    EXPECT_EQ(n, 3u);
    // Only "lo" is left after the first three bytes, so a request for 8 gives 2 and S_FALSE. At
    // the end the count is 0, still with S_FALSE and not an error.
    EXPECT_EQ(stream->Read(buffer, 8, &n), S_FALSE);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::memcmp(buffer, "lo", 2), 0);
    EXPECT_EQ(stream->Read(buffer, 8, &n), S_FALSE);
    EXPECT_EQ(n, 0u);

    std::uint64_t pos = 0;
    EXPECT_EQ(stream->Seek(-1, SeekOrigin::End, &pos), S_OK);
    EXPECT_EQ(pos, 4u);
    // Position 4 is the "o" of five bytes: the first "!" replaces it and the second makes the
    // stream grow to 6.
    EXPECT_EQ(stream->Write("!!", 2, &n), S_OK);
    std::uint64_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), S_OK);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(stream->Seek(-1, SeekOrigin::Set, &pos), E_INVALIDARG);

    ComPtr<ISequentialStream> sequential;
    EXPECT_EQ(stream.As(&sequential), S_OK);
}

TEST(VariantTest, HoldsOneValueOfItsType) {
    Variant v;
    EXPECT_TRUE(v.empty());
    v = Variant(std::int32_t{7});
    EXPECT_EQ(v.type(), Variant::Type::Int32);
    EXPECT_EQ(*v.get<std::int32_t>(), 7);
    // Asking for another type gives null; nothing is converted.
    EXPECT_EQ(v.get<std::string>(), nullptr);
    // In C++ a string literal converts to bool more readily than to std::string, so this makes
    // sure it is held as text.
    v = Variant("text");
    EXPECT_EQ(v.type(), Variant::Type::Text);
    v.clear();
    EXPECT_TRUE(v.empty());
}
