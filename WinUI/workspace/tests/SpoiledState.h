// A work area's state file spoiled as disks and other versions spoil them:
// another version's schema, bytes that were never a database, a file cut
// short by a full disk or a copy that stopped.
#pragma once

#include "workspace/WorkAreaStore.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace orbisend::test {

enum class Spoil { NewerVersion, RandomBytes, CutShort };

struct SpoilCase {
    const char* name;
    Spoil spoil;
    StoredState state; // what reading it finds
};

inline const std::vector<SpoilCase>& SpoilCases() {
    static const std::vector<SpoilCase> cases = {
        {"user_version 99", Spoil::NewerVersion, StoredState::Newer},
        {"random bytes", Spoil::RandomBytes, StoredState::Damaged},
        {"cut to 3000 bytes", Spoil::CutShort, StoredState::Damaged},
    };
    return cases;
}

// Writes `items` to the state file in `folder`, then spoils it.
inline void SpoilState(const std::filesystem::path& folder, const std::vector<SavedItem>& items,
                       Spoil spoil) {
    const std::filesystem::path file = folder / WorkAreaStore::kFileName;
    if (spoil == Spoil::RandomBytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::uint32_t x = 2463534242u;
        for (int i = 0; i < 16384; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            out.put(static_cast<char>(x));
        }
        return;
    }
    // Enough rows that the file is longer than what is cut off.
    std::vector<SavedItem> many = items;
    while (many.size() < 300) {
        SavedItem filler;
        filler.path = "/photos/filler" + std::to_string(many.size()) + ".jpg";
        many.push_back(filler);
    }
    WorkAreaStore(folder).Save(many);
    if (spoil == Spoil::CutShort) {
        std::filesystem::resize_file(file, 3000);
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace orbisend::test
