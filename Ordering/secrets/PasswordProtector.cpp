#include "orbisend/ordering/PasswordProtector.h"

#include "lumetra/UniqueFd.h"
#include "lumetra/WholeTransfer.h"
#include "orbisend/ordering/PrivateFolder.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <lumetra/Text.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbisend {

using lumetra::TransferWhole;
using lumetra::UniqueFd;

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;
constexpr std::size_t kLengthBytes = 2;
constexpr std::size_t kHeaderBytes = kLengthBytes + crypto_secretbox_NONCEBYTES;

// Clears a secret when it goes out of scope, whichever way that happens.
template <class T> struct Wiped {
    T value{};
    ~Wiped() { sodium_memzero(value.data(), value.size() * sizeof(value[0])); }
};

bool ReadExactly(int fd, unsigned char* out, std::size_t size) {
    return TransferWhole(
        size, [&](std::size_t done, std::size_t left) { return ::read(fd, out + done, left); });
}

bool WriteExactly(int fd, const unsigned char* data, std::size_t size) {
    return TransferWhole(
        size, [&](std::size_t done, std::size_t left) { return ::write(fd, data + done, left); });
}

// 1 read, 0 missing, -1 unusable.
int ReadKey(const std::filesystem::path& file, Key* key) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid())
        return errno == ENOENT ? 0 : -1;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != static_cast<off_t>(key->size())) {
        return -1;
    }
    return ReadExactly(fd.Get(), key->data(), key->size()) ? 1 : -1;
}

// Writes a new key under a temporary name and links it into place, so two
// processes starting at once end up with the same key.
bool CreateKey(const std::filesystem::path& file, Key* key) {
    if (!CreatePrivateFolders(file.parent_path()))
        return false;
    std::string temporary = file.string() + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.Valid())
        return false;
    ::fchmod(fd.Get(), 0600);
    randombytes_buf(key->data(), key->size());
    bool written = WriteExactly(fd.Get(), key->data(), key->size()) && ::fsync(fd.Get()) == 0;
    bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
    int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked)
        return true;
    return written && linkError == EEXIST && ReadKey(file, key) == 1;
}

bool GetKey(const std::filesystem::path& file, bool create, Key* key) {
    if (sodium_init() < 0)
        return false;
    int state = ReadKey(file, key);
    if (state == 1)
        return true;
    return state == 0 && create && CreateKey(file, key);
}

} // namespace

std::filesystem::path PasswordProtector::DefaultKeyFile() {
    std::filesystem::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/') {
        base = data;
    } else if (home && home[0] == '/') {
        base = std::filesystem::path(home) / ".local/share";
    } else {
        return {};
    }
    return base / "Lumetra/Client/1.0/UserKey";
}

HRESULT PasswordProtector::Protect(std::string_view password, ProtectedPassword* field) const {
    if (!field)
        return lumetra::E_INVALIDARG;
    try {
        Wiped<std::u16string> text;
        text.value = lumetra::Utf8ToUtf16(lumetra::Utf16Prefix(password, kMaxPasswordUnits));
        if (text.value.size() > kMaxProtectedUnits)
            return kErrorMoreData;

        Wiped<std::vector<unsigned char>> plain;
        plain.value.resize((text.value.size() + 1) * 2, 0);
        for (std::size_t i = 0; i < text.value.size(); ++i) {
            plain.value[2 * i] = static_cast<unsigned char>(text.value[i] & 0xFF);
            plain.value[2 * i + 1] = static_cast<unsigned char>(text.value[i] >> 8);
        }

        Wiped<Key> key;
        if (keyFile_.empty() || !GetKey(keyFile_, true, &key.value))
            return lumetra::E_FAIL;

        ProtectedPassword sealed{};
        std::size_t sealedSize = plain.value.size() + crypto_secretbox_MACBYTES;
        sealed[0] = static_cast<std::uint8_t>(sealedSize & 0xFF);
        sealed[1] = static_cast<std::uint8_t>(sealedSize >> 8);
        unsigned char* nonce = sealed.data() + kLengthBytes;
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        if (crypto_secretbox_easy(sealed.data() + kHeaderBytes, plain.value.data(),
                                  plain.value.size(), nonce, key.value.data()) != 0) {
            return lumetra::E_FAIL;
        }
        *field = sealed;
        return lumetra::S_OK;
    } catch (...) {
        return lumetra::E_POINTER;
    }
}

HRESULT PasswordProtector::Unprotect(const ProtectedPassword& field, std::string* password) const {
    if (!password)
        return lumetra::E_INVALIDARG;
    password->clear();
    try {
        std::size_t sealedSize = field[0] | (static_cast<std::size_t>(field[1]) << 8);
        if (sealedSize < crypto_secretbox_MACBYTES + 2 ||
            sealedSize > field.size() - kHeaderBytes) {
            return lumetra::E_FAIL;
        }
        Wiped<Key> key;
        if (keyFile_.empty() || !GetKey(keyFile_, false, &key.value))
            return lumetra::E_FAIL;

        Wiped<std::vector<unsigned char>> plain;
        plain.value.resize(sealedSize - crypto_secretbox_MACBYTES);
        if (crypto_secretbox_open_easy(plain.value.data(), field.data() + kHeaderBytes, sealedSize,
                                       field.data() + kLengthBytes, key.value.data()) != 0) {
            return lumetra::E_FAIL;
        }
        Wiped<std::u16string> text;
        for (std::size_t i = 0; i + 1 < plain.value.size(); i += 2) {
            char16_t unit = static_cast<char16_t>(plain.value[i] | (plain.value[i + 1] << 8));
            if (unit == 0)
                break;
            text.value.push_back(unit);
        }
        *password = lumetra::Utf16ToUtf8(text.value);
        return lumetra::S_OK;
    } catch (...) {
        password->clear();
        return lumetra::E_POINTER;
    }
}

} // namespace orbisend
