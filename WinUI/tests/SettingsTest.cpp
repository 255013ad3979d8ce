// The settings store: what each kind accepts, atomic saves, the groups, the
// window placement rule, the column layout and remembered answers.
#include "TestFolders.h"
#include "settings/AppSettings.h"
#include "settings/ColumnLayout.h"
#include "settings/ConfirmationReset.h"
#include "settings/ConfirmationStore.h"
#include "settings/FrameSettings.h"
#include "settings/LanguageCarryOver.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsLocation.h"
#include "settings/SettingsNames.h"
#include "settings/WindowPlacement.h"

#include <QtTest>
#include <fstream>
#include <memory>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbisend;

// Lets QTest columns and QFETCH carry these types in a QVariant. The macro has to stand outside
// any namespace and before the first use.
Q_DECLARE_METATYPE(orbisend::SettingsValue)
Q_DECLARE_METATYPE(std::optional<orbisend::WindowPlacement>)

namespace {

// Reads in binary so that the content can be compared byte for byte. A file that can't be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes one value straight through SettingsKey, past the groups' tables. That lets a test store a
// value of a kind or size that the group itself would not write. Values already in the key stay,
// and nothing is in the file before Flush.
void Store(const std::filesystem::path& folder, const std::string& name, SettingsValue value) {
    std::unique_ptr<SettingsKey> key;
    QVERIFY(lumetra::Succeeded(SettingsKey::Create(folder, &key)));
    key->SetValue(name, std::move(value));
    QCOMPARE(key->Flush(), lumetra::S_OK);
}

// The frame group as text, to compare whole groups at once.
QString Describe(const FrameSettings& f) {
    // Goes by value, in a fixed order, so one string comparison also shows that no other field
    // changed. Of the password it takes the first byte alone; a test that cares about the rest
    // must compare the array itself.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8%9%10%11%12%13")
        .arg(f.userServiceID)
        .arg(QString::fromStdString(f.userLanguageCode))
        .arg(f.userPassword[0])
        .arg(QString::fromStdString(f.userName))
        .arg(f.mainViewMode)
        .arg(f.mainViewZoomFactor)
        .arg(f.mainViewCanevasAspectRatio)
        .arg(f.displayQuantity)
        .arg(f.displayProductName)
        .arg(f.displayPaperSize)
        .arg(f.displayIndicators)
        .arg(f.displayTrimMargins)
        .arg(f.displayCropOutZone);
}

// A window of 800 by 600 at (10, 20): the right and bottom edges are 810 and 620, not sizes.
WindowPlacement Placement(int show) {
    WindowPlacement p;
    p.showCmd = show;
    p.left = 10;
    p.top = 20;
    p.right = 810;
    p.bottom = 620;
    return p;
}

} // namespace

// Each test starts with fresh folders and with key_ naming a key that doesn't exist yet. Most
// write through one object and read through a new one, so that what is compared has been through
// the file.
class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    // Folder of the key for no OEM and English. Its content is the file "values".
    std::filesystem::path key_;

