// The state of one window's work area, kept in a small SQLite file in its
// working folder while the window runs, so that a crash, a kill or a logout
// does not take the user's pictures, products, quantities and crops along:
// the next start takes the items back from it. An end that discards the
// work area empties it, and the folder goes with it. Plain C++, no member
// throws.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::sqlite {
class SqliteDatabase;
}

namespace orbisend {

// One item as the work area holds it, in list order.
struct SavedItem {
    std::string path;         // what the image reads: the user's file or its working copy
    std::string originalPath; // the user's file behind a working copy; empty without
    std::int32_t productId = 0;
    std::uint32_t quantity = 1;
    bool colorCorrection = true;
    bool whiteBorders = false;
    bool useVariableWidth = false;
    // Where the crop bars moved the printed part, in image pixels; only
    // when they did (else the print is centred).
    bool cropMoved = false;
    IntRect clip; // of the turned picture
    // How far the user turned the picture clockwise: 0, 90, 180 or 270.
    std::int32_t rotation = 0;

    friend bool operator==(const SavedItem&, const SavedItem&) = default;
};

// What a state file held when it was read.
enum class StoredState {
    None,    // no state file, or one without a state (a start that wrote nothing)
    Read,    // the items came back
    Damaged, // not a database, or one cut short or broken
    Newer,   // written by a newer version of the program
};

struct LoadedWork {
    StoredState state = StoredState::None;
    std::vector<SavedItem> items;
};

// A state file that could not be read, renamed aside rather than lost.
struct SetAsideState {
    std::filesystem::path file;
    bool newer = false; // written by a newer version; else damaged
};

class WorkAreaStore {
public:
    static constexpr const char* kFileName = "WorkArea.sqlite";

    // Opens (creating when missing) the state file in `folder`.
    explicit WorkAreaStore(const std::filesystem::path& folder);
    ~WorkAreaStore();
    WorkAreaStore(const WorkAreaStore&) = delete;
    WorkAreaStore& operator=(const WorkAreaStore&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Error() const { return error_; }

    // Replaces the stored items in one transaction: a crash midway leaves
    // the previous state whole.
    bool Save(const std::vector<SavedItem>& items);

    // The items stored in `folder`, and whether the file could be read;
    // without creating one. A file that cannot be read stays as it is.
    static LoadedWork Read(const std::filesystem::path& folder);
    // Only the items: none when there is no state file or it cannot be read.
    static std::vector<SavedItem> Load(const std::filesystem::path& folder);
    // Whether `name` is the state file or one of its journals.
    static bool IsStoreFile(const std::string& name);

private:
    std::unique_ptr<lumetra::sqlite::SqliteDatabase> db_;
    std::string error_;
};

} // namespace orbisend
