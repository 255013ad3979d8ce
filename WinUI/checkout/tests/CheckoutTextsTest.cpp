// The checkout's plain checks and texts: the e-mail address check and the help
// addresses.
#include "checkout/EmailAddressCheck.h"
#include "checkout/HelpAddress.h"

#include <gtest/gtest.h>

namespace orbisend {
namespace {

TEST(EmailAddressCheck, AcceptsAndRefuses) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"a@b.c", true},        {"anna.muster-1_x@mail.example.ch", true},
        {".a@b.c", false},      // starts with a dot
        {"a@b.c.", false},      // ends with a dot
        {"@b.c", false},        // starts with the at sign
        {"a@.c", false},        // dot right after the at sign
        {"a@bc", false},        // no dot after the at sign
        {"a.b@c", false},       // the only dot is before the at sign
        {"a@b@c.d", false},     // two at signs
        {"a@b..c", false},      // two dots in a row
        {"a b@c.d", false},     // a space
        {"müller@b.ch", false}, // outside the allowed set
        {"a+tag@b.ch", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedEmailAddress(c.address), c.accepted) << c.address;
}

TEST(HelpAddress, AppendsTheQueryToTheFaqAddress) {
    HelpQuery q{7, 3, "1.02.345", "DEU", kHelpTopicPayment};
    EXPECT_EQ(HelpAddress("https://lab.example/faq.cpl", q),
              "https://lab.example/faq.cpl?seid=7&swid=3&ver=1.02.345&lng=DEU&topic=200");
}

TEST(HelpAddress, WithoutFaqAddressIsTheQueryAlone) {
    HelpQuery q{1, 0, "1.00.1", "", kHelpTopicDelivery};
    EXPECT_EQ(HelpAddress("", q), "?seid=1&swid=0&ver=1.00.1&lng=&topic=201");
}

TEST(HelpAddress, ServiceTextsCannotAddParameters) {
    HelpQuery q{1, 0, "1.00.1", "EN&topic=999#x", kHelpTopicDelivery};
    const std::string address = HelpAddress("", q);
    EXPECT_EQ(address, "?seid=1&swid=0&ver=1.00.1&lng=EN%26topic%3D999%23x&topic=201");
}

TEST(HelpAddress, QueryIsCutAt255Characters) {
    HelpQuery q{1, 0, std::string(300, 'v'), "ENU", kHelpTopicDelivery};
    EXPECT_EQ(HelpAddress("F", q).size(), 1u + 255u);
}

} // namespace
} // namespace orbisend
