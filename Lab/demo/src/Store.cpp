/*
 * Keeps customers, sessions, orders, items and upload records in one SQLite database and turns
 * rows into records and back. Apart from the constructor, createSchema, readOrder and itemsOf,
 * each method holds mutex_ for its whole run, so threads take turns on the one connection. An
 * order is created empty, gets its items, then one upload per item, and is closed with its totals.
 * Image files are not touched here: the table holds bare file names, the uploads folder is put in
 * front on the way out, and paths no longer referenced go back to the caller.
 */
#include "Store.h"

#include "lumetra/sqlite/SqliteStatement.h"
#include "lumetra/sqlite/SqliteTransaction.h"

#include <set>

namespace lumetra::lab::demo {

using sqlite::SqliteTransaction;

namespace {

// Runs at each start, so the statements must be harmless on a filled database. IF NOT EXISTS
// leaves an existing table as it is, which means a column added here does not reach older
// databases. SQLite keeps foreign_keys per connection, so it has to be switched on each time. The
// sequence row must come after the orders table, because SQLite creates sqlite_sequence with the
// first AUTOINCREMENT table; with seq at 100000 the first order gets id 100001.
constexpr const char* kSchema = R"(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY, user_name TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,
    title TEXT NOT NULL, gender INTEGER NOT NULL, first_name TEXT NOT NULL,
    last_name TEXT NOT NULL, address1 TEXT NOT NULL, address2 TEXT NOT NULL, city TEXT NOT NULL,
    zip TEXT NOT NULL, state TEXT NOT NULL, country TEXT NOT NULL, phone TEXT NOT NULL,
    fax TEXT NOT NULL, email TEXT NOT NULL, remember INTEGER NOT NULL,
    no_email INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
    digest TEXT PRIMARY KEY, account TEXT NOT NULL, service_id INTEGER NOT NULL,
    language TEXT NOT NULL, oem_id INTEGER NOT NULL, software_id INTEGER NOT NULL,
    client_version TEXT NOT NULL, created_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL,
    closed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS session_customers (
    digest TEXT NOT NULL, customer_id INTEGER NOT NULL REFERENCES customers(id),
    PRIMARY KEY (digest, customer_id));
CREATE TABLE IF NOT EXISTS orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT, session_digest TEXT NOT NULL,
    service_id INTEGER NOT NULL, customer_id INTEGER NOT NULL REFERENCES customers(id),
    state TEXT NOT NULL, delivery_id INTEGER NOT NULL, payment_id INTEGER NOT NULL,
    promo_code TEXT NOT NULL, card_last4 TEXT NOT NULL DEFAULT '',
    card_expiry TEXT NOT NULL DEFAULT '', card_holder TEXT NOT NULL DEFAULT '',
    card_verified INTEGER NOT NULL DEFAULT 0, original_bytes INTEGER NOT NULL DEFAULT 0,
    uploaded_bytes INTEGER NOT NULL DEFAULT 0, upload_ms INTEGER NOT NULL DEFAULT 0,
    closed_ms INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS items (
    order_id INTEGER NOT NULL REFERENCES orders(id), position INTEGER NOT NULL,
    product_id INTEGER NOT NULL, quantity INTEGER NOT NULL, client_image_id TEXT NOT NULL,
    display_name TEXT NOT NULL, optimization INTEGER NOT NULL, image_width INTEGER NOT NULL,
    image_height INTEGER NOT NULL, image_bytes INTEGER NOT NULL,
    quality_index INTEGER NOT NULL, variable_width INTEGER NOT NULL,
    white_borders INTEGER NOT NULL,
    PRIMARY KEY (order_id, position), UNIQUE (order_id, client_image_id));
CREATE TABLE IF NOT EXISTS uploads (
    img_id TEXT PRIMARY KEY, order_id INTEGER NOT NULL, position INTEGER NOT NULL,
    file_name TEXT NOT NULL, size INTEGER NOT NULL, original_name TEXT NOT NULL,
    created_ms INTEGER NOT NULL, UNIQUE (order_id, position),
    FOREIGN KEY (order_id, position) REFERENCES items(order_id, position));
-- Order numbers look like order numbers from the first on.
INSERT INTO sqlite_sequence (name, seq)
    SELECT 'orders', 100000 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'orders');
)";

// ReadCustomer picks these by position, so a column added or moved here must be changed there too:
// index 0 is id, 4 is gender, 17 is no_email.
constexpr const char* kCustomerColumns =
    "id, password_hash, user_name, title, gender, first_name, last_name, address1, address2, "
    "city, zip, state, country, phone, fax, email, remember, no_email";

