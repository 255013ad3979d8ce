/*
 * Signs a small package with fresh libsodium keys and checks that it verifies only while package,
 * version and key all fit together. Verify takes the whole path: signature file and key setting go
 * through their parsers, the package goes through a temporary file, and VerifySetup gives the
 * answer. MakeKeys has to run before Sign, as it initialises libsodium. The kCases table holds
 * functions instead of values because the keys are new on each run.
 */
#include "update/PackageSignature.h"

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sodium.h>
#include <string>
#include <unistd.h>

namespace orbisend {
namespace {

struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    std::string Hex() const {
        // 32 bytes give 64 digits, and sodium_bin2hex adds a terminating zero: 65 characters. It
        // returns a pointer into this buffer, which the return value copies before the buffer
        // goes.
        std::array<char, 65> hex{};
        return sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
    }
};

KeyPair MakeKeys() {
    // The first call returns 0 and later ones 1, so making a second pair in the same test passes
    // too.
    EXPECT_GE(sodium_init(), 0);
    KeyPair keys;
    crypto_sign_keypair(keys.publicKey.data(), keys.secretKey.data());
    return keys;
}

// What the lab and a real service's signing do: Ed25519ph over the header
// with the version, then the set-up.
std::string Sign(const std::string& package, const std::string& version, const KeyPair& keys) {
    // Hashing the joined text here equals hashing the header and the file in pieces, as
    // VerifySetup does; only the order of the bytes matters.
    const std::string message = SignedSetupHeader(version) + package;
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size());
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // The null pointer stands for the length output, which isn't needed: the signature has a fixed
    // size.
    crypto_sign_final_create(&state, signature.data(), nullptr, keys.secretKey.data());
    return std::string(reinterpret_cast<const char*>(signature.data()), signature.size());
}

