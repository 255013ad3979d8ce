#include "orbisend/ordering/SecretFile.h"

#include "lumetra/Text.h"
#include "orbisend/ordering/FileProblem.h"
#include "orbisend/ordering/OrderFailure.h"

#include <fstream>
#include <sys/stat.h>

namespace orbisend {

using lumetra::Format;

namespace {

// `path` as a word the shell reads back unchanged.
std::string ShellWord(const std::string& path) {
    bool plain = !path.empty();
    for (char c : path)
        plain &= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("_-./+,:@%=").find(c) != std::string_view::npos;
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string ReadSecretFile(const std::string& path, const std::string& what) {
    std::string label = "the " + what + " file " + path;
    if (std::string problem = FileProblem(path, "a " + what + " file", true); !problem.empty())
        throw OrderFailure(label + ": " + problem);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw OrderFailure(label + ": " + PathErrorText(errno));
    if ((info.st_mode & 077) != 0)
        throw OrderFailure(Format(
            "permissions %04o for '%s' are too open: the %s file must be readable by you alone; "
            "run chmod 600 %s",
            static_cast<unsigned>(info.st_mode & 07777), path.c_str(), what.c_str(),
            ShellWord(path).c_str()));

    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw OrderFailure("cannot read " + label);
    return ReadSecretText(in, label, what);
}

std::string ReadSecretText(std::istream& in, const std::string& label, const std::string& what) {
    std::string text(kSecretFileLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        throw OrderFailure("cannot read " + label);
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kSecretFileLimit)
        throw OrderFailure(Format("%s is larger than %zu KiB, too large for a %s file",
                                  label.c_str(), kSecretFileLimit / 1024, what.c_str()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace orbisend
