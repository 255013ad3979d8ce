// The order history as the programs use it: written by one, read by another, surviving a
// killed writer, and never stopping a program over a file it cannot read.
#include "orbisend/ordering/OrderHistory.h"

#include "orbisend/ordering/ThisComputer.h"
#include "support/NoRoomOnDisk.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orbisend;
namespace fs = std::filesystem;

namespace {

PhotoRecord Photo(const std::string& name, std::int32_t product, std::int32_t quantity) {
    PhotoRecord p;
    p.path = "/photos/" + name;
    p.clientImageId = "{" + name + "}";
    p.displayName = name;
    p.productId = product;
    p.productName = "Print " + std::to_string(product);
    p.quantity = quantity;
    p.width = 4000;
    p.height = 3000;
    p.quality = 87;
    p.whiteBorders = true;
    p.colorCorrection = true;
    p.clip = {0, 125, 4000, 2875};
    p.canvas = {0, 0, 1800, 1200};
    return p;
}

OrderRecord Order(const std::string& number, std::int64_t placedMs) {
    OrderRecord o;
    o.number = number;
    o.root = "http://127.0.0.1:8080/";
    o.serviceId = 1;
    o.serviceName = "Demo Lab";
    o.language = "EN";
    o.customerUser = "anna";
    o.placedMs = placedMs;
    o.total = 123400;
    o.currency = "CHF";
    o.photos = {Photo("a.jpg", 101, 2), Photo("b.jpg", 102, 3)};
    // Read from a memory card through its working copy, and turned.
    o.photos[1].workingCopy = "/work/{0B1E}.jpg";
    o.photos[1].rotation = 270;
    return o;
}

class OrderHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("order-history-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        file_ = folder_ / "data/Lumetra/OrderHistory.sqlite";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<fs::path> setAside() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(file_.parent_path()))
            if (e.path().filename().string().starts_with("OrderHistory.sqlite.") &&
                !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
                found.push_back(e.path());
        return found;
    }

    fs::path folder_;
    fs::path file_;
};

} // namespace

TEST_F(OrderHistoryTest, AnOrderReadsBackAsWrittenFromAnotherConnection) {
    OrderHistory writer(file_);
    ASSERT_TRUE(writer.isOpen()) << writer.notice();
    EXPECT_TRUE(writer.notice().empty());
    std::int64_t older = writer.add(Order("1001", 1'700'000'000'000));
    std::int64_t newer = writer.add(Order("1002", 1'700'000'100'000));
    ASSERT_NE(older, 0) << writer.error();
    ASSERT_NE(newer, 0) << writer.error();
    ASSERT_TRUE(writer.acknowledge(older, "{b.jpg}", "IMG42", 1'700'000'000'500));
    ASSERT_TRUE(writer.setState(newer, OrderState::Confirmed));

    OrderHistory reader(file_); // as the other program would
    std::vector<OrderRecord> list = reader.orders();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, "1002"); // newest first
    EXPECT_EQ(list[0].state, OrderState::Confirmed);
    const OrderRecord& o = list[1];
    OrderRecord expected = Order("1001", 1'700'000'000'000);
    EXPECT_EQ(o.state, OrderState::Unfinished);
    EXPECT_EQ(o.total, expected.total);
    EXPECT_EQ(o.currency, "CHF");
    EXPECT_EQ(o.customerUser, "anna");
    EXPECT_EQ(o.prints(), 5);
    ASSERT_EQ(o.photos.size(), 2u);
    EXPECT_EQ(o.photos[0], expected.photos[0]);
    EXPECT_FALSE(o.photos[0].acknowledged());
    EXPECT_TRUE(o.photos[1].acknowledged());
    EXPECT_EQ(o.photos[1].serverImageName, "IMG42");
    EXPECT_EQ(o.photos[1].workingCopy, "/work/{0B1E}.jpg");
    EXPECT_EQ(o.acknowledgedCount(), 1u);
    EXPECT_EQ(reader.find("1001")->id, older);
    EXPECT_FALSE(reader.find("999"));
    EXPECT_EQ(IsoTime(o.placedMs), "2023-11-14T22:13:20Z");
}