// Expects a row selected with kCustomerColumns on which step() has just returned true.
CustomerRecord ReadCustomer(const SqliteStatement& row) {
    CustomerRecord c;
    c.id = row.integer(0);
    c.passwordHash = row.text(1);
    StoredCustomer& d = c.data;
    d.userName = row.text(2);
    d.title = row.text(3);
    d.gender = static_cast<int>(row.integer(4));
    d.firstName = row.text(5);
    d.lastName = row.text(6);
    d.address1 = row.text(7);
    d.address2 = row.text(8);
    d.city = row.text(9);
    d.zip = row.text(10);
    d.state = row.text(11);
    d.countryCode = row.text(12);
    d.phone = row.text(13);
    d.fax = row.text(14);
    d.email = row.text(15);
    // SQLite has no boolean column type; flags are stored as integers, and anything but 0 reads as
    // true.
    d.rememberMe = row.integer(16) != 0;
    d.noEmail = row.integer(17) != 0;
    return c;
}

// The prefixes oblige the query to name orders o and customers c and to join them. readOrder
// relies on the positions, from o.id at 0 over c.user_name at 6 to o.upload_ms at 15.
constexpr const char* kOrderColumns =
    "o.id, o.session_digest, o.customer_id, o.card_holder, o.state, o.service_id, c.user_name, "
    "o.delivery_id, o.payment_id, o.promo_code, o.card_last4, o.card_expiry, o.card_verified, "
    "o.original_bytes, o.uploaded_bytes, o.upload_ms";

} // namespace

Store::Store(const std::string& databaseFile, std::string uploadsFolder)
    : databaseFile_(databaseFile), uploadsFolder_(std::move(uploadsFolder)), db_(databaseFile) {
    // With a write-ahead log, readers on other connections are not blocked by a writer. NORMAL
    // syncs less often: a power cut may lose the latest commits but does not corrupt the database.
    db_.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    createSchema();
}

void Store::createSchema() {
    db_.exec(kSchema);
}

// The closed flag of the record is not written; the column's default of 0 makes each new session
// open.
void Store::createSession(const SessionRecord& s) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "INSERT INTO sessions (digest, account, service_id, language, oem_id, "
                         "software_id, client_version, created_ms, expires_ms) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(s.digest, s.account, s.serviceId, s.language, s.oemId, s.softwareId,
                 s.clientVersion, s.createdMs, s.expiresMs)
        .run();
}

// Hands out closed and expired sessions as well, and leaves the judgement to the caller.
// SessionLogout depends on that to tell an ended session from an unknown one.
std::optional<SessionRecord> Store::session(const std::string& digest) const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_, "SELECT digest, account, service_id, language, oem_id, software_id, "
                             "client_version, created_ms, expires_ms, closed FROM sessions "
                             "WHERE digest = ?");
    row.bindAll(digest);
    if (!row.step()) {
        return std::nullopt;
    }
    // Filled by position, so the order of the columns in the SELECT must match the order of the
    // fields in SessionRecord.
    return SessionRecord{row.text(0),
                         row.text(1),
                         static_cast<int>(row.integer(2)),
                         row.text(3),
                         static_cast<int>(row.integer(4)),
                         row.integer(5),
                         row.text(6),
                         row.integer(7),
                         row.integer(8),
                         row.integer(9) != 0};
}

void Store::touchSession(const std::string& digest, std::int64_t expiresMs) {
    std::lock_guard lock(mutex_);
    // The closed test matters because the lock is released between a caller's session() and this
    // call: a session closed in between matches no row and is not prolonged.
    SqliteStatement(db_, "UPDATE sessions SET expires_ms = ? WHERE digest = ? AND closed = 0")
        .bindAll(expiresMs, digest)
        .run();
}

void Store::closeSession(const std::string& digest) {
    std::lock_guard lock(mutex_);
    // The row stays in the table, so a second logout can still be recognised as such.
    SqliteStatement(db_, "UPDATE sessions SET closed = 1 WHERE digest = ?").bindAll(digest).run();
}

std::size_t Store::openSessions(std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    // Uses the same limit as SessionGate::Open, where a session whose expiry equals nowMs no
    // longer counts.
    SqliteStatement row(db_, "SELECT COUNT(*) FROM sessions WHERE closed = 0 AND expires_ms > ?");
    row.bindAll(nowMs);
    // COUNT gives one row even for an empty table, so there is no "no row" case to handle.
    row.step();
    return static_cast<std::size_t>(row.integer(0));
}

