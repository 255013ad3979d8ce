// A German process locale, with a comma before decimals, for the scope of a
// test. It is built with the tests (localedef) rather than taken from the
// machine, so that the test runs wherever the build does and never skips.
#pragma once

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace testsvc {

class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current ? current : "C";
        // LOCPATH is read when a locale is loaded; the loaded data stays.
        setenv("LOCPATH", LUMETRA_TEST_LOCALE_DIR, 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        EXPECT_TRUE(active_) << "the test locale in " LUMETRA_TEST_LOCALE_DIR " did not load";
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace testsvc
