// How an order's run ends in the headless client, against the demo lab and its faults: the
// service's state, the history's and what the user is told must agree, and no order the
// service may hold is ever offered to be placed again.
#include "CliLabFixture.h"

#include <regex>

using lumetra::lab::Fault;
using orbisend::OrderState;

namespace {

struct Injection {
    const char* script;
    Fault fault;
    int times = 1;
};

// A step after the first run: its command on the order, and how it must end.
struct FollowUp {
    const char* command = nullptr; // "resume", "cancel"; none when null
    int exitCode = 0;
    OrderState state = OrderState::Confirmed;
    const char* labState = "confirmed";
    const char* message = "";
    std::vector<Injection> faults = {};
};

struct Scenario {
    const char* name;
    std::vector<Injection> faults;
    std::vector<int> signals; // sent once the first image is on its way, 300 ms apart
    int exitCode;
    OrderState state;
    const char* labState;
    std::vector<const char*> messages; // each in the last line on standard error
    FollowUp then = {};
};

class OrderEndsTest : public CliLabFixture {
protected:
    std::vector<std::string> twoPhotos() {
        return orderArguments({photo("a.jpg", 1200, 900), photo("b.jpg", 900, 1200)});
    }

    void inject(const std::vector<Injection>& faults) {
        for (const Injection& i : faults)
            lab_->faults().inject(i.script, i.fault, i.times);
    }

    // Runs `args`, sending `signals` once an image upload has reached the lab.
    ProgramResult runWithSignals(const std::vector<std::string>& args,
                                 const std::vector<int>& signals) {
        if (signals.empty())
            return lumetra(args);
        const std::size_t before = lab_->requests("Upload").size();
        std::thread sender;
        ProgramResult run = lumetra(args, {}, [&](int pid) {
            auto program = std::make_shared<ProgramHandle>(pid);
            sender = std::thread([this, program, signals, before] {
                for (int i = 0; i < 200 && lab_->requests("Upload").size() == before; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                for (int s : signals) {
                    program->signal(s);
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
            });
        });
        sender.join();
        return run;
    }

    // The history's only order and the lab's view of it.
    void expectOrder(OrderState state, const char* labState) {
        auto kept = history();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].state, state) << orbisend::OrderStateName(kept[0].state);
        ASSERT_EQ(lab_->store().orders().size(), 1u) << "never a second order";
        EXPECT_EQ(lab_->store().orders()[0].state, labState);
    }

