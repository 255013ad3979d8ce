// The headless client on a disk without room, as a file size limit (ulimit -f) shows it to
// any user, the super-user too: an order is placed only when the history can record it, and
// a write that fails later leaves an order that can be resumed.
#include "CliLabFixture.h"

#include <csignal>

namespace {

class FullDiskTest : public CliLabFixture {
protected:
    void SetUp() override {
        CliLabFixture::SetUp();
        password_ = secretFile("anna-password", "anna-secret\n");
    }

    // `args` run with files limited to `bytes` (the shell counts blocks of 512 bytes).
    ProgramResult limited(std::size_t bytes, const std::vector<std::string>& args) {
        std::vector<std::string> shell = {
            "-c", "ulimit -f " + std::to_string(bytes / 512) + " && exec \"$0\" \"$@\"",
            LUMETRA_PROGRAM};
        shell.insert(shell.end(), args.begin(), args.end());
        return RunProgram("/bin/sh", shell, environment_);
    }

    // An order of the customer account "anna", whose orders a later run can take up.
    std::vector<std::string> accountOrder(const std::vector<std::string>& photos) {
        std::vector<std::string> args = {
            "order", "--yes", "--customer-user", "anna", "--customer-password-file", password_};
        for (auto& f : customerFlags())
            args.push_back(f);
        args.insert(args.end(), photos.begin(), photos.end());
        return args;
    }

    std::string password_;
};

} // namespace

TEST_F(FullDiskTest, NothingIsOrderedWhileTheHistoryCannotBeWritten) {
    const std::string photo1 = photo("a.jpg", 1200, 900);
    struct Case {
        const char* name;
        bool historyBefore;
    };
    for (const Case& c : {Case{"no history yet", false}, Case{"a history kept before", true}}) {
        SCOPED_TRACE(c.name);
        if (c.historyBefore) {
            ProgramResult first = lumetra(orderArguments({photo1}));
            ASSERT_EQ(first.exitCode, 0) << first.err;
        }
        const std::size_t ordersBefore = lab_->store().orders().size();
        const std::size_t uploadsBefore = lab_->requests("Upload").size();

        ProgramResult run = limited(0, orderArguments({photo1}));
        EXPECT_EQ(run.exitCode, 1) << "not ended by SIGXFSZ (" << 128 + SIGXFSZ << ")\n" << run.err;
        EXPECT_NE(LastLine(run.err).find(
                      "lumetra: nothing was ordered: the order history cannot be written"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(LastLine(run.err).find("free some space on its disk"), std::string::npos);
        EXPECT_EQ(lab_->store().orders().size(), ordersBefore);
        EXPECT_EQ(lab_->requests("StartOrder").size(), ordersBefore);
        EXPECT_EQ(lab_->requests("Upload").size(), uploadsBefore);
        EXPECT_EQ(history().size(), c.historyBefore ? 1u : 0u);
    }
}

TEST_F(FullDiskTest, ALimitReachedByThePrintFilesLeavesTheOrderToResume) {
    // The history's few pages fit under the limit; a print file of a noisy photo does not.
    const std::vector<std::string> photos = {photo("a.jpg", 2400, 1800),
                                             photo("b.jpg", 2400, 1800)};
    ProgramResult run = limited(std::size_t{256} << 10, accountOrder(photos));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string said = LastLine(run.err);
    EXPECT_NE(said.find("the upload failed after 0 of 2 images (there is no room for the print "
                        "files: the disk is full or the file size limit was reached"),
              std::string::npos)
        << run.err;
    auto kept = history();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].state, orbisend::OrderState::Unfinished);
    EXPECT_NE(said.find("lumetra resume " + kept[0].number + " goes on"), std::string::npos)
        << said;
    auto served = lab_->store().order(kept[0].number);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->state, "open");

    ProgramResult resumed =
        lumetra({"resume", kept[0].number, "--customer-password-file", password_});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(lab_->store().order(kept[0].number)->state, "confirmed");
    EXPECT_EQ(history()[0].state, orbisend::OrderState::Confirmed);
}