void Store::signIn(const std::string& digest, std::int64_t customerId) {
    std::lock_guard lock(mutex_);
    // The pair is the primary key, so signing the same customer in again is ignored instead of
    // failing. One session may hold several customers.
    SqliteStatement(db_, "INSERT OR IGNORE INTO session_customers (digest, customer_id) "
                         "VALUES (?, ?)")
        .bindAll(digest, customerId)
        .run();
}

bool Store::signedIn(const std::string& digest, std::int64_t customerId) const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_, "SELECT 1 FROM session_customers WHERE digest = ? AND "
                             "customer_id = ?");
    row.bindAll(digest, customerId);
    return row.step();
}

// Stores a new customer and writes the id, and a made-up user name if none was given, back into
// *c. Returns nothing when the chosen name is taken; *c is then unchanged.
std::optional<std::int64_t> Store::createCustomer(CustomerRecord* c) {
    std::lock_guard lock(mutex_);
    SqliteTransaction transaction(db_);
    StoredCustomer& d = c->data;
    if (!d.userName.empty()) {
        // Looked up first so that a taken name becomes an ordinary empty result instead of a
        // violation of the UNIQUE rule on user_name.
        SqliteStatement taken(db_, "SELECT 1 FROM customers WHERE user_name = ?");
        taken.bindAll(d.userName);
        if (taken.step()) {
            return std::nullopt;
        }
    }
    // A user name of our own must not meet one a customer chose: take a placeholder first.
    std::string placeholder = d.userName.empty() ? "\x01pending" : d.userName;
    // The made-up name contains the id, which exists only after the insert, while user_name must
    // be filled and unique from the start. The placeholder bridges that gap and is replaced before
    // the commit.
    SqliteStatement(db_, "INSERT INTO customers (password_hash, user_name, title, gender, "
                         "first_name, last_name, address1, address2, city, zip, state, country, "
                         "phone, fax, email, remember, no_email) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(c->passwordHash, placeholder, d.title, d.gender, d.firstName, d.lastName,
                 d.address1, d.address2, d.city, d.zip, d.state, d.countryCode, d.phone, d.fax,
                 d.email, d.rememberMe, d.noEmail)
        .run();
    // Read while the lock is still held, so no other thread's insert on this connection can come
    // between and change the value.
    c->id = db_.lastInsertId();
    // Skipped when the customer chose a name. Otherwise tries names until one is free: id 7 gives
    // "lab7", then "lab100007", then "lab200007".
    for (int attempt = 0; d.userName.empty(); ++attempt) {
        std::string name = "lab" + std::to_string(c->id + attempt * 100000);
        SqliteStatement taken(db_, "SELECT 1 FROM customers WHERE user_name = ?");
        taken.bindAll(name);
        if (!taken.step()) {
            SqliteStatement(db_, "UPDATE customers SET user_name = ? WHERE id = ?")
                .bindAll(name, c->id)
                .run();
            // Also ends the loop, whose condition is an empty user name.
            d.userName = name;
        }
    }
    transaction.commit();
    return c->id;
}

// SQLite compares text by exact bytes unless told otherwise, so "Lab7" does not find "lab7".
std::optional<CustomerRecord> Store::customer(const std::string& userName) const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_, std::string("SELECT ") + kCustomerColumns +
                                 " FROM customers WHERE user_name = ?");
    row.bindAll(userName);
    if (!row.step()) {
        return std::nullopt;
    }
    return ReadCustomer(row);
}

std::optional<CustomerRecord> Store::customer(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_,
                        std::string("SELECT ") + kCustomerColumns + " FROM customers WHERE id = ?");
    row.bindAll(id);
    if (!row.step()) {
        return std::nullopt;
    }
    return ReadCustomer(row);
}

// Leaves user name and password hash alone, even if d carries another user name. An unknown id
// matches no row and changes nothing.
void Store::updateCustomer(std::int64_t id, const StoredCustomer& d) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "UPDATE customers SET title = ?, gender = ?, first_name = ?, "
                         "last_name = ?, address1 = ?, address2 = ?, city = ?, zip = ?, "
                         "state = ?, country = ?, phone = ?, fax = ?, email = ?, remember = ?, "
                         "no_email = ? WHERE id = ?")
        .bindAll(d.title, d.gender, d.firstName, d.lastName, d.address1, d.address2, d.city, d.zip,
                 d.state, d.countryCode, d.phone, d.fax, d.email, d.rememberMe, d.noEmail, id)
        .run();
}