// The set-up written to a file of its own, open for reading.
class SetupFile {
public:
    // The path depends on the process id alone, so only one object may be alive at a time. Verify
    // keeps to this: its file is gone when it returns.
    explicit SetupFile(const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("package-signature-" + std::to_string(::getpid()) + ".sh")) {
        // The unnamed stream is closed at the end of this statement, so the bytes are written out
        // before the file is opened for reading.
        std::ofstream(path_, std::ios::binary) << bytes;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~SetupFile() {
        ::close(fd_);
        std::filesystem::remove(path_);
    }
    int Fd() const { return fd_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// False can mean that the signature file didn't parse or that the check failed; the tests that use
// it don't tell the two apart.
bool Verify(const std::string& package, const std::string& signatureFile, const std::string& keys,
            std::uint64_t maxBytes = 1024) {
    const auto signature = ParseSetupSignature(signatureFile);
    if (!signature)
        return false;
    SetupFile file(package);
    return VerifySetup(file.Fd(), *signature, ParseTrustedKeys(keys), maxBytes);
}

const std::string kPackage = "#!/bin/sh\necho new client\n";

struct Case {
    const char* name;
    // What the check is given, made from a good package, signature and key setting.
    std::string (*message)(const std::string& good);
    // Gets the 64 raw bytes without the version, which the test appends afterwards. A signature
    // cut to 63 bytes therefore takes the "1" of "1.0.401" as its last byte and leaves ".0.401",
    // which is no version. One extra byte leaves "x1.0.401", which is refused as well.
    std::string (*signature)(const std::string& good);
    std::string (*keys)(const std::string& signer, const std::string& other);
    bool verifies;
};

std::string Same(const std::string& s) {
    return s;
}

// The key cases turn on how the setting is split. Two keys run together form one entry of 128
// digits, and a key short of a digit has 63, so both fail the length test and leave no key to
// check against.
const Case kCases[] = {
    {"good", Same, Same, [](const std::string& s, const std::string&) { return s; }, true},
    {"signer among several keys", Same, Same,
     [](const std::string& s, const std::string& o) { return o + ", " + s + ";"; }, true},
    {"upper-case hex", Same, Same,
     [](const std::string& s, const std::string&) {
         // sodium_bin2hex writes lower-case digits, so this case is what covers A to F.
         std::string upper = s;
         for (char& c : upper)
             c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
     },
     true},
    {"wrong key", Same, Same, [](const std::string&, const std::string& o) { return o; }, false},
    {"altered file", [](const std::string& m) { return m + "rm -rf ~\n"; }, Same,
     [](const std::string& s, const std::string&) { return s; }, false},
    {"flipped signature bit", Same,
     [](const std::string& sig) {
         // Byte 10 lies within the signature and the length stays the same, so the file still
         // parses and the cryptographic check itself has to refuse it.
         std::string bad = sig;
         bad[10] = static_cast<char>(bad[10] ^ 1);
         return bad;
     },
     [](const std::string& s, const std::string&) { return s; }, false},
    {"missing signature", Same, [](const std::string&) { return std::string(); },
     [](const std::string& s, const std::string&) { return s; }, false},
    {"short signature", Same, [](const std::string& sig) { return sig.substr(0, 63); },
     [](const std::string& s, const std::string&) { return s; }, false},
    {"long signature", Same, [](const std::string& sig) { return sig + "x"; },
     [](const std::string& s, const std::string&) { return s; }, false},
    {"empty key setting", Same, Same,
     [](const std::string&, const std::string&) { return std::string(); }, false},
    {"bad hex digit in the key", Same, Same,
     [](const std::string& s, const std::string&) { return "g" + s.substr(1); }, false},
    {"key one digit short", Same, Same,
     [](const std::string& s, const std::string&) { return s.substr(1); }, false},
    {"two keys run together", Same, Same,
     [](const std::string& s, const std::string& o) { return s + o; }, false},
};

TEST(PackageSignatureTest, VerifiesOnlyAnUnalteredPackageFromATrustedKey) {
    const KeyPair signer = MakeKeys();
    const KeyPair other = MakeKeys();
    // Signed once for the whole table; the version here must equal the one appended in the loop,
    // or even the good case would fail.
    const std::string signature = Sign(kPackage, "1.0.401", signer);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(c.message(kPackage), c.signature(signature) + "1.0.401",
                         c.keys(signer.Hex(), other.Hex())),
                  c.verifies);
    }
}

// The version is signed: changing it in the signature file breaks the
// signature, so an old set-up cannot be passed off as a new one.
TEST(PackageSignatureTest, TheVersionIsPartOfWhatIsSigned) {
    const KeyPair signer = MakeKeys();
    const std::string signature = Sign(kPackage, "1.0.399", signer);
    EXPECT_TRUE(Verify(kPackage, signature + "1.0.399", signer.Hex()));
    EXPECT_FALSE(Verify(kPackage, signature + "1.0.401", signer.Hex()));
    // Like "1.0.401" above, this parses as a version, so the refusal comes from the changed header
    // line in the hash and not from the parser.
    EXPECT_FALSE(Verify(kPackage, signature + "9.0.0", signer.Hex()));
}

TEST(PackageSignatureTest, RefusesASetupLargerThanAllowed) {
    const KeyPair signer = MakeKeys();
    const std::string signature = Sign(kPackage, "1.0.401", signer) + "1.0.401";
    // The limit is inclusive: the package has 26 bytes, so 26 passes and 25 fails.
    EXPECT_TRUE(Verify(kPackage, signature, signer.Hex(), kPackage.size()));
    EXPECT_FALSE(Verify(kPackage, signature, signer.Hex(), kPackage.size() - 1));
    // A descriptor of -1, as a failed open returns, is refused before anything is read.
    EXPECT_FALSE(
        VerifySetup(-1, *ParseSetupSignature(signature), ParseTrustedKeys(signer.Hex()), 1024));
}

TEST(PackageSignatureTest, ReadsSignatureFilesAndVersions) {
    // Any 64 bytes will do, since parsing only splits the file and doesn't check the signature.
    const std::string sixtyFour(64, 'x');
    struct {
        std::string file;
        const char* version; // nullptr: refused
    } cases[] = {
        {sixtyFour + "1.0.401", "1.0.401"},
        {sixtyFour + "2.10.0", "2.10.0"},
        {sixtyFour, nullptr},
        {sixtyFour.substr(1) + "1.0.401", nullptr},
        {sixtyFour + "1.0", nullptr},
        {sixtyFour + "1.0.401 ", nullptr},
        {sixtyFour + "1.0.-4", nullptr},
        {sixtyFour + "1.0.4x", nullptr},
        {sixtyFour + "1.0.99999999999", nullptr},
        {sixtyFour + std::string(40, '1'), nullptr},
    };
    // The refused files reach different checks: 64 bytes alone hold no version, 99999999999
    // overflows an int, and 64 + 40 = 104 bytes exceed the limit of 96.
    for (const auto& c : cases) {
        // Shows the last few signature bytes and the version; each file is longer than 60 bytes,
        // so substr can't throw.
        SCOPED_TRACE(c.file.substr(60));
        const auto parsed = ParseSetupSignature(c.file);
        ASSERT_EQ(parsed.has_value(), c.version != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->version, c.version);
            EXPECT_EQ(parsed->signature, sixtyFour);
        }
    }
    // Leading zeros are read as decimal, so "02" gives 2.
    EXPECT_EQ(ParseClientVersion("1.02.345"), (ClientVersion{1, 2, 345}));
}

} // namespace
} // namespace orbisend