private slots:
    // The folders come first, because the location is resolved against the configuration folder
    // they set up. Only the path is worked out here; missingKeyKeepsDefaults relies on the key not
    // being created.
    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        key_ = SettingsLocation::ForKeyPath(SettingsLocation::KeyPath("", "ENU")).KeyFolder();
    }

    void keyPath() {
        // An empty OEM name turns into ".Default", so the path has the same depth with and without
        // one.
        QCOMPARE(SettingsLocation::KeyPath("", "ENU"),
                 std::string("Lumetra/Client/1.0/.Default/ENU"));
        QCOMPARE(SettingsLocation::KeyPath("ACME", "DEU"),
                 std::string("Lumetra/Client/1.0/ACME/DEU"));
        QCOMPARE(key_, folders_->Config() / "Lumetra/Client/1.0/.Default/ENU");
    }

    void loadAcceptsOnlyWhatTheKindAccepts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SettingsValue>("stored");
        QTest::addColumn<QString>("expected");

        FrameSettings defaults;
        // The text of an untouched group. A row expecting d says that the stored value is refused
        // and the default stays.
        QString d = Describe(defaults);
        // Builds the expected text from a fresh default group with one change applied, so rows
        // don't repeat the other defaults.
        auto with = [&](auto change) {
            FrameSettings f;
            change(f);
            return Describe(f);
        };
        QTest::newRow("number") << names::kMainViewMode << SettingsValue::FromNumber(0)
                                << with([](FrameSettings& f) { f.mainViewMode = 0; });
        QTest::newRow("text where a number belongs")
            << names::kMainViewMode << SettingsValue::FromText("0") << d;
        // Four bytes are the size of a number, yet the value is refused: the stored kind counts,
        // not the size alone.
        QTest::newRow("block where a number belongs")
            << names::kMainViewMode << SettingsValue::FromBytes({0, 0, 0, 0}) << d;
        // The limit of 200 includes the terminator: 199 + 1 just fits, while the 200 characters of
        // the next row would need 201.
        QTest::newRow("text of 199 characters")
            << names::kUserName << SettingsValue::FromText(std::string(199, 'a'))
            << with([](FrameSettings& f) { f.userName = std::string(199, 'a'); });
        QTest::newRow("text of 200 characters leaves no room for the terminator")
            << names::kUserName << SettingsValue::FromText(std::string(200, 'a')) << d;
        QTest::newRow("text of 250 characters")
            << names::kUserName << SettingsValue::FromText(std::string(250, 'a')) << d;
        // 15 characters that take 30 bytes in UTF-8. Counting bytes would make the text too long
        // for the field.
        QTest::newRow("characters, not bytes, count")
            << names::kUserLanguageCode << SettingsValue::FromText("ÄÖÜäöüßÄÖÜäöüßÄ")
            << with([](FrameSettings& f) { f.userLanguageCode = "ÄÖÜäöüßÄÖÜäöüßÄ"; });
        // The kind is changed after construction; expandable text is accepted wherever plain text
        // is.
        SettingsValue expand = SettingsValue::FromText("de");
        expand.type = SettingsValueType::ExpandText;
        QTest::newRow("expandable text")
            << names::kUserLanguageCode << expand
            << with([](FrameSettings& f) { f.userLanguageCode = "de"; });
        QTest::newRow("number where a text belongs")
            << names::kUserLanguageCode << SettingsValue::FromNumber(5) << d;
        double ratio = 1.5;
        // A real is stored as a block with the 8 bytes of the double as they lie in memory. The
        // row after it shows that a block of another size is refused.
        std::vector<std::uint8_t> real(8);
        std::memcpy(real.data(), &ratio, 8);
        QTest::newRow("real") << names::kMainViewCanevasAspectRatio
                              << SettingsValue::FromBytes(real)
                              << with([](FrameSettings& f) { f.mainViewCanevasAspectRatio = 1.5; });
        QTest::newRow("real of four bytes")
            << names::kMainViewCanevasAspectRatio << SettingsValue::FromBytes({1, 2, 3, 4}) << d;
        // A block may be shorter than its field and then fills the start of it.
        QTest::newRow("block shorter than the field")
            << names::kUserPassword << SettingsValue::FromBytes({7, 8})
            << with([](FrameSettings& f) {
                   f.userPassword[0] = 7;
                   f.userPassword[1] = 8;
               });
        // The field has 640 bytes. A block of 641 is refused as a whole and not cut, so the
        // password keeps its default.
        QTest::newRow("block longer than the field")
            << names::kUserPassword << SettingsValue::FromBytes(std::vector<std::uint8_t>(641, 9))
            << d;
    }

    // The value is stored before the group is created. Since the row compares the whole group, a
    // refused value must leave the other fields alone as well.
    void loadAcceptsOnlyWhatTheKindAccepts() {
        QFETCH(QString, name);
        QFETCH(SettingsValue, stored);
        QFETCH(QString, expected);
        Store(key_, name.toStdString(), stored);
        FrameSettings frame;
        frame.Table().Load(key_);
        QCOMPARE(Describe(frame), expected);
    }

    void missingKeyKeepsDefaults() {
        AppSettings app;
        app.Table().Load(key_);
        QCOMPARE(app.defaultQuantity, 1);
        QCOMPARE(app.pnpAutoNavigation, 1);
        // Loading must not create the key as a side effect.
        QVERIFY(!std::filesystem::exists(key_));
    }

    void groupsRoundTrip() {
        FrameSettings frame;
        frame.userServiceID = 12;
        frame.userLanguageCode = "fr";
        // Quotes, a line break and a backslash: characters that a file of one "name=value" per
        // line has to escape, and a letter beyond ASCII.
        frame.userName = "Zoë \"quoted\"\nsecond line\\";
        frame.mainViewMode = 0;
        frame.mainViewCanevasAspectRatio = 16.0 / 9.0;
        frame.displayCropOutZone = 0;
        // The last byte of the field. It comes back only if the block is stored at full length.
        frame.userPassword[639] = 0xAB;
        QCOMPARE(frame.Table().Save(key_), lumetra::S_OK);

        FrameSettings loaded;
        loaded.Table().Load(key_);
        QCOMPARE(Describe(loaded), Describe(frame));
        // Describe shows one password byte and a rounded ratio, so both get their own comparison.
        QCOMPARE(loaded.userPassword, frame.userPassword);
        QCOMPARE(loaded.mainViewCanevasAspectRatio, 16.0 / 9.0);
    }

    // A change of the interface language keeps the service, the login, the
    // preferences and the remembered answers: the newest language's key
    // is carried over to the one starting, in either direction.
    void anotherLanguageStartsFromTheOneUsedLast() {
        // Only a path so far; the German key is first made by the carry-over.
        const auto deu = SettingsLocation::ForKeyPath(SettingsLocation::KeyPath("", "DEU"));
        QVERIFY(!LanguageCarryOver::FromLastUsed(deu.KeyFolder())); // nothing used yet

        FrameSettings english;
        english.userServiceID = 7;
        english.userLanguageCode = "ENU";
        english.userName = "anna";
        english.userPassword[0] = 0x5A;
        QCOMPARE(english.Table().Save(key_), lumetra::S_OK);
        AppSettings app;
        app.defaultProductID = 101;
        QCOMPARE(app.Table().Save(key_), lumetra::S_OK);
        // Remembered answers live in a key of their own below the language's key, so the
        // carry-over has to take that folder too.
        QVERIFY(lumetra::Succeeded(
            ConfirmationStore(key_ / names::kConfirmationDialogs).Remember(2077, 2078, 1)));

        QVERIFY(LanguageCarryOver::FromLastUsed(deu.KeyFolder()));
        FrameSettings german;
        german.Table().Load(deu.KeyFolder());
        QCOMPARE(Describe(german), Describe(english));
        QCOMPARE(german.userPassword, english.userPassword);
        AppSettings germanApp;
        germanApp.Table().Load(deu.KeyFolder());
        QCOMPARE(germanApp.defaultProductID, 101);
        QCOMPARE(ConfirmationStore(deu.ConfirmationFolder()).Recall(2077, 2078), 1);
        // Once carried, a start in the same language takes nothing again.
        QVERIFY(!LanguageCarryOver::FromLastUsed(deu.KeyFolder()));

        // A new login in German reaches English at its next start.
        QTest::qWait(20);
        // The pause before this puts the German save clearly after the English one; the newest key
        // is the one carried over.
        german.userName = "bernd";
        // With a pointer to a member, Save writes that one value. The others, such as the service
        // 7 checked below, are in the German key from the first carry-over.
        QCOMPARE(german.Table().Save(deu.KeyFolder(), &german.userName), lumetra::S_OK);
        QVERIFY(LanguageCarryOver::FromLastUsed(key_));
        FrameSettings back;
        back.Table().Load(key_);
        QCOMPARE(back.userName, std::string("bernd"));
        QCOMPARE(back.userServiceID, 7);
    }

    void saveOneBindingAndRemove() {
        AppSettings app;
        app.defaultQuantity = 3;
        app.defaultProductID = 99;
        // The address of the member picks the binding to write. The quantity of 3 stays in memory,
        // so a fresh load shows its default of 1.
        QCOMPARE(app.Table().Save(key_, &app.defaultProductID), lumetra::S_OK);
        AppSettings loaded;
        loaded.Table().Load(key_);
        QCOMPARE(loaded.defaultProductID, 99);
        QCOMPARE(loaded.defaultQuantity, 1);

        // Removing deletes the stored value, and a group loaded afterwards shows the default of 0
        // again.
        app.Table().Remove(key_, &app.defaultProductID);
        AppSettings again;
        again.Table().Load(key_);
        QCOMPARE(again.defaultProductID, 0);
    }

    // Both keys are opened before either has written, so neither has seen the other's value. The
    // second Flush must merge its change into what the file holds by then; writing out its own
    // picture of the key would drop A.One.
    void savesOfTwoWritersBothSurvive() {
        std::unique_ptr<SettingsKey> first, second;
        QVERIFY(lumetra::Succeeded(SettingsKey::Create(key_, &first)));
        QVERIFY(lumetra::Succeeded(SettingsKey::Create(key_, &second)));
        first->SetValue("A.One", SettingsValue::FromNumber(1));
        second->SetValue("B.Two", SettingsValue::FromNumber(2));
        QCOMPARE(first->Flush(), lumetra::S_OK);
        QCOMPARE(second->Flush(), lumetra::S_OK);
        std::unique_ptr<SettingsKey> check;
        QCOMPARE(SettingsKey::Open(key_, &check), lumetra::S_OK);
        QCOMPARE(check->ValueCount(), std::size_t(2));
    }

    void damagedLinesCostOnlyThemselves() {
        std::filesystem::create_directories(key_);
        // A and E are good. B has no number, C an unknown escape, D a digit that isn't
        // hexadecimal, and one line has no equals sign, which leaves two values. The stream is a
        // temporary, so the file is closed before Open reads it.
        std::ofstream(key_ / "values")
            << "A=dword:5\nB=dword:x\nC=sz:bad\\q\nno equals\nD=hex:0g\nE=sz:ok\n";
        std::unique_ptr<SettingsKey> key;
        QCOMPARE(SettingsKey::Open(key_, &key), lumetra::S_OK);
        QCOMPARE(key->ValueCount(), std::size_t(2));
    }

    // Stops a saving process at the worst moment, with the new content written but not yet renamed
    // into place, and kills it there. The file must still hold the old content, and the dead
    // process must not block later saves.
    void crashBetweenWriteAndRenameKeepsLastGoodContent() {
        AppSettings good;
        good.defaultQuantity = 5;
        QCOMPARE(good.Table().Save(key_), lumetra::S_OK);
        std::string before = ReadFile(key_ / "values");

        // The child reports through this pipe that it has reached the hook, so the parent doesn't
        // have to guess a waiting time.
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            // Set in the child after the fork, so the parent's own saves aren't held up. The hook
            // writes its byte and then waits until it is killed, so the rename isn't reached.
            SettingsKey::SetBeforeRenameHookForTesting([&] {
                char c = 'w';
                (void)!::write(pipeFds[1], &c, 1);
                for (;;)
                    ::pause();
            });
            AppSettings next;
            next.defaultQuantity = 6;
            next.Table().Save(key_);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char c = 0;
        // Blocks until the child is at the hook. The parent has closed its writing end before, so
        // a child that ended early would give 0 bytes here and not an endless wait.
        QCOMPARE(::read(pipeFds[0], &c, 1), ssize_t(1));
        ::close(pipeFds[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Death by a signal shows that the child was still held in the hook and didn't leave
        // through _exit.
        QVERIFY(WIFSIGNALED(status));

        QCOMPARE(ReadFile(key_ / "values"), before);
        AppSettings loaded;
        loaded.Table().Load(key_);
        QCOMPARE(loaded.defaultQuantity, 5);

        // The lock died with the child; the next save goes through.
        good.defaultQuantity = 7;
        QCOMPARE(good.Table().Save(key_), lumetra::S_OK);
        loaded.Table().Load(key_);
        QCOMPARE(loaded.defaultQuantity, 7);
    }

    // The text holds eleven numbers: the third is the show command and the last four are the
    // edges. In the last case 28 characters and 40 blanks come before "620", so that number starts
    // at the 69th character, beyond the 64 read, and one number is lacking.
    void placementText() {
        auto p = Placement(kShowMaximized);
        QCOMPARE(p.Format(), std::string("44 0 3 -1 -1 -1 -1 10 20 810 620"));
        QCOMPARE(WindowPlacement::Parse(p.Format()), std::optional(p));
        // The first number must be 44, or the whole text is refused.
        QVERIFY(!WindowPlacement::Parse("40 0 3 -1 -1 -1 -1 10 20 810 620"));
        QVERIFY(!WindowPlacement::Parse("44 0 3 -1 -1"));
        QVERIFY(!WindowPlacement::Parse("44 0 3 -1 -1 -1 -1 10 20 810 x"));
        // Only the first 64 characters are read.
        QVERIFY(
            !WindowPlacement::Parse("44 0 3 -1 -1 -1 -1 10 20 810" + std::string(40, ' ') + "620"));
    }

    // The show command results from two wishes, the saved state and the state asked for at the
    // start. "applied" tells whether a saved placement was used, even where the request decides
    // the state.
    void placementRule_data() {
        QTest::addColumn<std::optional<WindowPlacement>>("saved");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("show");
        std::optional<WindowPlacement> none;
        // A normal start leaves the choice to the saved state, whereas a request for minimised or
        // hidden, as in the rows below, goes before it.
        QTest::newRow("saved maximised, started normally")
            << std::optional(Placement(kShowMaximized)) << int(kShowNormal) << true
            << int(kShowMaximized);
        QTest::newRow("saved maximised, started minimised")
            << std::optional(Placement(kShowMaximized)) << int(kShowMinimized) << true
            << int(kShowMinimized);
        // The minimised state isn't restored, so the program doesn't start out of sight when
        // nobody asked for that.
        QTest::newRow("saved minimised comes back normal")
            << std::optional(Placement(kShowMinimized)) << int(kShowNormal) << true
            << int(kShowNormal);
        QTest::newRow("hidden request keeps it hidden")
            << std::optional(Placement(kShowMaximized)) << int(kShowHide) << true << int(kShowHide);
        QTest::newRow("nothing saved, negative means normal")
            << none << -1 << false << int(kShowNormal);
        QTest::newRow("nothing saved, maximised")
            << none << int(kShowMaximized) << false << int(kShowMaximized);
    }

    void placementRule() {
        QFETCH(std::optional<WindowPlacement>, saved);
        QFETCH(int, requested);
        QFETCH(bool, applied);
        QFETCH(int, show);
        auto d = DecidePlacement(saved, requested);
        QCOMPARE(d.applied, applied);
        QCOMPARE(d.showCmd, show);
    }

    void placementStored() {
        QVERIFY(!LoadWindowPlacement(key_));
        QVERIFY(SaveWindowPlacement(key_, Placement(kShowMaximized)));
        QCOMPARE(LoadWindowPlacement(key_), std::optional(Placement(kShowMaximized)));
        // Replaces the text by a number under the same name. A value of the wrong kind counts as
        // nothing saved.
        Store(key_, names::kAppWindow, SettingsValue::FromNumber(44));
        QVERIFY(!LoadWindowPlacement(key_));
    }

    void columnLayout() {
        ColumnLayout layout;
        // Widths run from 100 to 2500, so most need more than one byte, and the order is the
        // reverse, 8 down to 0, with each column once.
        for (int i = 0; i < 9; ++i) {
            layout.widths[i] = static_cast<std::uint16_t>(100 + i * 300);
            layout.order[i] = 8 - i;
        }
        QVERIFY(layout.Save(key_));
        QCOMPARE(ColumnLayout::Load(key_), std::optional(layout));
        // The stored count must match the nine columns. With 8 the layout is refused as a whole,
        // though widths and order are still there.
        Store(key_, names::kMainViewColumnCount, SettingsValue::FromNumber(8));
        QVERIFY(!ColumnLayout::Load(key_));
    }

    // 0 stands for "nothing to remember". Cancel gives 0 for both kinds that offer it: a
    // remembered Cancel would block the action from then on without asking.
    void rememberedAnswers_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("remembered");
        QTest::newRow("OK notice") << int(QuestionKind::OK) << int(kAnswerOK) << int(kAnswerOK);
        QTest::newRow("OK/Cancel, OK")
            << int(QuestionKind::OKCancel) << int(kAnswerOK) << int(kAnswerOK);
        QTest::newRow("OK/Cancel, Cancel")
            << int(QuestionKind::OKCancel) << int(kAnswerCancel) << 0;
        QTest::newRow("Yes/No/Cancel, Yes")
            << int(QuestionKind::YesNoCancel) << int(kAnswerYes) << int(kAnswerYes);
        QTest::newRow("Yes/No/Cancel, No")
            << int(QuestionKind::YesNoCancel) << int(kAnswerNo) << int(kAnswerNo);
        QTest::newRow("Yes/No/Cancel, Cancel")
            << int(QuestionKind::YesNoCancel) << int(kAnswerCancel) << 0;
    }

    void rememberedAnswers() {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(int, remembered);
        QCOMPARE(ConfirmationStore::AnswerToRemember(static_cast<QuestionKind>(kind), answer),
                 remembered);
    }

    void resetConfirmations() {
        SettingsLocation location(key_);
        QVERIFY(location.CreateKeys());
        // The same store object is used before and after the reset, so it must not go on answering
        // from what it read earlier.
        ConfirmationStore store(location.ConfirmationFolder());
        QVERIFY(!store.HasAny());
        QCOMPARE(store.Remember(2049, 2050, kAnswerNo), lumetra::S_OK);
        QCOMPARE(store.Recall(2049, 2050), int(kAnswerNo));
        QVERIFY(store.HasAny());
        // The value's name is made of the two ids and a 0, and the answer is stored as a number.
        // Searching the raw file pins down this format, which existing settings depend on.
        QVERIFY(ReadFile(location.ConfirmationFolder() / "values").find("2049:2050:0=dword:7") !=
                std::string::npos);
        Store(key_, names::kMainViewIgnoreFolderDrop, SettingsValue::FromNumber(1));

        std::int32_t ignoreFolderDrop = 1;
        // The reset covers three places: the remembered answers, the stored folder-drop setting
        // and the caller's copy of it, which would otherwise keep its old value of 1.
        QCOMPARE(ResetConfirmations(location, &ignoreFolderDrop), lumetra::S_OK);
        QCOMPARE(ignoreFolderDrop, 0);
        QVERIFY(!store.HasAny());
        QCOMPARE(store.Recall(2049, 2050), 0);
        // The answers go, but the folder stays for later ones.
        QVERIFY(std::filesystem::is_directory(location.ConfirmationFolder()));
        QVERIFY(ReadFile(key_ / "values").find(names::kMainViewIgnoreFolderDrop) ==
                std::string::npos);
        QCOMPARE(ResetConfirmations(location, nullptr), lumetra::E_INVALIDARG);
    }
};

// Runs without an application object, since these tests open no window.
QTEST_APPLESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
