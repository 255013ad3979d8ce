#include "orbisend/ordering/OrderHistory.h"

#include "lumetra/sqlite/SqliteFileAside.h"
#include "lumetra/sqlite/SqliteStatement.h"
#include "lumetra/sqlite/SqliteTransaction.h"
#include "orbisend/ordering/ThisComputer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>

namespace orbisend {

using lumetra::sqlite::SqliteDatabase;
using lumetra::sqlite::SqliteStatement;
using lumetra::sqlite::SqliteTransaction;

namespace {

// Version 1: the first. Version 2: photos.working_copy. Version 3: the state "unknown" and
// orders.customer_secret. Version 4: photos.rotation. A later version that changes the tables
// raises it; this program sets aside a file of a version it does not know rather than guess at its
// meaning, and brings an older one up to date, keeping every stored value as it was.
constexpr std::int64_t kVersion = 4;

// The orders' columns, as the table is made afresh and when it moves to a new one.
constexpr const char* kOrdersTable = R"((
    id INTEGER PRIMARY KEY,
    number TEXT NOT NULL,
    root TEXT NOT NULL,
    service_id INTEGER NOT NULL,
    service_name TEXT NOT NULL,
    language TEXT NOT NULL,
    customer_user TEXT NOT NULL,
    placed_ms INTEGER NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('unfinished', 'confirmed', 'cancelled', 'unknown')),
    total INTEGER NOT NULL,
    currency TEXT NOT NULL,
    customer_secret TEXT NOT NULL DEFAULT '',
    computer TEXT NOT NULL DEFAULT ''))";

constexpr const char* kPhotosTable = R"(
CREATE TABLE IF NOT EXISTS photos (
    order_id INTEGER NOT NULL REFERENCES orders (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    path TEXT NOT NULL,
    client_image_id TEXT NOT NULL,
    display_name TEXT NOT NULL,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    quality INTEGER NOT NULL,
    white_borders INTEGER NOT NULL,
    variable_width INTEGER NOT NULL,
    color_correction INTEGER NOT NULL,
    clip_left INTEGER NOT NULL, clip_top INTEGER NOT NULL,
    clip_right INTEGER NOT NULL, clip_bottom INTEGER NOT NULL,
    canvas_left INTEGER NOT NULL, canvas_top INTEGER NOT NULL,
    canvas_right INTEGER NOT NULL, canvas_bottom INTEGER NOT NULL,
    server_image_name TEXT NOT NULL DEFAULT '',
    acknowledged_ms INTEGER NOT NULL DEFAULT 0,
    working_copy TEXT NOT NULL DEFAULT '',
    rotation INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (order_id, position));
)";

// The indexes serve the window's pages, newest first, and the unfinished orders a start
// offers to resume. An index changes no table: a file with or without them opens in any
// version of the program, whose writes keep them up to date.
constexpr const char* kIndexes = R"(
CREATE INDEX IF NOT EXISTS orders_by_number ON orders (number);
CREATE INDEX IF NOT EXISTS orders_by_placed ON orders (placed_ms, id);
CREATE INDEX IF NOT EXISTS orders_unfinished ON orders (placed_ms, id)
    WHERE state = 'unfinished';
)";

std::string Schema() {
    return std::string("CREATE TABLE IF NOT EXISTS orders ") + kOrdersTable + ";" + kIndexes +
           kPhotosTable;
}

constexpr const char* kFromVersion1 =
    "ALTER TABLE photos ADD COLUMN working_copy TEXT NOT NULL DEFAULT ''";

constexpr const char* kFromVersion3 =
    "ALTER TABLE photos ADD COLUMN rotation INTEGER NOT NULL DEFAULT 0";

// orders.computer came within version 4: a program of that version that does not know it
// neither reads it nor misses it (its statements name their columns, its orders get the
// empty default), so that both read the file, and the column is added where it is missing.
void AddComputerColumn(SqliteDatabase& db) {
    SqliteStatement columns(db,
                            "SELECT 1 FROM pragma_table_info('orders') WHERE name = 'computer'");
    if (!columns.step())
        db.exec("ALTER TABLE orders ADD COLUMN computer TEXT NOT NULL DEFAULT ''");
}