std::vector<StoredCustomer> Store::customers() const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_,
                        std::string("SELECT ") + kCustomerColumns + " FROM customers ORDER BY id");
    std::vector<StoredCustomer> all;
    while (row.step()) {
        // Only the data part is passed on; the id and the password hash stay behind.
        all.push_back(ReadCustomer(row).data);
    }
    return all;
}

// Writes the state as 'open' whatever o.order.state says, and ignores o.order.items, which have to
// be added through addItems. Card data and totals start at the column defaults. Returns the new
// order number.
std::int64_t Store::createOrder(const OrderRow& o) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "INSERT INTO orders (session_digest, service_id, customer_id, state, "
                         "delivery_id, payment_id, promo_code) VALUES (?, ?, ?, 'open', ?, ?, ?)")
        .bindAll(o.sessionDigest, o.order.serviceId, o.customerId, o.order.deliveryId,
                 o.order.paymentId, o.order.promoCode)
        .run();
    return db_.lastInsertId();
}

// Builds an order from a kOrderColumns row and fetches its items with a second query. Takes no
// lock, so the caller must hold mutex_.
OrderRow Store::readOrder(const SqliteStatement& row) const {
    OrderRow o;
    o.id = row.integer(0);
    o.sessionDigest = row.text(1);
    o.customerId = row.integer(2);
    o.cardHolder = row.text(3);
    StoredOrder& s = o.order;
    s.id = std::to_string(o.id);
    s.state = row.text(4);
    s.serviceId = static_cast<int>(row.integer(5));
    s.customerUserName = row.text(6);
    s.deliveryId = static_cast<int>(row.integer(7));
    s.paymentId = static_cast<int>(row.integer(8));
    s.promoCode = row.text(9);
    s.cardLast4 = row.text(10);
    s.cardExpiry = row.text(11);
    s.cardVerified = row.integer(12) != 0;
    s.originalBytes = static_cast<std::uint64_t>(row.integer(13));
    s.uploadedBytes = static_cast<std::uint64_t>(row.integer(14));
    s.uploadMilliseconds = static_cast<std::uint64_t>(row.integer(15));
    // Runs while the caller's own statement may still be stepping through orders; SQLite allows
    // several open statements on one connection.
    s.items = itemsOf(o.id);
    return o;
}

std::optional<OrderRow> Store::order(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    // The join drops no orders, since customer_id must refer to an existing customer; it is there
    // for the user name.
    SqliteStatement row(db_, std::string("SELECT ") + kOrderColumns +
                                 " FROM orders o JOIN customers c ON c.id = o.customer_id "
                                 "WHERE o.id = ?");
    row.bindAll(id);
    if (!row.step()) {
        return std::nullopt;
    }
    return readOrder(row);
}

std::vector<OrderRow> Store::orders() const {
    std::lock_guard lock(mutex_);
    // Order numbers only grow, so descending ids put the newest order first.
    SqliteStatement row(db_, std::string("SELECT ") + kOrderColumns +
                                 " FROM orders o JOIN customers c ON c.id = o.customer_id "
                                 "ORDER BY o.id DESC");
    std::vector<OrderRow> all;
    while (row.step()) {
        all.push_back(readOrder(row));
    }
    return all;
}

