/*
 * Checks the log writer and the error box. The log test points the state folder at a temporary one
 * through the environment, and the box test installs a handler; each takes its change back at the
 * end so that later tests don't inherit it.
 */
#include "lumetra/Report.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using namespace lumetra;

TEST(ReportTest, LogLineHasTimeTextAndCrLf) {
    auto folder =
        std::filesystem::temp_directory_path() / ("lumetra-log-" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id would add lines and break the match
    // on exactly two.
    std::filesystem::remove_all(folder);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    EXPECT_EQ(LogFilePath(), (folder / "Lumetra/Lumetra.Net.Log").string());
    ASSERT_TRUE(AppendLogLine("first"));
    ASSERT_TRUE(AppendLogLine("second"));
    std::ifstream in(LogFilePath(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // The match must cover the whole file, so a third line or a bare "\n" fails. The day may be
    // padded with a space, as in " 5". The order of the two texts is not checked.
    std::regex form(
        R"(((Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4} : (first|second)\r\n){2})");
    EXPECT_TRUE(std::regex_match(all.str(), form)) << all.str();
    std::filesystem::remove_all(folder);
    unsetenv("XDG_STATE_HOME");
}

TEST(ReportTest, ErrorBoxGoesToTheInstalledHandler) {
    std::string shown;
    SetErrorBoxHandler([&](const std::string& text) { shown = text; });
    ShowErrorBox("boom");
    EXPECT_EQ(shown, "boom");
    // The handler refers to a local string, so it must go before the test returns. Without a
    // handler the text goes to stderr with a newline added.
    SetErrorBoxHandler({});
    testing::internal::CaptureStderr();
    ShowErrorBox("to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}
