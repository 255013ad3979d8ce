// What a person reads from the headless client: amounts as money with their currency, the
// promotion as the reduction it is, tables that line up whatever the script of a name, and
// a card typed on the terminal only once the price is shown.
#include "CliLabFixture.h"
#include "TerminalProgram.h"
#include "orbisend/ordering/OrderHistory.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <regex>

namespace {

using orbisend::OrderRecord;
using orbisend::OrderState;
using orbisend::PhotoRecord;

const std::string kNbsp = "\u00a0";
const std::string kNarrowNbsp = "\u202f";

using ReadTextsTest = CliLabFixture;

// Amounts with two decimals, as money texts and JSON numbers write them.
std::vector<std::string> AmountsIn(const std::string& text, const std::string& after) {
    std::vector<std::string> found;
    const std::regex amount("-?\\d+[.,]\\d\\d(?![\\d%])" + after);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), amount);
         it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

} // namespace

TEST_F(ReadTextsTest, EveryAmountReadsAsMoneyWithItsCurrency) {
    const std::string a = photo("a.jpg", 1200, 900);
    std::vector<std::string> order = orderArguments({a + "?quantity=3", a + "?product=202"});
    order.insert(order.end(), {"--promo", "WELCOME10"});
    ASSERT_EQ(lumetra(order).exitCode, 0);

    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* mustShow; // an amount the command has, as the user reads it
    } cases[] = {
        {"catalogue", {"catalogue"}, "from 25: 0,39\u00a0CHF"},
        {"quote", {"quote", a + "?quantity=3"}, "1,35\u00a0CHF (0,45\u00a0CHF each)"},
        {"order", order, "0,45\u00a0CHF each"},
        {"orders", {"orders"}, "26,52\u00a0CHF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult run = lumetra(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(c.mustShow), std::string::npos) << run.out;
        const std::vector<std::string> all = AmountsIn(run.out, "");
        EXPECT_FALSE(all.empty()) << run.out;
        EXPECT_EQ(AmountsIn(run.out, "\u00a0CHF").size(), all.size()) << run.out;
    }
}

TEST_F(ReadTextsTest, ThePromotionReadsAsANegativeAmount) {
    const std::string a = photo("a.jpg", 1200, 900);
    std::vector<std::string> args = orderArguments({a + "?quantity=3", a + "?product=202"});
    args.insert(args.end(), {"--promo", "WELCOME10"});
    ProgramResult text = lumetra(args);
    ASSERT_EQ(text.exitCode, 0) << text.out << text.err;
    args.push_back("--json");
    ProgramResult json = lumetra(args);
    ASSERT_EQ(json.exitCode, 0) << json.out << json.err;

    const std::vector<lumetra::lab::StoredOrder> served = lab_->store().orders();
    ASSERT_EQ(served.size(), 2u);
    // 10 % of 1,35 + 24,90 CHF, in the lab's hundredths.
    EXPECT_EQ(served[0].promoDiscount, 263);
    std::smatch line;
    ASSERT_TRUE(std::regex_search(
        text.out, line, std::regex("  Promotion: 10% off all prints +(\\S+)" + kNbsp + "CHF\n")))
        << text.out;
    EXPECT_EQ(line[1].str(), "-2,63");
    // JSON amounts stay the exact decimal strings scripts read, the discount as the service gave
    // it.
    for (const char* member :
         {"\"discount\":\"2.63\",", "\"unitPrice\":\"0.45\",", "\"total\":\"26.52\"}"})
        EXPECT_NE(json.out.find(member), std::string::npos) << member << "\n" << json.out;
}