// A history of the first version (before working copies were kept), of the second (before
// the state "unknown" and the sealed password) and of the third (before photos were turned)
// is brought up to date with its orders, their photos and states, not set aside.
TEST_F(OrderHistoryTest, AnOlderHistoryIsBroughtUpToDate) {
    // The second version's orders table, as that version made it.
    const char* secondOrders =
        "CREATE TABLE older (id INTEGER PRIMARY KEY, number TEXT NOT NULL, root TEXT NOT NULL, "
        "service_id INTEGER NOT NULL, service_name TEXT NOT NULL, language TEXT NOT NULL, "
        "customer_user TEXT NOT NULL, placed_ms INTEGER NOT NULL, state TEXT NOT NULL CHECK "
        "(state IN ('unfinished', 'confirmed', 'cancelled')), total INTEGER NOT NULL, "
        "currency TEXT NOT NULL);";
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        fs::remove_all(folder_);
        std::int64_t kept = 0;
        {
            OrderHistory first(file_);
            kept = first.add(Order("1001", 1'700'000'000'000));
            ASSERT_NE(kept, 0);
            ASSERT_TRUE(first.setState(kept, OrderState::Cancelled));
        }
        // Made aside and renamed, as the history itself moves a table: the photos keep naming
        // "orders".
        std::string downgrade = "ALTER TABLE photos DROP COLUMN rotation; PRAGMA user_version = 3;";
        if (version <= 2)
            downgrade += std::string(secondOrders) +
                         "INSERT INTO older SELECT id, number, root, service_id, "
                         "service_name, language, customer_user, placed_ms, state, total, "
                         "currency FROM orders; DROP TABLE orders; ALTER TABLE older RENAME "
                         "TO orders; PRAGMA user_version = 2;";
        if (version == 1)
            downgrade += "ALTER TABLE photos DROP COLUMN working_copy; PRAGMA user_version = 1;";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, downgrade.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        OrderHistory history(file_);
        ASSERT_TRUE(history.isOpen()) << history.notice();
        EXPECT_TRUE(history.notice().empty());
        EXPECT_TRUE(setAside().empty());
        OrderRecord added = Order("1002", 1'700'000'100'000);
        added.customerSecret = "00ff";
        const std::int64_t id = history.add(added);
        ASSERT_NE(id, 0) << history.error();
        ASSERT_TRUE(history.setState(id, OrderState::Unknown)) << history.error();
        const std::vector<OrderRecord> list = history.orders();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].photos[1].workingCopy, added.photos[1].workingCopy);
        EXPECT_EQ(list[0].state, OrderState::Unknown);
        EXPECT_EQ(list[0].customerSecret, "00ff");
        EXPECT_EQ(list[1].id, kept);
        EXPECT_EQ(list[1].number, "1001");
        EXPECT_EQ(list[1].state, OrderState::Cancelled);
        EXPECT_EQ(list[1].customerSecret, "");
        ASSERT_EQ(list[1].photos.size(), 2u) << "moving the orders kept their photos";
        EXPECT_EQ(list[1].photos[1].workingCopy, version == 1 ? "" : "/work/{0B1E}.jpg");
        EXPECT_EQ(list[0].photos[1].rotation, 270);
        EXPECT_EQ(list[1].photos[1].rotation, 0) << "a photo of an older history was not turned";
    }
}

