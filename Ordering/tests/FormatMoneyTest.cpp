// Money text in the currency's home locale: rounding to the currency's
// digits, the table's locales, the user's locale for other codes, and the
// states without an amount.
#include "orbisend/ordering/FormatMoney.h"

#include <QLocale>
#include <gtest/gtest.h>

using orbisend::FormatMoney;
using orbisend::MoneyValue;

namespace {

const QString kNbsp = QString(QChar(0x00A0));
const QString kNarrowNbsp = QString(QChar(0x202F));

struct Case {
    const char* name;
    std::int64_t tenThousandths;
    const char* currency;
    QString expected;
};

class FormatMoneyTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(FormatMoneyTest, TableLocalesAndRounding) {
    const Case cases[] = {
        {"Swiss francs as in Switzerland", 125000, "CHF", "12,50" + kNbsp + "CHF"},
        {"grouping of the home locale", 12345678900, "CHF",
         "1" + kNarrowNbsp + "234" + kNarrowNbsp + "567,89" + kNbsp + "CHF"},
        {"US dollars", 125000, "USD", "USD12.50"},
        {"half a cent rounds up", 50, "EUR", "0,01" + kNbsp + "EUR"},
        {"less than half a cent rounds down", 49, "EUR", "0,00" + kNbsp + "EUR"},
        {"yen have no decimals", 1235000, "JPY", "JPY124"},
        {"pounds as in Britain", 19900, "GBP", "GBP1.99"},
        {"unknown code: the user's locale, the code as symbol", 125000, "XYZ",
         "12,50" + kNbsp + "XYZ"},
        {"lower-case code is not in the table", 125000, "usd", "12,50" + kNbsp + "usd"},
        {"no code: the user's locale and its symbol", 125000, "", "12,50" + kNbsp + "€"},
        {"negative amount", -125000, "XYZ", "-12,50" + kNbsp + "XYZ"},
        {"negative in a home locale that would bracket it", -26300, "CHF", "-2,63" + kNbsp + "CHF"},
        {"negative that rounds to nothing has no sign", -49, "CHF", "0,00" + kNbsp + "CHF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMoney(lumetra::Money{c.tenThousandths}, c.currency).toStdString(),
                  c.expected.toStdString())
            << c.name;
    }
}

TEST_F(FormatMoneyTest, ThreeDigitCurrencyKeepsAsciiDigits) {
    const QString text = FormatMoney(lumetra::Money{12345}, "KWD");
    EXPECT_TRUE(text.contains(QStringLiteral("235"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KWD")));
    for (QChar c : text)
        EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << text.toStdString();
}

TEST_F(FormatMoneyTest, StatesWithoutAmount) {
    EXPECT_EQ(FormatMoney(MoneyValue::Overflowed(), "CHF"), QStringLiteral("###"));
    EXPECT_EQ(FormatMoney(MoneyValue::None(), "CHF"), QString());
}

TEST_F(FormatMoneyTest, ExtremesDoNotOverflowTheRounding) {
    EXPECT_FALSE(FormatMoney(lumetra::Money{INT64_MIN}, "EUR").isEmpty());
    EXPECT_FALSE(FormatMoney(lumetra::Money{INT64_MAX}, "JPY").isEmpty());
}

TEST(MoneyValueTest, SumOverflowSticks) {
    MoneyValue total = MoneyValue::Of({INT64_MAX - 1});
    total.Add({1});
    EXPECT_EQ(total.state, MoneyValue::State::Valid);
    total.Add({1});
    EXPECT_EQ(total.state, MoneyValue::State::Overflow);
    total.Add({-5});
    EXPECT_EQ(total.state, MoneyValue::State::Overflow);
}

} // namespace