// Needs mutex_ held by the caller, as readOrder does. The LEFT JOIN keeps items whose image has
// not arrived, and as uploads are unique per order and position, no item appears twice.
std::vector<StoredItem> Store::itemsOf(std::int64_t orderId) const {
    SqliteStatement row(db_, "SELECT i.position, i.product_id, i.quantity, i.client_image_id, "
                             "i.display_name, i.optimization, i.image_width, i.image_height, "
                             "i.image_bytes, i.quality_index, i.variable_width, i.white_borders, "
                             "u.img_id, u.file_name, u.size, u.original_name FROM items i "
                             "LEFT JOIN uploads u ON u.order_id = i.order_id AND "
                             "u.position = i.position WHERE i.order_id = ? ORDER BY i.position");
    row.bindAll(orderId);
    std::vector<StoredItem> items;
    while (row.step()) {
        StoredItem item;
        item.position = static_cast<int>(row.integer(0));
        item.productId = static_cast<int>(row.integer(1));
        item.quantity = static_cast<int>(row.integer(2));
        item.clientImageId = row.text(3);
        item.displayName = row.text(4);
        item.optimization = static_cast<int>(row.integer(5));
        item.imageWidth = row.integer(6);
        item.imageHeight = row.integer(7);
        item.imageBytes = row.integer(8);
        item.qualityIndex = row.integer(9);
        item.variableWidth = static_cast<int>(row.integer(10));
        item.whiteBorders = static_cast<int>(row.integer(11));
        std::string imgId = row.text(12);
        // An empty img_id is taken to mean that no upload was joined; item.upload then keeps its
        // initial value.
        if (!imgId.empty()) {
            item.upload = StoredUpload{imgId, uploadsFolder_ + "/" + row.text(13),
                                       static_cast<std::uint64_t>(row.integer(14)), row.text(15)};
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Adds the whole list or reports false when a client image id occurs twice, in the list or in the
// order. An empty list succeeds without adding anything.
bool Store::addItems(std::int64_t orderId, const std::vector<StoredItem>& items) {
    std::lock_guard lock(mutex_);
    SqliteTransaction transaction(db_);
    // MAX over no rows is NULL, which COALESCE turns into 0. A new order thus starts at position
    // 1, and one that already has positions 1 to 3 goes on with 4.
    SqliteStatement last(db_, "SELECT COALESCE(MAX(position), 0) FROM items WHERE order_id = ?");
    last.bindAll(orderId);
    last.step();
    int position = static_cast<int>(last.integer(0));
    std::set<std::string> names;
    for (const StoredItem& item : items) {
        SqliteStatement taken(db_, "SELECT 1 FROM items WHERE order_id = ? AND "
                                   "client_image_id = ?");
        taken.bindAll(orderId, item.clientImageId);
        // The set finds repeats within the list, the query those already in the order. Without the
        // test a repeat would break the UNIQUE rule on the INSERT. This return skips commit(), so
        // it relies on the transaction to undo the items inserted before.
        if (!names.insert(item.clientImageId).second || taken.step()) {
            return false;
        }
        SqliteStatement(db_, "INSERT INTO items (order_id, position, product_id, quantity, "
                             "client_image_id, display_name, optimization, image_width, "
                             "image_height, image_bytes, quality_index, variable_width, "
                             "white_borders) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bindAll(orderId, ++position, item.productId, item.quantity, item.clientImageId,
                     item.displayName, item.optimization, item.imageWidth, item.imageHeight,
                     item.imageBytes, item.qualityIndex, item.variableWidth, item.whiteBorders)
            .run();
    }
    transaction.commit();
    return true;
}

// Like the other setters below, does not look at the order's state. A caller that must leave
// closed orders alone asks SessionGate::Order for an open one first.
void Store::setDelivery(std::int64_t orderId, int deliveryId) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "UPDATE orders SET delivery_id = ? WHERE id = ?")
        .bindAll(deliveryId, orderId)
        .run();
}

void Store::setPayment(std::int64_t orderId, int paymentId) {
    std::lock_guard lock(mutex_);
    // A card check holds only for the payment method it was made under, so changing the method
    // clears it. Choosing the same one again matches no row: going from 2 to 2 keeps
    // card_verified, going from 2 to 3 resets it.
    SqliteStatement(db_, "UPDATE orders SET payment_id = ?, card_verified = 0 WHERE id = ? AND "
                         "payment_id <> ?")
        .bindAll(paymentId, orderId, paymentId)
        .run();
}

void Store::setPromotion(std::int64_t orderId, const std::string& code) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "UPDATE orders SET promo_code = ? WHERE id = ?")
        .bindAll(code, orderId)
        .run();
}

// Overwrites the four card columns together, so a new card does not inherit the verified flag of
// the one before.
void Store::setCard(std::int64_t orderId, const std::string& last4, const std::string& expiry,
                    const std::string& holder, bool verified) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "UPDATE orders SET card_last4 = ?, card_expiry = ?, card_holder = ?, "
                         "card_verified = ? WHERE id = ?")
        .bindAll(last4, expiry, holder, verified, orderId)
        .run();
}

