#include "WorkAreaStore.h"

#include "lumetra/sqlite/SqliteDatabase.h"
#include "lumetra/sqlite/SqliteStatement.h"
#include "lumetra/sqlite/SqliteTransaction.h"
#include "orbisend/ordering/OrderRecord.h"

#include <algorithm>
#include <stdexcept>

namespace orbisend {

using lumetra::sqlite::SqliteDatabase;
using lumetra::sqlite::SqliteStatement;
using lumetra::sqlite::SqliteTransaction;

namespace {

// A later version that changes the table raises it; a state of a version
// this program does not know is not taken back, and an older one is read as
// it was and brought up to date. Version 2: items.rotation.
constexpr std::int64_t kVersion = 2;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS items (
    position INTEGER PRIMARY KEY,
    path TEXT NOT NULL,
    original_path TEXT NOT NULL,
    product_id INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    color_correction INTEGER NOT NULL,
    white_borders INTEGER NOT NULL,
    variable_width INTEGER NOT NULL,
    crop_moved INTEGER NOT NULL,
    clip_left INTEGER NOT NULL, clip_top INTEGER NOT NULL,
    clip_right INTEGER NOT NULL, clip_bottom INTEGER NOT NULL,
    rotation INTEGER NOT NULL DEFAULT 0);
)";

constexpr const char* kFromVersion1 =
    "ALTER TABLE items ADD COLUMN rotation INTEGER NOT NULL DEFAULT 0";

std::int32_t Int32(const SqliteStatement& row, int column) {
    return static_cast<std::int32_t>(row.integer(column));
}

std::int64_t UserVersion(const SqliteDatabase& db) {
    SqliteStatement version(db, "PRAGMA user_version");
    return version.step() ? version.integer(0) : 0;
}

// A file cut short reads its header well and fails only on the pages it lost.
bool QuickCheckPasses(const SqliteDatabase& db) {
    SqliteStatement check(db, "PRAGMA quick_check");
    return check.step() && check.text(0) == "ok";
}

SavedItem ReadItem(const SqliteStatement& rows) {
    SavedItem item;
    item.path = rows.text(0);
    item.originalPath = rows.text(1);
    item.productId = Int32(rows, 2);
    item.quantity = static_cast<std::uint32_t>(std::max<std::int64_t>(rows.integer(3), 1));
    item.colorCorrection = rows.integer(4) != 0;
    item.whiteBorders = rows.integer(5) != 0;
    item.useVariableWidth = rows.integer(6) != 0;
    item.cropMoved = rows.integer(7) != 0;
    item.clip = {Int32(rows, 8), Int32(rows, 9), Int32(rows, 10), Int32(rows, 11)};
    item.rotation = NormalRotation(rows.integer(12));
    return item;
}

} // namespace

WorkAreaStore::WorkAreaStore(const std::filesystem::path& folder) {
    try {
        db_ = std::make_unique<SqliteDatabase>((folder / kFileName).string());
        db_->exec("PRAGMA journal_mode = WAL");
        // A killed process loses nothing committed; only a power cut may
        // lose the last write, never the file's consistency.
        db_->exec("PRAGMA synchronous = NORMAL");
        SqliteTransaction t(*db_);
        if (UserVersion(*db_) == 1)
            db_->exec(kFromVersion1);
        db_->exec(kSchema);
        db_->exec(("PRAGMA user_version = " + std::to_string(kVersion)).c_str());
        t.commit();
    } catch (const std::exception& e) {
        error_ = e.what();
        db_.reset();
    }
}

// Defined here because unique_ptr needs the complete SqliteDatabase to delete it, and the header
// only declares that class.
WorkAreaStore::~WorkAreaStore() = default;

bool WorkAreaStore::Save(const std::vector<SavedItem>& items) {
    if (!db_)
        return false;
    try {
        SqliteTransaction t(*db_);
        db_->exec("DELETE FROM items");
        SqliteStatement insert(
            *db_, "INSERT INTO items (position, path, original_path, product_id, quantity, "
                  "color_correction, white_borders, variable_width, crop_moved, clip_left, "
                  "clip_top, clip_right, clip_bottom, rotation) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        int position = 0;
        for (const SavedItem& item : items) {
            insert.reset()
                .bindAll(++position, item.path, item.originalPath, item.productId,
                         std::int64_t{item.quantity}, item.colorCorrection, item.whiteBorders,
                         item.useVariableWidth, item.cropMoved, item.clip.left, item.clip.top,
                         item.clip.right, item.clip.bottom, item.rotation)
                .run();
        }
        t.commit();
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}

LoadedWork WorkAreaStore::Read(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFileName;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_regular_file(file, error))
        return {};
    LoadedWork work;
    try {
        SqliteDatabase db(file.string());
        // A file that is no database fails here ("file is not a database").
        const std::int64_t version = UserVersion(db);
        if (version > kVersion)
            return {StoredState::Newer, {}};
        // A state file whose first write never ended holds nothing to take back.
        if (version == 0)
            return {};
        if (version < 1 || !QuickCheckPasses(db))
            return {StoredState::Damaged, {}};
        work.state = StoredState::Read;
        // Read without writing: a first version's file stays as it is until
        // the window that takes it back writes its own state.
        const std::string rotation = version == 1 ? "0" : "rotation";
        SqliteStatement rows(db, ("SELECT path, original_path, product_id, quantity, "
                                  "color_correction, white_borders, variable_width, crop_moved, "
                                  "clip_left, clip_top, clip_right, clip_bottom, " +
                                  rotation + " FROM items ORDER BY position")
                                     .c_str());
        while (rows.step()) {
            SavedItem item = ReadItem(rows);
            if (!item.path.empty())
                work.items.push_back(std::move(item));
        }
    } catch (const std::exception&) {
        // Whatever stops the reading, the file is of no use to this start;
        // the caller sets it aside rather than lose what it names.
        return {StoredState::Damaged, {}};
    }
    return work;
}

std::vector<SavedItem> WorkAreaStore::Load(const std::filesystem::path& folder) {
    return Read(folder).items;
}

bool WorkAreaStore::IsStoreFile(const std::string& name) {
    // WAL mode keeps the -wal and -shm files beside the database; -journal belongs to SQLite's
    // rollback mode.
    const std::string base = kFileName;
    return name == base || name == base + "-wal" || name == base + "-shm" ||
           name == base + "-journal";
}

} // namespace orbisend