// Orders kept with a long service name, one in another script and a wide amount: every
// column starts at the same place on the screen in every line.
TEST_F(ReadTextsTest, TheOrdersColumnsLineUpByWhatTheScreenShows) {
    {
        orbisend::OrderHistory kept(folder_ / "data/Lumetra/Client/1.0/OrderHistory.sqlite");
        const struct Kept {
            const char* number;
            OrderState state;
            const char* service;
            std::int64_t total;
            const char* currency;
            std::vector<std::int32_t> quantities;
            std::size_t acknowledged;
        } orders[] = {
            {"100001", OrderState::Confirmed, "Lumetra Prints Switzerland", 265200, "CHF", {4}, 1},
            {"100002",
             OrderState::Unfinished,
             "Fotolabor Zürich",
             12345678900,
             "CHF",
             {1, 2, 3},
             1},
            {"100003", OrderState::Cancelled, "写真プリント東京", 1235000, "JPY", {10}, 0},
        };
        std::int64_t placed = 1797366907000; // 2026-12-15T20:35:07Z
        for (const Kept& k : orders) {
            OrderRecord o;
            o.number = k.number;
            o.root = lab_->rootUrl();
            o.serviceId = 1;
            o.serviceName = k.service;
            o.language = "DEU";
            o.state = k.state;
            o.total = k.total;
            o.currency = k.currency;
            o.placedMs = placed;
            placed += 3600 * 1000;
            for (std::size_t i = 0; i < k.quantities.size(); ++i) {
                PhotoRecord p;
                p.path = "/photos/p" + std::to_string(i) + ".jpg";
                p.quantity = k.quantities[i];
                p.acknowledgedMs = i < k.acknowledged ? placed : 0;
                o.photos.push_back(p);
            }
            ASSERT_NE(kept.add(o), 0) << kept.error();
        }
    }
    ProgramResult run = lumetra({"orders"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string big = "1" + kNarrowNbsp + "234" + kNarrowNbsp + "567,89" + kNbsp + "CHF";
    const std::string expected =
        "NUMBER  STATE       PLACED                SERVICE                     PRINTS"
        "             TOTAL\n"
        "100003  cancelled   2026-12-15T22:35:07Z  写真プリント東京                10"
        "            JPY124\n"
        "100002  unfinished  2026-12-15T21:35:07Z  Fotolabor Zürich                 6  " +
        big +
        "  1 of 3 images uploaded; lumetra resume 100002\n"
        "100001  confirmed   2026-12-15T20:35:07Z  Lumetra Prints Switzerland       4"
        "         26,52" +
        kNbsp + "CHF\n";
    EXPECT_EQ(run.out, expected);
}

// `order --card -` on a terminal: the summary and the question come first, the card is
// asked for after them and never echoed; a card not given or refused leaves nothing ordered
// or the order cancelled; whatever happens, the terminal echoes again afterwards.
TEST_F(ReadTextsTest, ACardTypedOnTheTerminalIsAskedForAfterThePrice) {
    const std::string good = "4111 1111 1111 1111";
    const std::string declined = "4000000000000002";
    struct Step {
        std::string prompt;
        std::string answer;
    };
    const struct Case {
        const char* name;
        bool yes;
        std::vector<Step> steps;
        int exitCode;
        std::string lastWords;
        const char* labState; // of the one order, or nullptr for none
    } cases[] = {
        {"asked, confirmed and paid",
         false,
         {{"? [y/N] ", "y\n"},
          {"Card number: ", good + "\n"},
          {"Expiry (MM/YY): ", "12/39\n"},
          {"Name on card: ", "Anna Berg\n"}},
         0,
         " confirmed: 1 images uploaded",
         "confirmed"},
        {"--yes asks only for the card",
         true,
         {{"Card number: ", good + "\n"},
          {"Expiry (MM/YY): ", "12/39\n"},
          {"Name on card: ", "Anna Berg\n"}},
         0,
         " confirmed: 1 images uploaded",
         "confirmed"},
        {"not confirmed: no card asked for",
         false,
         {{"? [y/N] ", "n\n"}},
         1,
         "lumetra: nothing was ordered",
         nullptr},
        {"no card number",
         false,
         {{"? [y/N] ", "y\n"}, {"Card number: ", "\n"}},
         1,
         "lumetra: no card number was given; nothing was ordered",
         nullptr},
        {"Ctrl-C at the card",
         true,
         {{"Card number: ", "\x03"}},
         128 + SIGINT,
         "Card number: ",
         nullptr},
        {"a card the service declines",
         true,
         {{"Card number: ", declined + "\n"},
          {"Expiry (MM/YY): ", "12/39\n"},
          {"Name on card: ", "A B\n"}},
         1,
         "the card was declined",
         "cancelled"},
    };
    const std::string word = photo("a.jpg", 1200, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<lumetra::lab::StoredOrder> before = lab_->store().orders();
        std::vector<std::string> args = orderArguments({word});
        if (!c.yes)
            args.erase(args.begin() + 1);
        args.insert(args.end(), {"--payment", "card", "--card", "-"});
        TerminalProgram terminal(LUMETRA_PROGRAM, args, environment_);
        ASSERT_TRUE(terminal.waitFor("  Total ")) << terminal.transcript();
        for (const Step& step : c.steps) {
            ASSERT_TRUE(terminal.waitFor(step.prompt)) << terminal.transcript();
            terminal.type(step.answer);
        }
        EXPECT_EQ(terminal.finish(), c.exitCode) << terminal.transcript();
        EXPECT_TRUE(terminal.echoesAtEnd());
        const std::string& shown = terminal.transcript();
        EXPECT_NE(shown.find(c.lastWords), std::string::npos) << shown;
        EXPECT_LT(shown.find("  Total "), shown.find("Card number")) << shown;
        EXPECT_EQ(shown.find("4111"), std::string::npos) << shown;
        EXPECT_EQ(shown.find(declined), std::string::npos) << shown;
        const std::vector<lumetra::lab::StoredOrder> served = lab_->store().orders();
        ASSERT_EQ(served.size(), before.size() + (c.labState ? 1 : 0));
        if (c.labState) {
            auto in = [&](const std::vector<lumetra::lab::StoredOrder>& orders) {
                return std::count_if(orders.begin(), orders.end(),
                                     [&](const auto& o) { return o.state == c.labState; });
            };
            EXPECT_EQ(in(served), in(before) + 1);
        }
    }
}
