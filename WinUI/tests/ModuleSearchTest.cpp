// Choosing the resource module: candidate order, file names, the folder scan.
#include "resources/ModuleSearch.h"

#include "resources/LocaleLanguage.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

using namespace orbisend;

namespace {

// QCOMPARE needs both sides to have the same type, so the std::string results are turned into the
// QStringList that the data rows hold. A mismatch is then reported with the index of the first
// differing entry.
QStringList ToList(const std::vector<std::string>& v) {
    QStringList list;
    for (const auto& s : v)
        list << QString::fromStdString(s);
    return list;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot
// without that ending runs once per row, reading the columns by name through QFETCH, so a column
// name must be the same in both. Each row that needs files builds its own temporary folder, so
// rows don't depend on one another.
class ModuleSearchTest : public QObject {
    Q_OBJECT
private slots:
    // The expected lists fix the whole order, not just the contents: the given code, then the user
    // language, then the system language, with "*" at the end as the last resort.
    void candidates_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("expected");

        // Each language is used up before the next one starts: the exact code FRA, the neutral
        // form FRx, any sibling FR?, and only then DEU.
        QTest::newRow("given, user and system differ")
            << "FRA"
            << "DEU"
            << "ENU"
            << QStringList{"FRA", "FRx", "FR?", "DEU", "DEx", "DE?", "ENU", "ENx", "EN?", "*"};
        QTest::newRow("nothing given: user language first")
            << ""
            << "DEU"
            << "ENU" << QStringList{"DEU", "DEx", "DE?", "ENU", "ENx", "EN?", "*"};
        // Duplicates are found without regard to case and the first spelling stays, so "deu"
        // stands for all three inputs, while the family forms are still written in capitals.
        QTest::newRow("same languages appear once")
            << "deu"
            << "DEU"
            << "DEU" << QStringList{"deu", "DEx", "DE?", "*"};
        // JPN and PLK add only their exact codes. An x or ? form for them would make this list
        // longer and fail the comparison.
        QTest::newRow("no family forms outside the families")
            << "JPN"
            << "JPN"
            << "PLK" << QStringList{"JPN", "PLK", "*"};
        QTest::newRow("system equal to the user language after a given code")
            << "ITA"
            << "ENU"
            << "ENU" << QStringList{"ITA", "ITx", "IT?", "ENU", "ENx", "EN?", "*"};
    }

    void candidates() {
        QFETCH(QString, given);
        QFETCH(QString, user);
        QFETCH(QString, system);
        QFETCH(QStringList, expected);
        std::optional<std::string> code;
        // The table has no way to say "no code", so an empty string is turned into an empty
        // optional here. Candidates then starts with the user language.
        if (!given.isEmpty())
            code = given.toStdString();
        QCOMPARE(ToList(ModuleSearch::Candidates(code, user.toStdString(), system.toStdString())),
                 expected);
    }

    void search_data() {
        QTest::addColumn<QStringList>(
            "files"); // "name" or "name/" for a folder, "name!" fails to load
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("oem");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QString>("expectedOem");
        QTest::addColumn<QString>("expectedLanguage");

        QTest::newRow("exact module")
            << QStringList{"orbisend.FRA.rcc", "orbisend.FRB.rcc", "orbisend.ENU.rcc"} << "FRA"
            << ""
            << "orbisend.FRA.rcc"
            << ""
            << "FRA";
        // FRA has no file, so the next candidate, FRx, is tried and matches FRX because case is
        // ignored. The reported language comes from the file name, not from the pattern.
        QTest::newRow("regional neutral module")
            << QStringList{"orbisend.FRX.rcc", "orbisend.FRB.rcc"} << "FRA"
            << ""
            << "orbisend.FRX.rcc"
            << ""
            << "FRX";
        // FR? matches both FRS and FRB. FRS is created first, yet FRB must win, so the result
        // can't depend on the order in which the folder lists its files.
        QTest::newRow("first regional variant in name order")
            << QStringList{"orbisend.FRS.rcc", "orbisend.FRB.rcc", "orbisend.ENU.rcc"} << "FRA"
            << ""
            << "orbisend.FRB.rcc"
            << ""
            << "FRB";
        // The candidates here are ENU, ENx, EN? and "*". Only the star fits, spanning "ACME.DEU",
        // and the match is then split into OEM word and language.
        QTest::newRow("only an OEM module: found by the last step")
            << QStringList{"orbisend.ACME.DEU.rcc"} << ""
            << ""
            << "orbisend.ACME.DEU.rcc"
            << "ACME"
            << "DEU";
        // With an OEM word given, the plain ENU module is passed over although it has the right
        // language.
        QTest::newRow("OEM word names the module")
            << QStringList{"orbisend.ENU.rcc", "orbisend.ACME.ENU.rcc"} << "ENU"
            << "ACME"
            << "orbisend.ACME.ENU.rcc"
            << "ACME"
            << "ENU";
        // FR? covers the bad FRA file as well, so a failed load must not end the search under
        // either pattern before ENU gets its turn.
        QTest::newRow("a module that fails to load is skipped")
            << QStringList{"orbisend.FRA.rcc!", "orbisend.ENU.rcc"} << "FRA"
            << ""
            << "orbisend.ENU.rcc"
            << ""
            << "ENU";
        QTest::newRow("a folder as first match fails that candidate")
            << QStringList{"orbisend.FRA.rcc/", "orbisend.ENU.rcc"} << "FRA"
            << ""
            << "orbisend.ENU.rcc"
            << ""
            << "ENU";
        // One file has the wrong start and the other the wrong ending. Even the closing "*" must
        // keep both parts fixed, otherwise it would pick one of them up.
        QTest::newRow("other programs' files are not modules")
            << QStringList{"other.DEU.rcc", "orbisend.DEU.txt"} << "DEU"
            << ""
            << ""
            << ""
            << "";
        // The ENU module is in the folder, but a given OEM word that matches nothing doesn't fall
        // back to the plain module.
        QTest::newRow("a path in the OEM word finds nothing outside")
            << QStringList{"orbisend.ENU.rcc"} << "ENU"
            << "../x"
            << ""
            << ""
            << "";
    }

    void search() {
        QFETCH(QStringList, files);
        QFETCH(QString, given);
        QFETCH(QString, oem);
        QFETCH(QString, expectedFile);
        QFETCH(QString, expectedOem);
        QFETCH(QString, expectedLanguage);

        QTemporaryDir dir;
        std::filesystem::path folder = dir.path().toStdString();
        // The name is taken by value because the "!" marker is cut off below, before the "/"
        // check.
        for (QString name : files) {
            bool bad = name.endsWith('!');
            if (bad)
                name.chop(1);
            if (name.endsWith('/')) {
                std::filesystem::create_directory(folder / name.chopped(1).toStdString());
                continue;
            }
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before the search reads it.
            std::ofstream(folder / name.toStdString()) << (bad ? "bad" : "good");
        }
        std::optional<std::string> code;
        if (!given.isEmpty())
            code = given.toStdString();
        // User and system language are fixed to ENU, which keeps the outcome independent of the
        // machine's locale. Rows with another given code fall back to English, then to "*".
        auto candidates = ModuleSearch::Candidates(code, "ENU", "ENU");
        std::vector<std::string> tried;
        // The callback plays the loader: Find offers it a matching file, and false sends the
        // search on. A file that can't be read leaves the content empty and so counts as a failed
        // load.
        auto found = ModuleSearch::Find(folder, "orbisend", oem.toStdString(), candidates,
                                        [&](const std::filesystem::path& file) {
                                            tried.push_back(file.filename().string());
                                            std::ifstream in(file);
                                            std::string content;
                                            in >> content;
                                            return content == "good";
                                        });
        // An empty expected name means nothing may be found. The return is needed because the
        // comparisons below dereference the optional.
        if (expectedFile.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(QString::fromStdString(found->file.filename().string()), expectedFile);
        QCOMPARE(QString::fromStdString(found->oemWord), expectedOem);
        QCOMPARE(QString::fromStdString(found->languageCode), expectedLanguage);
    }

    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << "a.DEU.rcc"
                               << "a.DEU.rcc" << true;
        QTest::newRow("case ignored") << "a.FRx.rcc"
                                      << "a.FRX.rcc" << true;
        // The question mark takes the dot after "FR", and the pattern's own dot then meets "r", so
        // the match fails. It never stands for zero characters.
        QTest::newRow("question mark is one character") << "a.FR?.rcc"
                                                        << "a.FR.rcc" << false;
        // This is what lets the last candidate "*" find modules that carry an OEM word.
        QTest::newRow("star spans dots") << "a.*.rcc"
                                         << "a.ACME.DEU.rcc" << true;
        QTest::newRow("star needs the rest") << "a.*.rcc"
                                             << "a.DEU.dll" << false;
        // The name has no "b", so the answer is false, but a matcher that retries every star
        // against every position would need exponential time to find that out.
        QTest::newRow("many stars stay fast")
            << "**************************************************b" << QString(200, 'a') << false;
    }

    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ModuleSearch::Matches(pattern.toStdString(), name.toStdString()), matches);
    }

    // The result ends in a dot so that the rest of a module name can be appended directly. The
    // last extension is dropped, while a name without one just gains the dot.
    void baseName() {
        QCOMPARE(ModuleSearch::BaseName("orbisend"), std::string("orbisend."));
        QCOMPARE(ModuleSearch::BaseName("Orbisend.WinUI.bin"), std::string("Orbisend.WinUI."));
    }

    // Encoding and modifier after the locale name have no influence. A known language with an
    // unknown territory gets the language's default, as es_XX gives ESN, whereas an unknown
    // language gives an empty string rather than English.
    void localeLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << "DEU";
        QTest::newRow("Austrian German") << "de_AT.UTF-8@euro"
                                         << "DEA";
        QTest::newRow("Canadian French") << "fr_CA"
                                         << "FRC";
        QTest::newRow("British English") << "en_GB.utf8"
                                         << "ENG";
        QTest::newRow("language without territory") << "it"
                                                    << "ITA";
        QTest::newRow("territory without entry") << "es_XX"
                                                 << "ESN";
        QTest::newRow("C locale") << "C.UTF-8"
                                  << "ENU";
        QTest::newRow("unknown") << "xx_YY"
                                 << "";
    }

    void localeLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(QString::fromStdString(LocaleLanguage::Abbreviation(locale.toStdString())), code);
    }

    void localeVariablesInOrder() {
        std::map<std::string, const char*> env = {{"LC_MESSAGES", "fr_FR.UTF-8"},
                                                  {"LANG", "de_DE"}};
        // The lookup is passed in, so the test leaves the process environment alone. It captures
        // the map by reference, which is why the LC_ALL added later is seen by the second call. As
        // with getenv, an unset variable yields null.
        auto get = [&](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second;
        };
        // LC_MESSAGES wins over LANG while LC_ALL is unset; once set, LC_ALL wins over both.
        QCOMPARE(LocaleLanguage::UserLanguage(get), std::string("FRA"));
        env["LC_ALL"] = "pl_PL";
        QCOMPARE(LocaleLanguage::UserLanguage(get), std::string("PLK"));
        // The comment line is skipped and the quotes around the value are removed before it is
        // looked up.
        QCOMPARE(LocaleLanguage::FromLocaleFile("# comment\nLANG=\"sv_SE.UTF-8\"\n"),
                 std::string("SVE"));
    }

    // The installed layout: the program in bin/, its modules in
    // share/orbisend/. A module beside the program comes first, language by
    // language; German installed beats English beside the program for -L DEU.
    void installedLayout_data() {
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expectedFolder");
        QTest::addColumn<QString>("expectedFile");
        QTest::newRow("only installed") << QStringList{} << QStringList{"orbisend.ENU.rcc"} << ""
                                        << "orbisend"
                                        << "orbisend.ENU.rcc";
        QTest::newRow("beside first")
            << QStringList{"orbisend.ENU.rcc"} << QStringList{"orbisend.ENU.rcc"} << ""
            << "bin"
            << "orbisend.ENU.rcc";
        // DEU is tried in bin and then in share/orbisend, where it is found before ENU is tried at
        // all. Going through one folder completely before the next would return the English module
        // in bin.
        QTest::newRow("language before folder")
            << QStringList{"orbisend.ENU.rcc"} << QStringList{"orbisend.DEU.rcc"} << "DEU"
            << "orbisend"
            << "orbisend.DEU.rcc";
    }

    void installedLayout() {
        QFETCH(QStringList, beside);
        QFETCH(QStringList, installed);
        QFETCH(QString, given);
        QFETCH(QString, expectedFolder);
        QFETCH(QString, expectedFile);
        QTemporaryDir dir;
        const std::filesystem::path prefix = dir.path().toStdString();
        const auto bin = prefix / "bin";
        const auto share = prefix / "share" / "orbisend";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(share);
        for (const QString& name : beside)
            std::ofstream(bin / name.toStdString()) << "x";
        for (const QString& name : installed)
            std::ofstream(share / name.toStdString()) << "x";
        std::optional<std::string> code;
        if (!given.isEmpty())
            code = given.toStdString();
        // Folders gets only the bin folder and has to derive share/orbisend from it. The callback
        // accepts every file, so only the order of candidates and folders decides.
        auto found = ModuleSearch::Find(ModuleSearch::Folders(bin), "orbisend", "",
                                        ModuleSearch::Candidates(code, "ENU", "ENU"),
                                        [](const std::filesystem::path&) { return true; });
        QVERIFY(found);
        QCOMPARE(QString::fromStdString(found->file.filename().string()), expectedFile);
        // The file name alone can't tell the two folders apart when both hold orbisend.ENU.rcc, so
        // the parent folder's name is compared too.
        QCOMPARE(QString::fromStdString(found->file.parent_path().filename().string()),
                 expectedFolder);
    }
};

// No application object is created, so tests added here can't rely on one. The class is defined in
// a .cpp file, so its moc output has to be included after it.
QTEST_APPLESS_MAIN(ModuleSearchTest)
#include "ModuleSearchTest.moc"
