#include "update/PackageSignature.h"

#include <array>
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
        std::array<char, 65> hex{};
        return sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
    }
};

KeyPair MakeKeys() {
    EXPECT_GE(sodium_init(), 0);
    KeyPair keys;
    crypto_sign_keypair(keys.publicKey.data(), keys.secretKey.data());
    return keys;
}

std::string Sign(const std::string& message, const KeyPair& keys) {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         keys.secretKey.data());
    return std::string(reinterpret_cast<const char*>(signature.data()), signature.size());
}

const std::string kPackage = "#!/bin/sh\necho new client\n";

struct Case {
    const char* name;
    // What the check is given, made from a good package, signature and key setting.
    std::string (*message)(const std::string& good);
    std::string (*signature)(const std::string& good);
    std::string (*keys)(const std::string& signer, const std::string& other);
    bool verifies;
};

std::string Same(const std::string& s) {
    return s;
}

const Case kCases[] = {
    {"good", Same, Same, [](const std::string& s, const std::string&) { return s; }, true},
    {"signer among several keys", Same, Same,
     [](const std::string& s, const std::string& o) { return o + ", " + s + ";"; }, true},
    {"upper-case hex", Same, Same,
     [](const std::string& s, const std::string&) {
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
    const std::string signature = Sign(kPackage, signer);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto keys = ParseTrustedKeys(c.keys(signer.Hex(), other.Hex()));
        EXPECT_EQ(VerifySignature(c.message(kPackage), c.signature(signature), keys), c.verifies);
    }
}

TEST(PackageSignatureTest, ChecksTheFileAsWrittenAndRefusesOneTooLargeOrMissing) {
    const KeyPair signer = MakeKeys();
    const auto keys = ParseTrustedKeys(signer.Hex());
    const auto file = std::filesystem::temp_directory_path() /
                      ("package-signature-" + std::to_string(::getpid()) + ".sh");
    std::ofstream(file, std::ios::binary) << kPackage;
    const std::string signature = Sign(kPackage, signer);
    EXPECT_TRUE(VerifyFileSignature(file, signature, keys, 1024));
    EXPECT_FALSE(VerifyFileSignature(file, signature, keys, kPackage.size() - 1));
    std::ofstream(file, std::ios::binary | std::ios::app) << "# appended\n";
    EXPECT_FALSE(VerifyFileSignature(file, signature, keys, 1024));
    std::filesystem::remove(file);
    EXPECT_FALSE(VerifyFileSignature(file, signature, keys, 1024));
}

} // namespace
} // namespace orbisend