// Empties an order and returns the paths of its uploaded files. The files are still there: the
// caller gets the paths only after the commit, so a failure before it leaves the rows and their
// files together.
std::vector<std::string> Store::clearItems(std::int64_t orderId) {
    std::lock_guard lock(mutex_);
    SqliteTransaction transaction(db_);
    std::vector<std::string> files;
    // Has to run before the deletes, which remove the only record of these names.
    SqliteStatement row(db_, "SELECT file_name FROM uploads WHERE order_id = ?");
    row.bindAll(orderId);
    while (row.step()) {
        files.push_back(uploadsFolder_ + "/" + row.text(0));
    }
    // Uploads go first, because their foreign key refers to the items; the other way round SQLite
    // would refuse to delete an item that has an upload.
    SqliteStatement(db_, "DELETE FROM uploads WHERE order_id = ?").bindAll(orderId).run();
    SqliteStatement(db_, "DELETE FROM items WHERE order_id = ?").bindAll(orderId).run();
    transaction.commit();
    return files;
}

// Stores the final state together with the totals and the closing time. The state is taken as
// given, and anything but "open" makes SessionGate::Order refuse the order when an open one is
// required.
void Store::close(std::int64_t orderId, const std::string& state, std::uint64_t originalBytes,
                  std::uint64_t uploadedBytes, std::uint64_t uploadMs, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    SqliteStatement(db_, "UPDATE orders SET state = ?, original_bytes = ?, uploaded_bytes = ?, "
                         "upload_ms = ?, closed_ms = ? WHERE id = ?")
        .bindAll(state, originalBytes, uploadedBytes, uploadMs, nowMs, orderId)
        .run();
}

// Finds the item an incoming image belongs to, under the ownership rule of SessionGate::Order: the
// session created the order, or its customer signed in to this session.
std::optional<ImageTarget> Store::imageTarget(const std::string& digest,
                                              const std::string& clientImageId) const {
    std::lock_guard lock(mutex_);
    // The client's image id is unique only within an order. If orders 100001 and 100004 both have
    // it, the higher number wins. The state is not filtered but returned, so the caller can tell a
    // closed order from a missing item.
    SqliteStatement row(db_, "SELECT o.id, i.position, o.state FROM items i "
                             "JOIN orders o ON o.id = i.order_id "
                             "WHERE i.client_image_id = ? AND (o.session_digest = ? OR "
                             "o.customer_id IN (SELECT customer_id FROM session_customers "
                             "WHERE digest = ?)) ORDER BY o.id DESC LIMIT 1");
    // The digest is bound twice, once for the creator test and once for the signed-in customers.
    row.bindAll(clientImageId, digest, digest);
    if (!row.step()) {
        return std::nullopt;
    }
    return ImageTarget{row.integer(0), static_cast<int>(row.integer(1)), row.text(2)};
}

// Makes this upload the only one for its item. Returns the path of the file it replaces, or
// nothing for a first upload; removing that file is left to the caller.
std::optional<std::string> Store::recordUpload(const ImageTarget& target,
                                               const StoredUpload& upload, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    SqliteTransaction transaction(db_);
    std::optional<std::string> replaced;
    SqliteStatement old(db_, "SELECT file_name FROM uploads WHERE order_id = ? AND position = ?");
    old.bindAll(target.orderId, target.position);
    if (old.step()) {
        replaced = uploadsFolder_ + "/" + old.text(0);
    }
    // The old row must go before the insert, as uploads allow one row per order and position.
    SqliteStatement(db_, "DELETE FROM uploads WHERE order_id = ? AND position = ?")
        .bindAll(target.orderId, target.position)
        .run();
    // Keeps what follows the last slash: "/data/up/ab.part" becomes "ab.part". Without a slash
    // find_last_of gives npos, and adding 1 wraps to 0, so the whole text is kept.
    std::string fileName = upload.path.substr(upload.path.find_last_of('/') + 1);
    // If the item was cleared after imageTarget found it, the foreign key on order and position
    // refuses this row.
    SqliteStatement(db_, "INSERT INTO uploads (img_id, order_id, position, file_name, size, "
                         "original_name, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(upload.imgId, target.orderId, target.position, fileName, upload.size,
                 upload.originalName, nowMs)
        .run();
    transaction.commit();
    return replaced;
}

std::optional<StoredUpload> Store::upload(const std::string& imgId) const {
    std::lock_guard lock(mutex_);
    SqliteStatement row(db_, "SELECT img_id, file_name, size, original_name FROM uploads "
                             "WHERE img_id = ?");
    row.bindAll(imgId);
    if (!row.step()) {
        return std::nullopt;
    }
    // The path is put together from the present uploads folder, so the folder can move without a
    // change to the stored rows.
    return StoredUpload{row.text(0), uploadsFolder_ + "/" + row.text(1),
                        static_cast<std::uint64_t>(row.integer(2)), row.text(3)};
}

} // namespace lumetra::lab::demo