// A table's CHECK cannot be altered: the orders move to a new table that allows the new state,
// under their ids, which then takes the old one's name, so that the photos still name them
// (with the foreign keys off, dropping the old table takes no photo with it).
std::string FromVersion2() {
    return std::string("CREATE TABLE orders_version3 ") + kOrdersTable + R"(;
INSERT INTO orders_version3 (id, number, root, service_id, service_name, language,
                             customer_user, placed_ms, state, total, currency)
    SELECT id, number, root, service_id, service_name, language, customer_user, placed_ms,
           state, total, currency FROM orders;
DROP TABLE orders;
ALTER TABLE orders_version3 RENAME TO orders;
)";
}

constexpr const char* kOrderColumns =
    "SELECT id, number, root, service_id, service_name, language, customer_user, placed_ms, "
    "state, total, currency, customer_secret, computer";

constexpr const char* kPhotoColumns =
    "SELECT photos.order_id, path, client_image_id, display_name, product_id, product_name, "
    "quantity, width, height, quality, white_borders, variable_width, color_correction, "
    "clip_left, clip_top, clip_right, clip_bottom, canvas_left, canvas_top, canvas_right, "
    "canvas_bottom, server_image_name, acknowledged_ms, working_copy, rotation";

bool MakePrivateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    if (!folder.has_parent_path() || folder.parent_path() == folder)
        return false;
    if (!MakePrivateFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), S_IRWXU) == 0 || std::filesystem::is_directory(folder, ec);
}

OrderRecord ReadOrder(const SqliteStatement& row) {
    OrderRecord o;
    o.id = row.integer(0);
    o.number = row.text(1);
    o.root = row.text(2);
    o.serviceId = static_cast<std::int32_t>(row.integer(3));
    o.serviceName = row.text(4);
    o.language = row.text(5);
    o.customerUser = row.text(6);
    o.placedMs = row.integer(7);
    o.state = OrderStateFromName(row.text(8)).value_or(OrderState::Unfinished);
    o.total = row.integer(9);
    o.currency = row.text(10);
    o.customerSecret = row.text(11);
    o.computer = row.text(12);
    return o;
}

// A row of kPhotoColumns; column 0 is the order's id.
PhotoRecord ReadPhoto(const SqliteStatement& row) {
    PhotoRecord p;
    auto i32 = [&](int c) { return static_cast<std::int32_t>(row.integer(c)); };
    auto u32 = [&](int c) { return static_cast<std::uint32_t>(row.integer(c)); };
    p.path = row.text(1);
    p.clientImageId = row.text(2);
    p.displayName = row.text(3);
    p.productId = i32(4);
    p.productName = row.text(5);
    p.quantity = i32(6);
    p.width = u32(7);
    p.height = u32(8);
    p.quality = u32(9);
    p.whiteBorders = row.integer(10) != 0;
    p.variableWidth = row.integer(11) != 0;
    p.colorCorrection = row.integer(12) != 0;
    p.clip = {i32(13), i32(14), i32(15), i32(16)};
    p.canvas = {i32(17), i32(18), i32(19), i32(20)};
    p.serverImageName = row.text(21);
    p.acknowledgedMs = row.integer(22);
    p.workingCopy = row.text(23);
    p.rotation = NormalRotation(i32(24));
    return p;
}

std::optional<OrderRecord> First(std::optional<std::vector<OrderRecord>> list) {
    if (!list || list->empty())
        return std::nullopt;
    return std::move(list->front());
}

} // namespace

std::filesystem::path OrderHistory::DefaultFile() {
    std::filesystem::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        base = data;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".local/share";
    else
        return {};
    return base / "Lumetra/Client/1.0/OrderHistory.sqlite";
}

OrderHistory::OrderHistory(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) {
        notice_ = "The order history is not kept: there is no data folder (set HOME or "
                  "XDG_DATA_HOME).";
        return;
    }
    if (!MakePrivateFolders(file_.parent_path())) {
        notice_ = "The order history is not kept: cannot make the folder " +
                  file_.parent_path().string() + ".";
        return;
    }
    const std::filesystem::path wanted = file_;
    if (open())
        return;
    // One try with a fresh file after setting the unreadable one aside.
    if (!file_.empty() && open())
        return;
    db_.reset();
    notice_ = "The order history " + wanted.string() + " cannot be opened: " + error_;
}

OrderHistory::~OrderHistory() = default;

