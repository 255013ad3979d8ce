// The protected password field: round trip, the key file, and no clear text
// anywhere on disk.
#include "TestFolders.h"
#include "settings/FrameSettings.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "settings/SettingsLocation.h"

#include <QtTest>
#include <fstream>
#include <lumetra/Text.h>
#include <sstream>
#include <sys/stat.h>

using namespace orbisend;

namespace {

// Gives the UTF-16 bytes of a UTF-8 text, low byte first, so that a file can be searched for the
// password in wide characters too. The letter ä, C3 A4 in UTF-8, comes out as E4 00.
std::string Utf16Le(const std::string& utf8) {
    std::string bytes;
    for (char16_t u : lumetra::Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Every file under `root` that holds `needle`.
QStringList FilesHolding(const std::filesystem::path& root, const std::string& needle) {
    QStringList hits;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        // An empty file makes this insertion set the failbit of s, but str() still returns an
        // empty string, so such a file simply gives no hit.
        s << in.rdbuf();
        if (s.str().find(needle) != std::string::npos)
            hits << QString::fromStdString(entry.path());
    }
    return hits;
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;

private slots:
    // QtTest runs init() before each test function and each data row, so a key file made by one
    // row is not carried into the next.
    void init() { folders_ = std::make_unique<test::TestFolders>(); }

    void roundTripLeavesNoClearText() {
        // The ä makes the UTF-8 and UTF-16 forms differ by more than added zero bytes, so the two
        // searches below look for different patterns.
        const std::string password = "Geheim-Pässwort 42!";
        PasswordProtector protector(PasswordProtector::DefaultKeyFile());
        FrameSettings frame;
        frame.userName = "anna";
        QCOMPARE(protector.Protect(password, &frame.userPassword), lumetra::S_OK);
        auto key = SettingsLocation::ForKeyPath(SettingsLocation::KeyPath("", "ENU")).KeyFolder();
        QCOMPARE(frame.Table().Save(key), lumetra::S_OK);

        // A second object filled from the folder shows that the protected bytes survive the file
        // and not just memory.
        FrameSettings loaded;
        loaded.Table().Load(key);
        std::string back;
        QCOMPARE(protector.Unprotect(loaded.userPassword, &back), lumetra::S_OK);
        QCOMPARE(back, password);

        for (const auto& form : {password, Utf16Le(password)}) {
            QCOMPARE(FilesHolding(folders_->Root(), form), QStringList());
        }
    }

    void keyFileIsPrivate() {
        auto file = PasswordProtector::DefaultKeyFile();
        QCOMPARE(file, folders_->Data() / "Lumetra/Client/1.0/UserKey");
        ProtectedPassword field{};
        // Protect() has to run before stat(), because the checks below need a key file that
        // exists.
        QCOMPARE(PasswordProtector(file).Protect("x", &field), lumetra::S_OK);
        struct stat st {};
        QCOMPARE(::stat(file.c_str(), &st), 0);
        // st_mode also carries the file type, so a regular file reads 0100600; the mask leaves the
        // permissions, read and write for the owner and nothing for others.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(st.st_size, off_t(32));
    }

    void sameTextProtectsDifferently() {
        PasswordProtector protector(PasswordProtector::DefaultKeyFile());
        ProtectedPassword a{}, b{};
        QCOMPARE(protector.Protect("same", &a), lumetra::S_OK);
        QCOMPARE(protector.Protect("same", &b), lumetra::S_OK);
        // Key and text are the same in both calls, so the fields can differ only if Protect()
        // varies its result from call to call. Equal passwords therefore can't be recognised by
        // equal fields.
        QVERIFY(a != b);
    }

    void unreadableFieldsGiveAnEmptyPassword_data() {
        QTest::addColumn<int>("damage"); // 0 zero field, 1 flipped byte, 2 other key
        QTest::newRow("never stored") << 0;
        QTest::newRow("changed on disk") << 1;
        QTest::newRow("another user's key") << 2;
    }

    void unreadableFieldsGiveAnEmptyPassword() {
        QFETCH(int, damage);
        PasswordProtector protector(PasswordProtector::DefaultKeyFile());
        ProtectedPassword field{};
        // Row 0 skips Protect() and hands Unprotect() the zero-filled field.
        if (damage != 0)
            QCOMPARE(protector.Protect("secret", &field), lumetra::S_OK);
        if (damage == 1)
            field[40] ^= 1;
        PasswordProtector reader =
            damage == 2 ? PasswordProtector(folders_->Root() / "OtherKey") : protector;
        // The reader gets a key of its own first. Without it, the failure below could come from a
        // missing key file instead of a wrong key.
        if (damage == 2) {
            ProtectedPassword other{};
            QCOMPARE(reader.Protect("make a key", &other), lumetra::S_OK);
        }
        // Filled beforehand, so the test notices if a failing Unprotect() leaves the old text in
        // place instead of clearing it.
        std::string back = "left over";
        QVERIFY(lumetra::Failed(reader.Unprotect(field, &back)));
        QVERIFY(back.empty());
    }

    void lengthLimits_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("longest that fits") << int(PasswordProtector::kMaxProtectedUnits) << true;
        QTest::newRow("one more") << int(PasswordProtector::kMaxProtectedUnits) + 1 << false;
        QTest::newRow("beyond the field") << 400 << false;
    }

    void lengthLimits() {
        QFETCH(int, length);
        QFETCH(bool, fits);
        PasswordProtector protector(PasswordProtector::DefaultKeyFile());
        ProtectedPassword field{};
        field[0] = 0x5A; // previous content
        // The letter p is one UTF-8 byte and one UTF-16 unit, so the row's length is the same
        // number in either count.
        std::string password(static_cast<std::size_t>(length), 'p');
        HRESULT hr = protector.Protect(password, &field);
        if (!fits) {
            // A cut result could never be opened again: the field stays as it was.
            QCOMPARE(hr, kErrorMoreData);
            QCOMPARE(field[0], std::uint8_t(0x5A));
            return;
        }
        // Length 0 must get here too: an empty password is protected and opened with S_OK, whereas
        // a zero-filled field fails to open.
        QCOMPARE(hr, lumetra::S_OK);
        std::string back;
        QCOMPARE(protector.Unprotect(field, &back), lumetra::S_OK);
        QCOMPARE(back, password);
    }

    void missingResultPlaces() {
        PasswordProtector protector(PasswordProtector::DefaultKeyFile());
        ProtectedPassword field{};
        QCOMPARE(protector.Protect("x", nullptr), lumetra::E_INVALIDARG);
        QCOMPARE(protector.Unprotect(field, nullptr), lumetra::E_INVALIDARG);
    }
};

QTEST_APPLESS_MAIN(PasswordTest)
#include "PasswordTest.moc"
