/*
 * Checks the catalogue the lab ships with, and that damaged variants of it are refused at load
 * time. The first test loads the real file and asserts the minimum the demo relies on. The
 * fixture's write() copies that file to a temporary path with one text swapped, and the second
 * test feeds such copies to Catalogue::Load and looks for a telling word in the exception. Because
 * the swaps match literal XML, editing the shipped catalogue can break the second test without
 * touching the loader.
 */
#include "Catalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumetra::lab::demo {
namespace {

TEST(CatalogueTest, TheShippedCatalogueHoldsWhatTheDemoNeeds) {
    Catalogue c = Catalogue::Load(LUMETRA_LAB_SOURCE_CATALOGUE);
    EXPECT_GE(std::count_if(c.countries.begin(), c.countries.end(),
                            [](const CatalogueCountry& k) { return !k.translations.empty(); }),
              3);
    ASSERT_GE(c.services.size(), 2u);
    EXPECT_TRUE(std::any_of(c.services.begin(), c.services.end(), [](const CatalogueService& s) {
        return s.customerCountries.empty();
    })) << "one service takes customers from any country";
    // Products are summed over the services, so the minimum of six below applies to the whole
    // catalogue and not to one service.
    std::size_t products = 0;
    for (const CatalogueService& s : c.services) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.defaultLanguage.empty());
        EXPECT_FALSE(s.languages.empty());
        EXPECT_FALSE(s.groups.empty());
        EXPECT_NE(Catalogue::DefaultDelivery(s), nullptr);
        for (int type : {0, 1}) {
            EXPECT_TRUE(std::any_of(s.payments.begin(), s.payments.end(),
                                    [&](const CataloguePayment& p) { return p.type == type; }));
        }
        EXPECT_TRUE(std::any_of(s.products.begin(), s.products.end(),
                                [](const CatalogueProduct& p) { return p.variableLength; }));
        // Here at least two products per service need more than one entry in levels; a single
        // entry does not count.
        EXPECT_GE(std::count_if(s.products.begin(), s.products.end(),
                                [](const CatalogueProduct& p) { return p.levels.size() > 1; }),
                  2);
        products += s.products.size();
    }
    EXPECT_GE(products, 6u);
    EXPECT_FALSE(c.promotions.empty());
    // Stops the test on a missing account, since the next line dereferences the pointer.
    ASSERT_NE(c.account("demo"), nullptr);
    EXPECT_TRUE(c.account("demo")->passwordHash.starts_with("$argon2id$"));
}

class BrokenCatalogueTest : public ::testing::Test {
protected:
    // The shipped catalogue with one text replaced.
    std::string write(const std::string& from, const std::string& to) {
        // Only the first occurrence of the text is replaced, so a case must choose a text whose
        // first match is the place it wants to damage.
        std::ifstream in(LUMETRA_LAB_SOURCE_CATALOGUE);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = text.find(from);
        // A fatal assertion cannot be used in a function that returns a value; the copy is then
        // written unchanged and the caller's Load reports the rest.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
        path_ = (std::filesystem::temp_directory_path() /
                 ("lab-catalogue-" + std::to_string(::getpid()) + ".xml"))
                    .string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed to Load.
        std::ofstream(path_) << text;
        return path_;
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST_F(BrokenCatalogueTest, IsRefusedWithTheProblemNamed) {
    // The problem is a substring expected in the message, not the whole message.
    struct Case {
        const char* from;
        const char* to;
        const char* problem;
    } cases[] = {
        {"<Dprice>290</Dprice><Default>Y</Default>", "<Dprice>290</Dprice><Default>N</Default>",
         "default delivery"},
        {"<Pid>102</Pid>", "<Pid>101</Pid>", "listed twice"},
        {"<GroupId>3</GroupId><Default>Y</Default>", "<GroupId>9</GroupId><Default>Y</Default>",
         "no known group"},
        {"<Price>290</Price><GroupId>1</GroupId>", "<Price>-5</Price><GroupId>1</GroupId>",
         "Price"},
        {"<Country>CH</Country>", "<Country>XX</Country>", "XX"},
        {"</Catalogue>", "", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        try {
            Catalogue::Load(write(c.from, c.to));
            // Reached only if Load accepted the damaged copy; the loop still goes on to the
            // remaining cases.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace lumetra::lab::demo