std::string OrderHistory::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool OrderHistory::open() {
    bool fresh = !std::filesystem::exists(file_);
    bool damaged = false;
    try {
        db_ = std::make_unique<SqliteDatabase>(file_.string());
        // A file that is no database fails here ("file is not a database").
        std::int64_t found = 0;
        {
            SqliteStatement version(*db_, "PRAGMA user_version");
            found = version.step() ? version.integer(0) : 0;
        }
        if (found > kVersion) {
            db_.reset();
            setAside("newer");
            notice_ = "The order history was written by a newer version of the program; it "
                      "was kept as " +
                      notice_ + " and a new history was started.";
            return false;
        }
        {
            SqliteStatement check(*db_, "PRAGMA quick_check");
            if (!check.step() || check.text(0) != "ok") {
                damaged = true;
                throw std::runtime_error("the database is damaged");
            }
        }
        db_->exec("PRAGMA journal_mode = WAL");
        db_->exec("PRAGMA synchronous = FULL");
        {
            // Before the foreign keys are on: moving the orders table must not take the
            // photos with it.
            SqliteTransaction t(*db_);
            if (found == 1)
                db_->exec(kFromVersion1);
            if (found == 1 || found == 2)
                db_->exec(FromVersion2().c_str());
            if (found >= 1 && found <= 3)
                db_->exec(kFromVersion3);
            db_->exec(Schema().c_str());
            AddComputerColumn(*db_);
            db_->exec(("PRAGMA user_version = " + std::to_string(kVersion)).c_str());
            t.commit();
        }
        db_->exec("PRAGMA foreign_keys = ON");
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        if (db_) {
            const int code = sqlite3_errcode(db_->handle());
            damaged |= code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        }
        db_.reset();
        // A file another program holds locked, a full disk or a folder without rights is
        // no reason to put the user's history aside: it stays closed for this run.
        if (fresh || !damaged) {
            file_.clear();
            return false;
        }
        setAside("damaged");
        notice_ = "The order history was damaged; it was kept as " + notice_ +
                  " and a new history was started.";
        return false;
    }
}

// The file goes aside with its journals, named after why and when.
void OrderHistory::setAside(const char* why) {
    std::error_code ec;
    const std::filesystem::path aside = lumetra::sqlite::SetFileAside(file_, file_, why, ec);
    if (ec) {
        error_ = "cannot set the unreadable file aside: " + ec.message();
        file_.clear();
    }
    notice_ = aside.string();
}

template <class Work> bool OrderHistory::write(Work&& work) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        error_ = "the order history is not open";
        return false;
    }
    try {
        SqliteTransaction t(*db_);
        work();
        t.commit();
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}

std::int64_t OrderHistory::add(const OrderRecord& o) {
    std::int64_t id = 0;
    const bool ok = write([&] { id = insert(o); });
    return ok ? id : 0;
}

// The order and its photos go in and out again in one committed transaction: the disk has
// taken every page the record needs (a full disk or a file size limit fails it), and those
// pages stay in the file, free, for the record itself.
bool OrderHistory::canRecord(const OrderRecord& like) {
    return write([&] {
        const std::int64_t id = insert(like);
        SqliteStatement(*db_, "DELETE FROM photos WHERE order_id = ?").bindAll(id).run();
        SqliteStatement(*db_, "DELETE FROM orders WHERE id = ?").bindAll(id).run();
    });
}

std::int64_t OrderHistory::insert(const OrderRecord& o) {
    SqliteStatement(*db_, "INSERT INTO orders (number, root, service_id, service_name, "
                          "language, customer_user, placed_ms, state, total, currency, "
                          "customer_secret, computer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(o.number, o.root, o.serviceId, o.serviceName, o.language, o.customerUser,
                 o.placedMs, OrderStateName(o.state), o.total, o.currency, o.customerSecret,
                 o.computer.empty() ? ThisComputer() : o.computer)
        .run();
    const std::int64_t id = db_->lastInsertId();
    int position = 0;
    for (const PhotoRecord& p : o.photos) {
        SqliteStatement(*db_,
                        "INSERT INTO photos (order_id, position, path, client_image_id, "
                        "display_name, product_id, product_name, quantity, width, height, "
                        "quality, white_borders, variable_width, color_correction, clip_left, "
                        "clip_top, clip_right, clip_bottom, canvas_left, canvas_top, "
                        "canvas_right, canvas_bottom, server_image_name, acknowledged_ms, "
                        "working_copy, rotation) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?)")
            .bindAll(id, ++position, p.path, p.clientImageId, p.displayName, p.productId,
                     p.productName, p.quantity, std::int64_t{p.width}, std::int64_t{p.height},
                     std::int64_t{p.quality}, p.whiteBorders, p.variableWidth, p.colorCorrection,
                     p.clip.left, p.clip.top, p.clip.right, p.clip.bottom, p.canvas.left,
                     p.canvas.top, p.canvas.right, p.canvas.bottom, p.serverImageName,
                     p.acknowledgedMs, p.workingCopy, p.rotation)
            .run();
    }
    return id;
}

