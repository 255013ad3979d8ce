// The command-line grammar and the start values built from it.
#include "app/LanguageCodes.h"
#include "app/ProcessStart.h"
#include "app/StartValues.h"
#include "app/TokenList.h"

#include <QtTest>
#include <filesystem>
#include <map>

using namespace orbisend;

namespace {

// Defaults as a resource module would give them.
StartValues Defaults() {
    // The values are texts, as in a string table, and LoadDefaults() turns the numbers among them
    // into integers. The "no options" row shows where they go: 901 gives oemId 42, 905 gives
    // softwareId 17, 903 the account name and 900 the root server.
    std::map<int, std::string> strings = {
        {900, "https://root.example/"}, {901, "42"}, {902, "suffix"},
        {903, "module-user"},           {904, ""},   {905, "17"}};
    StartValues values;
    // An unknown id gives no value at all, which is different from 904, a string that exists and
    // is empty.
    values.LoadDefaults([&](int id) -> std::optional<std::string> {
        auto it = strings.find(id);
        if (it == strings.end())
            return std::nullopt;
        return it->second;
    });
    return values;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // Each row lists a command line and the five values expected after it. A value that the line
    // does not set must still be the one from Defaults(), so most rows repeat 42, 17 and
    // "module-user".
    void options_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("oid");
        QTest::addColumn<int>("sid");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("maj");
        QTest::addColumn<QString>("rs");

        QTest::newRow("no options")
            << "" << 42 << 17 << "module-user" << -1 << "https://root.example/";
        // After a dash the case of the option name does not matter. After another first character,
        // as in the next two rows, only the exact spelling counts.
        QTest::newRow("dash, any case")
            << "-OID 7" << 7 << 17 << "module-user" << -1 << "https://root.example/";
        QTest::newRow("other first character, exact case")
            << "/oid 7" << 7 << 17 << "module-user" << -1 << "https://root.example/";
        QTest::newRow("other first character, wrong case")
            << "/OID 7" << 42 << 17 << "module-user" << -1 << "https://root.example/";
        // A number may begin with a minus sign, so "-3" is taken as the argument. A text may not,
        // as the next row shows.
        QTest::newRow("negative number")
            << "-maj -3" << 42 << 17 << "module-user" << -3 << "https://root.example/";
        QTest::newRow("text cannot start with a dash")
            << "-uid -x" << 42 << 17 << "module-user" << -1 << "https://root.example/";
        QTest::newRow("first of two counts")
            << "-oid 5 -oid 9" << 5 << 17 << "module-user" << -1 << "https://root.example/";
        // An option that is present counts even without digits: the result is 0 and not the
        // default 42.
        QTest::newRow("no digits: starting value, not the default")
            << "-oid abc" << 0 << 17 << "module-user" << -1 << "https://root.example/";
        QTest::newRow("digits then text")
            << "-sid 12ab" << 42 << 12 << "module-user" << -1 << "https://root.example/";
        // An option at the end of the line with nothing after it changes nothing.
        QTest::newRow("missing argument")
            << "-maj" << 42 << 17 << "module-user" << -1 << "https://root.example/";
        QTest::newRow("tabs and spaces")
            << "\t-uid  anna\t-rs\thttp://x/ " << 42 << 17 << "anna" << -1 << "http://x/";
        // "-oid" cannot be the text for -uid, so it is still there to be read as an option and
        // takes the 3.
        QTest::newRow("argument taken once")
            << "-uid -oid 3" << 3 << 17 << "module-user" << -1 << "https://root.example/";
        // The first "oid" is used up as the account name. The second has no lead character, so it
        // is not an option and the 4 is ignored.
        QTest::newRow("a word is no option")
            << "-uid oid oid 4" << 42 << 17 << "oid" << -1 << "https://root.example/";
        // 99999999999 does not fit into an int and becomes the largest one, 2147483647, instead of
        // wrapping round.
        QTest::newRow("huge number stops at the limit")
            << "-oid 99999999999" << 2147483647 << 17 << "module-user" << -1
            << "https://root.example/";
    }