// The orders still to finish on this computer: its unfinished ones and those kept before the
// history named computers, newest first; not another computer's (a home folder shared by two),
// nor a finished one. A file of this version written before computers were named reads both
// ways: the column is added, and a program that does not know it still writes orders.
TEST_F(OrderHistoryTest, UnfinishedOrdersAreThoseOfThisComputer) {
    const std::string here = ThisComputer();
    ASSERT_FALSE(here.empty());
    {
        OrderHistory first(file_);
        ASSERT_NE(first.add(Order("1000", 1'700'000'000'000)), 0) << first.error();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "ALTER TABLE orders DROP COLUMN computer", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    OrderHistory history(file_);
    ASSERT_TRUE(history.isOpen()) << history.notice();
    EXPECT_TRUE(setAside().empty());
    struct Case {
        const char* number;
        std::string computer;
        OrderState state;
    };
    const Case cases[] = {
        {"1001", "", OrderState::Unfinished}, // filled in: this computer
        {"1002", "elsewhere", OrderState::Unfinished}, {"1003", "", OrderState::Cancelled},
        {"1004", here, OrderState::Confirmed},         {"1005", "", OrderState::Unknown},
        {"1006", here, OrderState::Unfinished},
    };
    std::int64_t placed = 1'700'000'100'000;
    for (const Case& c : cases) {
        OrderRecord o = Order(c.number, placed += 1000);
        o.computer = c.computer;
        o.state = c.state;
        ASSERT_NE(history.add(o), 0) << history.error();
    }
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO orders (number, root, service_id, service_name, language, "
                           "customer_user, placed_ms, state, total, currency) VALUES ('1007', "
                           "'r', 1, 'Lab', 'EN', '', 1800000000000, 'unfinished', 0, 'CHF')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << "a program that does not know the column: " << sqlite3_errmsg(db);
    sqlite3_close(db);

    std::vector<std::string> numbers;
    for (const OrderRecord& o : history.unfinishedOf(here))
        numbers.push_back(o.number + "@" + o.computer);
    EXPECT_EQ(numbers,
              (std::vector<std::string>{"1007@", "1006@" + here, "1001@" + here, "1000@"}));
    EXPECT_EQ(history.unfinishedOf(here)[1].photos.size(), 2u);
    EXPECT_EQ(history.find("1002")->computer, "elsewhere");
}

// A card's photo is read again from the card, else from its working copy while that lasts.
TEST_F(OrderHistoryTest, APhotoIsReadFromWhereItStillIs) {
    fs::create_directories(folder_);
    const std::string original = (folder_ / "IMG_0001.JPG").string();
    const std::string copy = (folder_ / "{C0FFEE}.jpg").string();
    struct Case {
        const char* name;
        bool originalThere, copyThere;
        std::string expected;
    };
    for (const Case& c :
         {Case{"both", true, true, original}, Case{"the card is out", false, true, copy},
          Case{"neither", false, false, original},
          Case{"the copy is gone", true, false, original}}) {
        SCOPED_TRACE(c.name);
        fs::remove(original);
        fs::remove(copy);
        if (c.originalThere)
            std::ofstream(original) << "photo";
        if (c.copyThere)
            std::ofstream(copy) << "photo";
        PhotoRecord photo;
        photo.path = original;
        photo.workingCopy = copy;
        EXPECT_EQ(photo.file(), c.expected);
    }
}

TEST_F(OrderHistoryTest, TheFileAndItsFoldersAreTheUsersAlone) {
    ::umask(022);
    OrderHistory history(file_);
    ASSERT_NE(history.add(Order("1", 1)), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::path wal = file_;
    wal += "-wal";
    ASSERT_EQ(::stat(wal.c_str(), &st), 0) << "the history is written ahead";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file_.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(OrderHistoryTest, AFileItCannotReadIsSetAsideAndANewHistoryStarts) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path&);
        const char* notice;
    } cases[] = {
        {"not a database", [](const fs::path& f) { std::ofstream(f) << std::string(8192, 'x'); },
         "damaged"},
        {"a database cut short",
         [](const fs::path& f) {
             {
                 OrderHistory h(f);
                 h.add(Order("7", 7));
             }
             fs::resize_file(f, 1000);
         },
         "damaged"},
        {"a newer version",
         [](const fs::path& f) {
             {
                 OrderHistory h(f);
                 h.add(Order("7", 7));
             }
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(file_.parent_path());
        c.spoil(file_);
        OrderHistory history(file_);
        ASSERT_TRUE(history.isOpen()) << history.notice();
        EXPECT_NE(history.notice().find(c.notice), std::string::npos) << history.notice();
        std::vector<fs::path> aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(history.notice().find(aside[0].string()), std::string::npos);
        EXPECT_TRUE(history.orders().empty());
        EXPECT_NE(history.add(Order("8", 8)), 0) << history.error();
        EXPECT_EQ(OrderHistory(file_).orders().size(), 1u);
    }
}

// A history another program keeps locked for longer than the wait is left alone, not taken
// for damaged.
TEST_F(OrderHistoryTest, AHistoryLockedElsewhereStaysInPlace) {
    {
        OrderHistory create(file_);
        create.add(Order("7", 7));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        OrderHistory history(file_);
        EXPECT_FALSE(history.isOpen());
        EXPECT_NE(history.notice().find("cannot be opened"), std::string::npos) << history.notice();
        EXPECT_TRUE(setAside().empty());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(OrderHistory(file_).orders().size(), 1u);
}

TEST_F(OrderHistoryTest, AFolderThatCannotBeMadeLeavesTheHistoryClosedNotTheProgram) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "data") << "a file where a folder should be";
    OrderHistory history(file_);
    EXPECT_FALSE(history.isOpen());
    EXPECT_NE(history.notice().find("not kept"), std::string::npos) << history.notice();
    EXPECT_EQ(history.add(Order("1", 1)), 0);
    EXPECT_FALSE(history.setState(1, OrderState::Confirmed));
    EXPECT_TRUE(history.orders().empty());
}

// Before an order is started: the check writes what the order's record will need, so a disk
// without room for it fails the check as it would fail the record, and it leaves the history
// as it was.
TEST_F(OrderHistoryTest, TheCheckBeforeAnOrderWritesWhatTheRecordNeedsAndLeavesNothing) {
    OrderHistory history(file_);
    ASSERT_TRUE(history.isOpen()) << history.notice();
    const std::int64_t first = history.add(Order("1", 1));
    ASSERT_NE(first, 0);
    const OrderRecord small = Order("", 2);
    OrderRecord large = Order("", 3);
    large.photos.clear();
    for (int i = 0; i < 300; ++i)
        large.photos.push_back(Photo(std::string(200, 'a' + i % 26) + std::to_string(i), 101, 1));
    EXPECT_TRUE(history.canRecord(large)) << history.error();

    {
        const NoRoomOnDisk full(0); // no write may go anywhere in any file
        EXPECT_FALSE(history.canRecord(small));
        EXPECT_FALSE(history.error().empty());
    }
    {
        // Room for a dozen pages more (in the write-ahead log, a page and its frame header):
        // two photos take four, three hundred some sixty.
        const NoRoomOnDisk nearlyFull(fs::file_size(file_.string() + "-wal") + 12 * 4120);
        EXPECT_FALSE(history.canRecord(large));
        EXPECT_EQ(history.add(large), 0);
        EXPECT_TRUE(history.canRecord(small)) << history.error();
    }

    EXPECT_EQ(history.add(Order("2", 2)), first + 1);
    const std::vector<OrderRecord> kept = OrderHistory(file_).orders();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].number, "1");
    EXPECT_EQ(kept[1].photos.size(), 2u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM photos", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 4) << "no photo of a check stays";
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// A writer killed at any moment leaves whole orders or none: never an order without its
// photos, never a damaged file.
TEST_F(OrderHistoryTest, AWriterKilledMidWayLeavesWholeOrders) {
    { OrderHistory create(file_); }
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OrderHistory history(file_);
            for (int n = 0;; ++n) {
                OrderRecord o = Order(std::to_string(round) + "-" + std::to_string(n), n);
                for (int i = 0; i < 20; ++i)
                    o.photos.push_back(Photo("p" + std::to_string(i) + ".jpg", 101, 1));
                std::int64_t id = history.add(o);
                history.acknowledge(id, "{p3.jpg}", "IMG", 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    OrderHistory history(file_);
    EXPECT_TRUE(history.notice().empty()) << history.notice();
    std::vector<OrderRecord> list = history.orders();
    EXPECT_GT(list.size(), 5u);
    for (const OrderRecord& o : list)
        EXPECT_EQ(o.photos.size(), 22u) << o.number;
}

// The window reads the list a page at a time: orders placed in the same millisecond must
// neither repeat nor go missing at a page's edge, and each keeps its own photos.
TEST_F(OrderHistoryTest, PagesTogetherAreTheWholeListEachOrderWithItsPhotos) {
    OrderHistory history(file_);
    const std::int64_t placed[] = {500, 300, 300, 300, 300, 100, 900, 300, 700};
    for (std::size_t i = 0; i < std::size(placed); ++i) {
        OrderRecord o = Order("N" + std::to_string(i), placed[i]);
        o.photos.resize(i % 3); // some with no photo at all
        ASSERT_NE(history.add(o), 0) << history.error();
    }
    const std::vector<OrderRecord> whole = history.orders();
    ASSERT_EQ(whole.size(), std::size(placed));
    for (std::size_t count : {1u, 2u, 4u, 9u, 50u}) {
        SCOPED_TRACE(count);
        std::vector<OrderRecord> paged;
        std::optional<OrderListPlace> after;
        for (int pages = 0; pages < 20; ++pages) {
            std::optional<std::vector<OrderRecord>> page = history.ordersAfter(after, count);
            ASSERT_TRUE(page) << history.error();
            ASSERT_LE(page->size(), count);
            if (page->empty())
                break;
            after = OrderListPlace{page->back().placedMs, page->back().id};
            paged.insert(paged.end(), page->begin(), page->end());
        }
        ASSERT_EQ(paged.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(paged[i].id, whole[i].id) << i;
            EXPECT_EQ(paged[i].photos, whole[i].photos) << i;
        }
    }
    // Newest first; of the same moment, the later written first.
    for (std::size_t i = 1; i < whole.size(); ++i)
        EXPECT_TRUE(whole[i - 1].placedMs > whole[i].placedMs ||
                    (whole[i - 1].placedMs == whole[i].placedMs && whole[i - 1].id > whole[i].id))
            << i;
    for (const OrderRecord& o : whole)
        EXPECT_EQ(o.photos.size(), std::stoul(o.number.substr(1)) % 3) << o.number;
}

// Resuming one order reads that order: by its id, by its number (the newest of two with the
// same number), and the unfinished ones a start offers.
TEST_F(OrderHistoryTest, OneOrderIsReadByItsIdOrNumber) {
    OrderHistory history(file_);
    const std::int64_t first = history.add(Order("7", 100));
    const std::int64_t again = history.add(Order("7", 200));
    const std::int64_t other = history.add(Order("8", 150));
    ASSERT_TRUE(history.setState(first, OrderState::Confirmed));
    ASSERT_TRUE(history.acknowledge(again, "{a.jpg}", "IMG1", 5));

    std::optional<OrderRecord> byId = history.order(again);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->number, "7");
    ASSERT_EQ(byId->photos.size(), 2u);
    EXPECT_EQ(byId->photos[0].serverImageName, "IMG1");
    EXPECT_EQ(byId->photos[1].rotation, 270);
    EXPECT_FALSE(history.order(other + 1));
    EXPECT_EQ(history.find("7")->id, again);
    EXPECT_EQ(history.find("8")->id, other);
    EXPECT_FALSE(history.find(""));

    std::vector<std::int64_t> unfinished;
    for (const OrderRecord& o : history.unfinishedOf(orbisend::ThisComputer())) {
        unfinished.push_back(o.id);
        EXPECT_EQ(o.photos.size(), 2u);
    }
    EXPECT_EQ(unfinished, (std::vector<std::int64_t>{again, other}));
}

// A file made before the list's indexes opens as it was, and gains them; a file that has
// them stays what an older program reads (the tables are the same).
TEST_F(OrderHistoryTest, AFileWithoutTheListIndexesOpensAndGainsThem) {
    {
        OrderHistory create(file_);
        ASSERT_NE(create.add(Order("1", 1)), 0);
    }
    auto indexes = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        std::string names;
        sqlite3_exec(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'orders_%' "
            "ORDER BY name",
            [](void* out, int, char** value, char**) {
                *static_cast<std::string*>(out) += std::string(value[0]) + " ";
                return 0;
            },
            &names, nullptr);
        sqlite3_close(db);
        return names;
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX orders_by_placed; DROP INDEX orders_unfinished", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(indexes(), "orders_by_number ");

    OrderHistory history(file_);
    EXPECT_TRUE(history.notice().empty()) << history.notice();
    EXPECT_EQ(history.orders().size(), 1u);
    EXPECT_EQ(indexes(), "orders_by_number orders_by_placed orders_unfinished ");
}
