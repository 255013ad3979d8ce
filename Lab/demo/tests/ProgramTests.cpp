/*
 * Starts the built lab program as a child process and checks what a user or a script sees of it:
 * printed lines, exit statuses and answers over the network. A helper class forks the child, reads
 * its output through a pipe and collects its exit status. Tests that talk to the server first read
 * its address and CA file from that output, then send requests, then stop it with a signal and
 * wait for it. Each test works in its own temporary folder, which is deleted afterwards.
 */
#include "LabClient.h"
#include "XmlAnswer.h"
#include "lumetra/lab/DemoUpgradeKey.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sodium.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumetra::lab::test {
namespace {

// The lumetra-lab program, run as a person runs it, with its output read through a pipe.
class Program {
public:
    // When the pipe can't be made, no child is started: pid_ stays -1, output_ stays null and
    // line() returns empty text.
    explicit Program(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        // The argument list is built before the fork, so the child has little left to do but
        // redirect its output and exec. Its pointers lead into args, which lives until the
        // constructor returns.
        std::vector<char*> argv = {const_cast<char*>(LUMETRA_LAB_PROGRAM)};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // Both streams go into the one pipe, so line() reads error messages as well as normal
            // output.
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(LUMETRA_LAB_PROGRAM, argv.data());
            // Reached when execv fails. _exit leaves at once, without running the test process's
            // exit handlers or flushing its copied buffers; wait() then returns 127.
            _exit(127);
        }
        // The parent must give up its own write end, or reading would never meet the end of the
        // output after the child has gone.
        close(fds[1]);
        output_ = fdopen(fds[0], "r");
    }
    // A test that stops early at a failed assertion leaves the child running, so it is killed and
    // reaped here. After wait() the process id is no longer ours and may belong to another
    // process, which is why exited_ guards the kill.
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next line of output, without its newline; empty at the end.
    std::string line() {
        char buffer[4096];
        if (output_ == nullptr || std::fgets(buffer, sizeof buffer, output_) == nullptr) {
            return {};
        }
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }
    // The value after "label:" on the next line that has it.
    std::string value(const std::string& label) {
        // Lines without the label are read and dropped, so values must be asked for in the order
        // they are printed. The search ends at a blank line too, since line() returns the same
        // empty text for that as for the end.
        for (std::string text = line(); !text.empty(); text = line()) {
            std::size_t at = text.find(label + ":");
            if (at != std::string::npos) {
                // For "CA file: /tmp/x" the label is 7 long, so the search for the value starts at
                // 8, just past the colon, and skips the space.
                std::size_t start = text.find_first_not_of(' ', at + label.size() + 1);
                return text.substr(start);
            }
        }
        return {};
    }
    void signal(int number) { kill(pid_, number); }
    // The exit status, or -1 when it did not end normally.
    int wait() {
        int status = 0;
        // This blocks until the child ends, so a serving program must be sent a signal first.
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    std::FILE* output_ = nullptr;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumetra-lab-program-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

TEST_F(ProgramTest, ServesUntilTerminatedAndSaysWhereToFindIt) {
    for (int stop : {SIGTERM, SIGINT}) {
        // Port 0 lets the system choose a free port, so the real one has to be read from the
        // output. The second round starts on the data folder that the first left behind.
        Program lab({"--port", "0", "--data", folder_ + "/data"});
        std::string root = lab.value("root server");
        std::string ca = lab.value("CA file");
        ASSERT_TRUE(root.starts_with("http://127.0.0.1:")) << root;
        EXPECT_EQ(ca, folder_ + "/data/tls/ca.pem");
        LabClient client(ca);
        HttpResult server = client.get(root + "GetServer.cpl?version=20");
        EXPECT_EQ(XmlAnswer(server.body).status(), 0);
        std::string https = "https://" + root.substr(7);
        EXPECT_EQ(XmlAnswer(client.get(https + "zorv/GetCountries.cpl").body).status(), 0)
            << "the catalogue is found beside the program, and the CA file is the lab's";
        lab.signal(stop);
        EXPECT_EQ(lab.wait(), 0);
    }
}

TEST_F(ProgramTest, ExplainsItselfAndRefusesWrongArguments) {
    Program help({"--help"});
    EXPECT_NE(help.line().find("Usage: lumetra-lab"), std::string::npos);
    EXPECT_EQ(help.wait(), 0);
    // Wrong arguments end with status 2, whereas a catalogue that can't be read, below, ends with
    // 1. 70000 is beyond the highest port, 65535.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--port"}, {"--bogus"}, {"--session-minutes", "0"}}) {
        Program wrong(args);
        EXPECT_EQ(wrong.wait(), 2) << args[0];
    }
    Program noCatalogue({"--port", "0", "--data", folder_, "--catalogue", folder_ + "/none.xml"});
    EXPECT_NE(noCatalogue.line().find("catalogue"), std::string::npos);
    EXPECT_EQ(noCatalogue.wait(), 1);
}

TEST_F(ProgramTest, OffersANewerClientSignedWithTheDemoKey) {
    for (bool wrongSignature : {false, true}) {
        std::vector<std::string> args = {"--port",           "0",     "--data", folder_ + "/data",
                                         "--client-upgrade", "forced"};
        if (wrongSignature) {
            args.push_back("--client-upgrade-bad-signature");
        }
        Program lab(args);
        std::string root = lab.value("root server");
        ASSERT_TRUE(root.starts_with("http://127.0.0.1:")) << root;
        LabClient client(lab.value("CA file"));
        HttpResult script = client.get(root + "lab/client/orbisend-setup.sh");
        HttpResult signature = client.get(root + "lab/client/orbisend-setup.sh.sig");
        ASSERT_EQ(script.status, 200);
        ASSERT_EQ(signature.status, 200);
        EXPECT_TRUE(script.body.starts_with("#!/bin/sh\n"));
        // The signature, then the version it covers together with the script.
        ASSERT_EQ(signature.body.size(), std::size_t{crypto_sign_BYTES} + 7);
        EXPECT_EQ(signature.body.substr(crypto_sign_BYTES), "1.0.401");
        unsigned char key[crypto_sign_PUBLICKEYBYTES];
        ASSERT_EQ(sodium_hex2bin(key, sizeof key, kDemoUpgradePublicKey,
                                 std::strlen(kDemoUpgradePublicKey), nullptr, nullptr, nullptr),
                  0);
        // The signed text starts with a line naming the version, so a signature can't be reused
        // with the same script under another version. It must match byte for byte, newline
        // included.
        const std::string signed_ = "Orbisend set-up 1.0.401\n" + script.body;
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(signed_.data()),
                           signed_.size());
        const bool verifies =
            crypto_sign_final_verify(
                &state, reinterpret_cast<const unsigned char*>(signature.body.data()), key) == 0;
        // Both rounds serve files of the same shape; just the outcome of the verification differs.
        EXPECT_EQ(verifies, !wrongSignature);
        lab.signal(SIGTERM);
        EXPECT_EQ(lab.wait(), 0);
    }
    Program wrong({"--port", "0", "--data", folder_, "--client-upgrade", "sometimes"});
    EXPECT_EQ(wrong.wait(), 2);
}

} // namespace
} // namespace lumetra::lab::test
