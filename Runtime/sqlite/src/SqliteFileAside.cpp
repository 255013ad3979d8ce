#include "lumetra/sqlite/SqliteFileAside.h"

#include <ctime>
#include <string>

namespace lumetra::sqlite {

namespace {

// Basic ISO 8601 without separators: file names sort by time and hold no colon.
std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

} // namespace

std::filesystem::path SetFileAside(const std::filesystem::path& file,
                                   const std::filesystem::path& base, std::string_view why,
                                   std::error_code& error) {
    std::filesystem::path aside = base;
    aside += "." + std::string(why) + "-" + Stamp();
    // The journals first: a file without them is still whole where it was.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path journal = file;
        journal += suffix;
        std::filesystem::path journalAside = aside;
        journalAside += suffix;
        std::error_code ignored;
        if (std::filesystem::exists(journal, ignored))
            std::filesystem::rename(journal, journalAside, ignored);
    }
    std::filesystem::rename(file, aside, error);
    return aside;
}

} // namespace lumetra::sqlite