    void expectNoPrintFiles() {
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_FALSE(entry.path().filename().string().starts_with("lumetra-")) << entry.path();
    }
};

// The message of an order whose state nobody knows never reads as a way to order again.
void ExpectNoOrderAgain(const ProgramResult& run) {
    EXPECT_EQ(run.err.find("lumetra order "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("order the same photos again"), std::string::npos) << run.err;
}

} // namespace

TEST_F(OrderEndsTest, EachEndOfAnOrderIsTheSameOnTheServiceInTheHistoryAndInWords) {
    const auto stall = Fault::wait(std::chrono::milliseconds(1500));
    const char* unfinished = "stays unfinished (lumetra resume ";
    const char* mayBePlaced = "may have been placed, so the order history lists it as unknown";
    const std::vector<Scenario> scenarios = {
        {"network failure",
         {{"Upload", Fault::dropRequest(2048), 10}},
         {},
         1,
         OrderState::Unfinished,
         "open",
         {"the upload failed after 0 of 2 images", unfinished, "lumetra cancel "},
         {"resume"}},
        {"a single HTTP 500",
         {{"Upload", Fault::httpStatus(500)}},
         {},
         1,
         OrderState::Unfinished,
         "open",
         {"the upload failed after 0 of 2 images", unfinished},
         {"resume"}},
        {"transfer status 2",
         {{"Upload", Fault::transferStatus(2)}},
         {},
         1,
         OrderState::Unfinished,
         "open",
         {"the upload failed", unfinished},
         {"resume"}},
        {"confirmation answer lost",
         {{"ConfirmOrder", Fault::lostAnswer(503)}},
         {},
         1,
         OrderState::Unknown,
         "confirmed",
         {"the answer to the confirmation was lost", mayBePlaced},
         {"resume", 1, OrderState::Unknown, "confirmed", mayBePlaced}},
        {"confirmation refused",
         {{"ConfirmOrder", Fault::serviceStatus(36)}},
         {},
         1,
         OrderState::Cancelled,
         "cancelled",
         {"the service refused order", "was cancelled"}},
        {"Ctrl-C",
         {{"Upload", stall, 2}},
         {SIGINT},
         130,
         OrderState::Unfinished,
         "open",
         {"upload interrupted", unfinished, "lumetra cancel "},
         {"cancel", 0, OrderState::Cancelled, "cancelled"}},
        {"Ctrl-C twice",
         {{"Upload", stall, 2}},
         {SIGINT, SIGINT},
         130,
         OrderState::Cancelled,
         "cancelled",
         {"upload interrupted", "was cancelled"}},
        {"kill",
         {{"Upload", stall, 2}},
         {SIGTERM},
         130,
         OrderState::Unfinished,
         "open",
         {"upload interrupted", unfinished},
         {"resume"}},
        {"closed terminal",
         {{"Upload", stall, 2}},
         {SIGHUP},
         130,
         OrderState::Unfinished,
         "open",
         {"upload interrupted", unfinished}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        inject(s.faults);
        std::vector<std::string> args = twoPhotos();
        args.insert(args.end(), {"--retries", "0"});
        ProgramResult run = runWithSignals(args, s.signals);
        EXPECT_EQ(run.exitCode, s.exitCode) << run.out << run.err;
        for (const char* part : s.messages)
            EXPECT_NE(LastLine(run.err).find(part), std::string::npos) << part << "\n" << run.err;
        expectOrder(s.state, s.labState);
        expectNoPrintFiles();
        if (s.state == OrderState::Unknown)
            ExpectNoOrderAgain(run);
        if (!s.then.command)
            continue;
        // The order's account was made by the checkout: the number is all a later run needs.
        lab_->faults().clear();
        inject(s.then.faults);
        ProgramResult next = lumetra({s.then.command, history().at(0).number});
        EXPECT_EQ(next.exitCode, s.then.exitCode) << next.out << next.err;
        EXPECT_NE(next.err.find(s.then.message), std::string::npos) << next.err;
        expectOrder(s.then.state, s.then.labState);
        if (s.then.state == OrderState::Unknown)
            ExpectNoOrderAgain(next);
    }
}

// A resumed order whose upload fails, however it fails, stays unfinished on the service and
// in the history, and the next resume finishes it.
TEST_F(OrderEndsTest, AResumedOrderWhoseUploadFailsStaysUnfinished) {
    inject({{"Upload", Fault::dropRequest(0), 10}});
    ProgramResult first = lumetra([&] {
        auto args = twoPhotos();
        args.insert(args.end(), {"--retries", "0"});
        return args;
    }());
    ASSERT_EQ(first.exitCode, 1) << first.err;
    const std::string number = history().at(0).number;
    const std::vector<std::pair<const char*, Injection>> failures = {
        {"network failure", {"Upload", Fault::dropRequest(0), 10}},
        {"a single HTTP 500", {"Upload", Fault::httpStatus(500)}},
        {"HTTP 503", {"Upload", Fault::httpStatus(503)}},
        {"transfer status 2", {"Upload", Fault::transferStatus(2)}},
        {"a service status", {"Upload", Fault::serviceStatus(10)}},
    };
    for (const auto& [name, injection] : failures) {
        SCOPED_TRACE(name);
        lab_->faults().clear();
        inject({injection});
        ProgramResult resumed = lumetra({"resume", number, "--retries", "0"});
        EXPECT_EQ(resumed.exitCode, 1) << resumed.out << resumed.err;
        EXPECT_NE(LastLine(resumed.err).find("order " + number + " stays unfinished"),
                  std::string::npos)
            << resumed.err;
        expectOrder(OrderState::Unfinished, "open");
    }
    lab_->faults().clear();
    ProgramResult finished = lumetra({"resume", number});
    EXPECT_EQ(finished.exitCode, 0) << finished.out << finished.err;
    expectOrder(OrderState::Confirmed, "confirmed");
}

// Killed at any point of the upload, an order of an account the checkout made is finished by
// `lumetra resume NUMBER` alone; the print files the killed run left go at the next run.
TEST_F(OrderEndsTest, AnOrderKilledAnywhereInItsUploadIsFinishedByResumeAlone) {
    for (std::size_t acknowledged : {0u, 1u, 2u}) {
        SCOPED_TRACE(acknowledged);
        TearDown();
        SetUp();
        for (std::size_t i = 0; i < acknowledged; ++i)
            lab_->faults().inject("Upload", Fault::wait(std::chrono::milliseconds(0)));
        lab_->faults().inject("Upload", Fault::wait(std::chrono::milliseconds(2500)));
        std::vector<std::string> args = orderArguments(
            {photo("a.jpg", 1200, 900), photo("b.jpg", 900, 1200), photo("c.jpg", 1200, 900)});
        ProgramResult killed = orderKilledAfter(args, acknowledged);
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out << killed.err;
        const orbisend::OrderRecord record = history().at(0);
        EXPECT_EQ(record.state, OrderState::Unfinished);
        EXPECT_EQ(record.acknowledgedCount(), acknowledged);
        EXPECT_FALSE(record.customerUser.empty());
        EXPECT_EQ(record.customerSecret.find(record.customerUser), std::string::npos);

        bool leftBehind = false;
        for (const auto& entry : fs::directory_iterator(folder_))
            leftBehind |= entry.path().filename().string().starts_with("lumetra-");
        EXPECT_TRUE(leftBehind) << "the killed run could not remove its print files";
        ProgramResult listed = lumetra({"orders"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        expectNoPrintFiles();

        ProgramResult resumed = lumetra({"resume", record.number});
        ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
        EXPECT_NE(resumed.out.find(std::to_string(3 - acknowledged) + " images uploaded now, " +
                                   std::to_string(acknowledged) + " before"),
                  std::string::npos)
            << resumed.out;
        expectOrder(OrderState::Confirmed, "confirmed");
        const std::vector<lumetra::lab::StoredOrder> served = lab_->store().orders();
        for (const lumetra::lab::StoredItem& item : served.at(0).items)
            EXPECT_TRUE(item.upload) << item.position;
    }
}

TEST_F(OrderEndsTest, APromotionCodeIsCheckedBeforeAnythingIsOrdered) {
    std::vector<std::string> args = twoPhotos();
    args.insert(args.end(), {"--promo", "NOPE"});
    ProgramResult refused = lumetra(args);
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_NE(LastLine(refused.err)
                  .find("the service does not accept the promotion code NOPE; nothing was ordered"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(lab_->store().orders().empty());
    EXPECT_TRUE(lab_->store().customers().empty()) << "no account made for nothing";

    args.back() = "WELCOME10";
    ProgramResult taken = lumetra(args);
    ASSERT_EQ(taken.exitCode, 0) << taken.out << taken.err;
    ASSERT_EQ(lab_->store().orders().size(), 1u);
    const lumetra::lab::StoredOrder order = lab_->store().orders()[0];
    EXPECT_EQ(order.state, "confirmed");
    EXPECT_EQ(order.promoCode, "WELCOME10");
    EXPECT_GT(order.promoDiscount, 0);
    EXPECT_NE(taken.out.find("Promotion: "), std::string::npos) << taken.out;
}

// An order recorded without its account (by an earlier version of the client) is a guest's:
// no later run can sign in to it, and the client says so rather than guess.
TEST_F(OrderEndsTest, AGuestOrderSaysWhatResumeAndCancelCannotDo) {
    {
        orbisend::OrderHistory kept(folder_ / "data/Lumetra/Client/1.0/OrderHistory.sqlite");
        orbisend::OrderRecord guest;
        guest.number = "100001";
        guest.root = lab_->rootUrl();
        guest.serviceId = 1;
        guest.serviceName = "Demo";
        guest.language = "DEU";
        guest.currency = "CHF";
        ASSERT_NE(kept.add(guest), 0) << kept.error();
    }
    for (const char* command : {"resume", "cancel"}) {
        SCOPED_TRACE(command);
        ProgramResult run = lumetra({command, "100001"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(LastLine(run.err).find("was recorded without its customer account (a guest "
                                         "order): no later run can sign in to it"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(history().at(0).state, OrderState::Unfinished);
    }
}
