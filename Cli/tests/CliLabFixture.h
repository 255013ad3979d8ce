// The headless client run as a person runs it, against the demo lab started in the test
// process: photos to order, the environment the program sees, and what it left behind.
#pragma once

#include "ProgramRun.h"
#include "lumetra/lab/DemoLab.h"
#include "orbisend/ordering/OrderHistory.h"

#include <csignal>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips.h>

namespace fs = std::filesystem;

void WriteTaggedJpeg(const fs::path& path, int width, int height);
std::string LastLine(const std::string& text);

class CliLabFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(VIPS_INIT("cli_end_to_end_tests"), 0);
        Exiv2::XmpParser::initialize();
    }

    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("lumetra-cli-e2e-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "photos");
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = (folder_ / "lab").string();
        options.fastPasswordHashing = true;
        lab_ = std::make_unique<lumetra::lab::DemoLab>(options);
        secretFile("password", "demo\n");
        secretFile("card", "number = 4111 1111 1111 1111\nexpiry = 12/39\nname = Anna Berg\n");
        environment_ = {{"LUMETRA_ROOT", lab_->rootUrl()},
                        {"LUMETRA_CA_FILE", lab_->caFile()},
                        {"LUMETRA_ACCOUNT", "demo"},
                        {"LUMETRA_PASSWORD_FILE", (folder_ / "password").string()},
                        {"XDG_STATE_HOME", (folder_ / "state").string()},
                        {"XDG_DATA_HOME", (folder_ / "data").string()},
                        {"TMPDIR", folder_.string()}};
    }

    void TearDown() override {
        lab_.reset();
        fs::remove_all(folder_);
    }

    // A file for the owner alone, as the client wants passwords and cards.
    std::string secretFile(const std::string& name, const std::string& text,
                           fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        fs::path path = folder_ / name;
        std::ofstream(path) << text;
        fs::permissions(path, mode);
        return path.string();
    }

    std::string photo(const char* name, int width, int height) {
        fs::path path = folder_ / "photos" / name;
        WriteTaggedJpeg(path, width, height);
        return path.string();
    }

    ProgramResult lumetra(std::vector<std::string> arguments, const std::string& input = {},
                          const std::function<void(int)>& started = {}) {
        return RunProgram(LUMETRA_PROGRAM, arguments, environment_, input,
                          std::chrono::seconds(120), started);
    }

    std::vector<std::string> customerFlags() const {
        return {"--first-name", "Anna",      "--last-name", "Berg",
                "--country",    "CH",        "--email",     "anna@example.org",
                "--street",     "Main St 1", "--city",      "Bern",
                "--zip",        "3000"};
    }

    // "order --yes", the customer, then the photo words.
    std::vector<std::string> orderArguments(const std::vector<std::string>& photos) const {
        std::vector<std::string> args = {"order", "--yes"};
        for (auto& f : customerFlags())
            args.push_back(f);
        args.insert(args.end(), photos.begin(), photos.end());
        return args;
    }

    // No order of the lab may be left open.
    void expectNothingHalfDone() {
        for (const lumetra::lab::StoredOrder& order : lab_->store().orders())
            EXPECT_NE(order.state, "open") << "order " << order.id << " left open";
    }

    // The history the programs write, as another program reads it.
    std::vector<orbisend::OrderRecord> history() const {
        return orbisend::OrderHistory(folder_ / "data/Lumetra/Client/1.0/OrderHistory.sqlite")
            .orders();
    }

    // Runs `order` and kills it (SIGKILL) once the history shows `acknowledged` images taken
    // by the image server, while the next upload is stalled by the lab.
    ProgramResult orderKilledAfter(std::vector<std::string> args, std::size_t acknowledged) {
        std::thread killer;
        ProgramResult run = lumetra(args, {}, [&](int pid) {
            auto program = std::make_shared<ProgramHandle>(pid);
            killer = std::thread([this, program, acknowledged] {
                for (int i = 0; i < 1200; ++i) {
                    auto orders = history();
                    if (!orders.empty() && orders[0].acknowledgedCount() >= acknowledged)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                // Long enough for the next print file to be made and its upload to stall.
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                program->signal(SIGKILL);
            });
        });
        killer.join();
        return run;
    }

    std::size_t filesIn(const fs::path& folder) const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    fs::path folder_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    std::map<std::string, std::string> environment_;
};
