/*
 * Tests the text helpers under the scripts on their own, without a lab: decoding queries, checking
 * UTF-8 and building XML answers. Broken queries and unfit lines are refused, whereas the XML
 * builder repairs bad text so that its document still parses.
 */
#include "FormFields.h"
#include "Utf8.h"
#include "XmlAnswer.h"
#include "XmlNode.h"

#include <gtest/gtest.h>

namespace lumetra::lab::demo {
namespace {

TEST(QueryTest, DecodesPercentEscapesAndKeepsPlusSigns) {
    FormFields fields;
    // When a name is repeated, find returns the first value, so a stays "x y". A name without a
    // value is present but empty, which differs from the null pointer for a missing one.
    ASSERT_TRUE(FormFields::ParseQuery("a=x%20y&b=1+2&c=%C3%A9&d&e=&a=second", &fields));
    EXPECT_EQ(*fields.find("a"), "x y");
    EXPECT_EQ(*fields.find("b"), "1+2");
    EXPECT_EQ(*fields.find("c"), "\xC3\xA9");
    EXPECT_EQ(*fields.find("d"), "");
    EXPECT_EQ(*fields.find("e"), "");
    EXPECT_EQ(fields.find("f"), nullptr);
    for (const char* broken : {"a=%", "a=%4", "a=%zz"}) {
        FormFields ignored;
        EXPECT_FALSE(FormFields::ParseQuery(broken, &ignored)) << broken;
    }
}

TEST(Utf8Test, CountsUtf16UnitsAndRefusesBrokenOrControlText) {
    EXPECT_EQ(Utf8::Utf16Length("abc"), 3u);
    // Five bytes, but three units: each accented letter takes two bytes in UTF-8 and one unit in
    // UTF-16.
    EXPECT_EQ(Utf8::Utf16Length("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(Utf8::Utf16Length("\xF0\x9F\x93\xB7"), 2u); // outside the BMP: a surrogate pair
    EXPECT_TRUE(Utf8::IsPlainLine("Zürich 8001"));
    // After the two control characters come a sequence cut short, an overlong form of the slash,
    // and half of a surrogate pair, which UTF-8 doesn't allow.
    for (const char* bad : {"a\nb", "tab\there", "\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_FALSE(Utf8::IsPlainLine(bad)) << bad;
    }
}

TEST(XmlNodeTest, EscapesEveryValueSoThatTheAnswerAlwaysParses) {
    XmlNode root("GetCustomer");
    root.add("Status", std::int64_t{0});
    root.add("First", "<Anna> & \"Bob\"");
    root.add("Last", std::string("broken \xC3 utf8 \x01 control"));
    root.add("Empty");
    // add returns the new child, so the chained calls go one level deeper and the attribute lands
    // on Inner.
    root.add("Nested").add("Inner", "x").attribute("language", "a\"b");
    test::XmlAnswer answer(root.document());
    ASSERT_TRUE(answer.parsed()) << root.document();
    EXPECT_EQ(answer.text("/GetCustomer/First"), "<Anna> & \"Bob\"");
    // XML 1.0 can't carry the control character even when escaped, so it and the stray byte each
    // become the replacement character U+FFFD.
    EXPECT_EQ(answer.text("/GetCustomer/Last"), "broken \xEF\xBF\xBD utf8 \xEF\xBF\xBD control");
    EXPECT_EQ(answer.text("/GetCustomer/Empty"), "");
    EXPECT_EQ(answer.text("/GetCustomer/Nested/Inner/@language"), "a\"b");
}

TEST(XmlNodeTest, RemovesANodeByItsPath) {
    XmlNode root("Upload");
    root.add("Status", std::int64_t{0});
    root.add("Images").add("Image").add("ImgId", "IMG1");
    EXPECT_TRUE(root.remove("/Upload/Images/Image/ImgId"));
    // A second removal finds nothing and returns false. The next path fails because it must start
    // with the root's own name.
    EXPECT_FALSE(root.remove("/Upload/Images/Image/ImgId"));
    EXPECT_FALSE(root.remove("/Other/Status"));
    EXPECT_TRUE(root.remove("/Upload/Status"));
    EXPECT_EQ(root.document().find("Status"), std::string::npos);
}

} // namespace
} // namespace lumetra::lab::demo
