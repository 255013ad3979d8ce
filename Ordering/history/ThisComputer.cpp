#include "orbisend/ordering/ThisComputer.h"

#include <fstream>
#include <limits.h>
#include <sodium.h>
#include <unistd.h>

namespace orbisend {

namespace {

std::string FirstLineOf(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string Hashed(const std::string& id) {
    static constexpr char kKey[] = "Orbisend order history computer";
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(id.data()),
                       id.size(), reinterpret_cast<const unsigned char*>(kKey), sizeof kKey - 1);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string Find() {
    if (sodium_init() < 0)
        return {};
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = FirstLineOf(file);
        if (!id.empty())
            return Hashed(id);
    }
    const std::string host = HostName();
    return host.empty() ? std::string() : Hashed("host:" + host);
}

} // namespace

std::string ThisComputer() {
    static const std::string computer = Find();
    return computer;
}

} // namespace orbisend