    void options() {
        QFETCH(QString, line);
        QFETCH(int, oid);
        QFETCH(int, sid);
        QFETCH(QString, uid);
        QFETCH(int, maj);
        QFETCH(QString, rs);

        StartValues values = Defaults();
        TokenList tokens = TokenList::FromCommandLine(line.toStdString());
        // Runs after LoadDefaults(), so that options win over the defaults.
        values.ApplyOptions(tokens);
        QCOMPARE(values.oemId, oid);
        QCOMPARE(values.softwareId, sid);
        QCOMPARE(QString::fromStdString(values.accountName), uid);
        QCOMPARE(values.versionMajor, maj);
        QCOMPARE(QString::fromStdString(values.rootServer), rs);
    }

    // LoadDefaults() overwrites what was there: 5 becomes 0 and "x" becomes empty, even when the
    // lookup finds no string.
    void missingStringsGiveZeroAndEmpty() {
        StartValues values;
        values.oemId = 5;
        values.accountName = "x";
        values.LoadDefaults([](int) -> std::optional<std::string> { return std::nullopt; });
        QCOMPARE(values.oemId, 0);
        QVERIFY(values.accountName.empty());
    }

    void argumentsKeepSpaces() {
        // The shell has split the words already; a password may hold blanks.
        StartValues values = Defaults();
        // FromArguments() keeps each entry as one token, while FromCommandLine() splits its text
        // at blanks and tabs.
        TokenList tokens = TokenList::FromArguments({"-pw", "two words", "-uid", "anna"});
        values.ApplyOptions(tokens);
        QCOMPARE(values.accountPassword, std::string("two words"));
        QCOMPARE(values.accountName, std::string("anna"));
    }

    // The return value is false in both cases, so the message is what tells an option without its
    // argument from one that is missing.
    void failedLookupsAreRecorded() {
        TokenList tokens = TokenList::FromCommandLine("-uid");
        std::string value;
        QVERIFY(!tokens.GetText("uid", &value));
        QCOMPARE(tokens.LastMessage(), std::string("Option requires an argument"));
        QVERIFY(!tokens.GetText("pw", &value));
        QCOMPARE(tokens.LastMessage(), std::string("Option not found"));
    }

    void fileArgumentsKeepTheirBytesAndDashesNeedTwoDashes() {
        // A name that is no UTF-8, as a camera or an old disk may write it.
        const std::string odd = "/photos/bad\xff\xfename.jpg";
        // The first "--" ends the options: "-dash.jpg" before it is set aside, "-after.jpg" behind
        // it is a file. The second "--" is then an ordinary file name.
        TokenList tokens = TokenList::FromArguments(
            {"-L", "ENU", odd, "relative.jpg", "-dash.jpg", "--", "-after.jpg", "--"});
        std::string value;
        // Reading the option first uses up both "-L" and "ENU". Neither may turn up among the
        // files below.
        QVERIFY(tokens.GetText("L", &value));
        const ProcessStart::FileArguments files = ProcessStart::Files(tokens);
        const std::string here = std::filesystem::current_path().string();
        // Relative names are completed with the current folder, and the absolute one keeps its
        // bytes, including those that are not UTF-8.
        QCOMPARE(files.paths, (std::vector<std::string>{odd, here + "/relative.jpg",
                                                        here + "/-after.jpg", here + "/--"}));
        QCOMPARE(files.dashed, std::vector<std::string>{"-dash.jpg"});
    }

    // Accepted means listed, whether or not a module exists for the language: "fra" passes here,
    // although the start finds no French module.
    void languageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("DEU") << "DEU" << true;
        QTest::newRow("lower case") << "fra" << true;
        QTest::newRow("last listed") << "ZHM" << true;
        QTest::newRow("two characters") << "DE" << false;
        QTest::newRow("four characters") << "DEUT" << false;
        QTest::newRow("unknown") << "XXX" << false;
        QTest::newRow("empty") << "" << false;
    }

    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        QCOMPARE(IsAcceptedLanguageCode(code.toStdString()), accepted);
    }
};

// Needs no application object, as nothing here uses an event loop or a window.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