bool OrderHistory::acknowledge(std::int64_t orderId, const std::string& clientImageId,
                               const std::string& serverImageName, std::int64_t whenMs) {
    return write([&] {
        SqliteStatement(*db_, "UPDATE photos SET server_image_name = ?, acknowledged_ms = ? "
                              "WHERE order_id = ? AND client_image_id = ?")
            .bindAll(serverImageName, whenMs, orderId, clientImageId)
            .run();
        if (db_->changes() == 0)
            throw std::runtime_error("no photo " + clientImageId + " in order " +
                                     std::to_string(orderId));
    });
}

bool OrderHistory::setState(std::int64_t orderId, OrderState state) {
    return write([&] {
        SqliteStatement(*db_, "UPDATE orders SET state = ? WHERE id = ?")
            .bindAll(OrderStateName(state), orderId)
            .run();
        if (db_->changes() == 0)
            throw std::runtime_error("no order " + std::to_string(orderId));
    });
}

std::optional<std::vector<OrderRecord>>
OrderHistory::ordersAfter(std::optional<OrderListPlace> after, std::size_t count) const {
    const auto limit = static_cast<std::int64_t>(std::min<std::size_t>(count, INT64_MAX));
    if (!after)
        return pick("1", [&](SqliteStatement& s) { s.bindAll(limit); });
    return pick("(placed_ms, id) < (?, ?)",
                [&](SqliteStatement& s) { s.bindAll(after->placedMs, after->id, limit); });
}

std::vector<OrderRecord> OrderHistory::orders() const {
    return ordersAfter(std::nullopt, SIZE_MAX).value_or(std::vector<OrderRecord>{});
}

std::vector<OrderRecord> OrderHistory::unfinishedOf(const std::string& computer) const {
    return pick("state = 'unfinished' AND computer IN (?, '')",
                [&](SqliteStatement& s) { s.bindAll(computer, std::int64_t{-1}); })
        .value_or(std::vector<OrderRecord>{});
}

std::optional<OrderRecord> OrderHistory::order(std::int64_t id) const {
    return First(pick("id = ?", [&](SqliteStatement& s) { s.bindAll(id, 1); }));
}

std::optional<OrderRecord> OrderHistory::find(const std::string& number) const {
    return First(pick("number = ?", [&](SqliteStatement& s) { s.bindAll(number, 1); }));
}

// The orders `where` picks, newest first, with their photos: one query for the orders and one
// for all their photos, in one consistent view. `bind` binds the parameters of `where`, then
// the most to pick (-1: all).
template <class Bind>
std::optional<std::vector<OrderRecord>> OrderHistory::pick(const char* where, Bind&& bind) const {
    std::lock_guard lock(mutex_);
    if (!db_) {
        error_ = "the order history is not open";
        return std::nullopt;
    }
    const std::string picked =
        std::string(" FROM orders WHERE ") + where + " ORDER BY placed_ms DESC, id DESC LIMIT ?";
    try {
        SqliteTransaction t(*db_, false);
        std::vector<OrderRecord> list;
        SqliteStatement row(*db_, kOrderColumns + picked);
        bind(row);
        while (row.step())
            list.push_back(ReadOrder(row));
        if (!list.empty())
            readPhotos(picked, std::forward<Bind>(bind), list);
        t.commit();
        return list;
    } catch (const std::exception& e) {
        error_ = e.what();
        return std::nullopt;
    }
}

// The photos of the orders `picked` chose, in their places. The CROSS JOIN keeps the picked
// orders the outer loop, each looking its photos up by key, however many the table holds.
template <class Bind>
void OrderHistory::readPhotos(const std::string& picked, Bind&& bind,
                              std::vector<OrderRecord>& list) const {
    std::unordered_map<std::int64_t, std::size_t> place;
    for (std::size_t i = 0; i < list.size(); ++i)
        place.emplace(list[i].id, i);
    SqliteStatement row(*db_, std::string(kPhotoColumns) + " FROM (SELECT id" + picked +
                                  ") AS picked CROSS JOIN photos ON photos.order_id = picked.id "
                                  "ORDER BY photos.order_id, photos.position");
    bind(row);
    while (row.step())
        if (auto found = place.find(row.integer(0)); found != place.end())
            list[found->second].photos.push_back(ReadPhoto(row));
}

} // namespace orbisend
