// The order history window at 10,000 and 50,000 orders (each of one to six photos), and
// `lumetra resume N`, each beside its floor in the same run.
//
//   shown_ms       the window made, shown and painted, in its loading state
//   first_rows_ms  ... until the newest orders are in the list, beside the check and the
//                  first page's queries alone
//   full_ms        ... until the whole list is in it
//   stall_ms       the longest gap between two ticks of a 10 ms GUI-thread timer from the
//                  window's making to the full list (target: under 50 ms; the window's
//                  showing must be within 100 ms)
//   open_ms        the worker's start to its first page handed over: the history opened
//                  (it checks the whole file and writes its version) and the page read,
//                  beside that check alone (PRAGMA quick_check)
//   page_floor_ms  the first page's two queries alone, on a connection of their own
//   list_floor_ms  the whole list's two queries alone, each row's columns read
//   resume_ms      `lumetra resume N` of a confirmed order, which reads it and stops
//   resume_floor_ms the same command on an empty history
//
// The histories are made once under /tmp (orbisend-history-bench-N) and reused.
// HISTORY_BENCH_ORDERS names other counts ("2000,20000"); HISTORY_BENCH_ROUNDS (5) the
// rounds, of which the medians are printed.
#include "StallMeter.h"
#include "dialogs/COrderHistoryDlg.h"
#include "dialogs/HistoryPageLoader.h"
#include "orbisend/ordering/OrderHistory.h"
#include "resources/ResourceModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;
using namespace orbisend;

std::vector<int> Counts() {
    std::vector<int> counts;
    for (const QString& word : qEnvironmentVariable("HISTORY_BENCH_ORDERS", "10000,50000")
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (word.toInt() > 0)
            counts.push_back(word.toInt());
    return counts;
}

const int kRounds = std::max(1, qEnvironmentVariableIntValue("HISTORY_BENCH_ROUNDS") > 0
                                    ? qEnvironmentVariableIntValue("HISTORY_BENCH_ROUNDS")
                                    : 5);

OrderRecord AnOrder(int n) {
    OrderRecord o;
    o.number = std::to_string(100000 + n);
    o.root = "http://127.0.0.1:8080/";
    o.serviceId = 1;
    o.serviceName = "Demo Lab";
    o.language = "EN";
    o.customerUser = "anna";
    o.placedMs = 1'600'000'000'000 + std::int64_t{n} * 60'000;
    o.state = n % 50 == 0 ? OrderState::Unfinished : OrderState::Confirmed;
    o.total = 123400 + n;
    o.currency = "CHF";
    for (int i = 0; i <= n % 6; ++i) {
        PhotoRecord p;
        p.path = "/home/anna/Pictures/2024/IMG_" + std::to_string(n * 6 + i) + ".JPG";
        p.clientImageId = "{6F1C2D8E-" + std::to_string(n) + "-" + std::to_string(i) + "}";
        p.displayName = "IMG_" + std::to_string(n * 6 + i) + ".JPG";
        p.productId = 101;
        p.productName = "Print 10 x 15";
        p.quantity = 1 + i % 3;
        p.width = 6000;
        p.height = 4000;
        p.quality = 90;
        p.clip = {0, 0, 6000, 4000};
        p.canvas = {0, 0, 1800, 1200};
        p.serverImageName = "IMG" + std::to_string(n * 6 + i);
        p.acknowledgedMs = o.placedMs + 1000;
        o.photos.push_back(p);
    }
    return o;
}

// A data folder whose history holds `count` orders (none for 0).
fs::path DataFolder(int count) {
    const fs::path data = "/tmp/orbisend-history-bench-" + std::to_string(count);
    const fs::path file = data / "Lumetra/Client/1.0/OrderHistory.sqlite";
    if (OrderHistory(file).orders().size() == std::size_t(count))
        return data;
    fs::remove_all(data);
    std::fprintf(stderr, "making a history of %d orders under %s\n", count, data.c_str());
    OrderHistory history(file);
    for (int n = 0; n < count; ++n)
        history.add(AnOrder(n));
    return data;
}

fs::path HistoryFile(const fs::path& data) {
    return data / "Lumetra/Client/1.0/OrderHistory.sqlite";
}

double Ms(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct WindowRun {
    double shown = 0, firstRows = 0, full = 0, stall = 0, open = 0;
    int rows = 0;
};

// As the main window's command does it: the window, the loader beside it, then shown.
WindowRun OpenWindow(const ResourceModule& module, const fs::path& file) {
    WindowRun run;
    bench::StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    auto dialog = std::make_unique<COrderHistoryDlg>(module, nullptr);
    QElapsedTimer opening;
    HistoryPageLoader loader(file, [&](HistoryPage page) {
        if (run.open == 0)
            run.open = Ms(opening);
        dialog->Receive(std::move(page));
    });
    opening.start();
    dialog->show();
    dialog->repaint();
    run.shown = Ms(clock);
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("orders"));
    while (list->model()->rowCount() == 0 && dialog->Loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    run.firstRows = Ms(clock);
    while (dialog->Loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    run.full = Ms(clock);
    // One more paint of the full list, then the gaps seen so far.
    dialog->repaint();
    QCoreApplication::processEvents();
    run.stall = double(meter.LongestMs());
    run.rows = list->model()->rowCount();
    return run;
}

struct Statement {
    explicit Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    // Every column of every row read as the store reads it; the bytes read.
    std::size_t ReadAll() {
        std::size_t bytes = 0;
        while (sqlite3_step(handle) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(handle); ++c)
                bytes +=
                    sqlite3_column_type(handle, c) == SQLITE_TEXT
                        ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(handle, c)))
                              .size()
                        : std::size_t(sqlite3_column_int64(handle, c) != 0);
        return bytes;
    }
    sqlite3_stmt* handle = nullptr;
};

// The store's two queries of a list of `limit` orders (-1: all), on a fresh connection.
double SqlFloor(const fs::path& file, int limit) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string picked =
        " FROM orders WHERE 1 ORDER BY placed_ms DESC, id DESC LIMIT " + std::to_string(limit);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::size_t bytes = 0;
    {
        Statement orders(db, ("SELECT id, number, root, service_id, service_name, language, "
                              "customer_user, placed_ms, state, total, currency, customer_secret" +
                              picked)
                                 .c_str());
        Statement photos(db, ("SELECT photos.* FROM (SELECT id" + picked +
                              ") AS picked CROSS JOIN photos ON photos.order_id = picked.id "
                              "ORDER BY photos.order_id, photos.position")
                                 .c_str());
        bytes = orders.ReadAll() + photos.ReadAll();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The statements are gone: the connection closes for good.
    sqlite3_close(db);
    return bytes > 0 ? Ms(clock) : -1;
}

// The check the store makes of the whole file on opening, alone.
double CheckFloor(const fs::path& file) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return Ms(clock);
}

double LumetraResume(const fs::path& data, const std::string& number) {
    QProcess lumetra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
    lumetra.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    lumetra.start(QStringLiteral(ORBISEND_BIN_DIR "/lumetra"),
                  {QStringLiteral("resume"), QString::fromStdString(number)});
    lumetra.waitForFinished(60000);
    const double ms = Ms(clock);
    const QByteArray said = lumetra.readAllStandardError();
    // The order was found and read, and nothing was sent: it is confirmed.
    if (!said.contains("confirmed") && !said.contains("not in the order history"))
        std::fprintf(stderr, "lumetra resume said: %s\n", said.constData());
    return ms;
}

void Row(const char* name, double value, double floor) {
    if (floor > 0)
        std::printf("  %-16s %9.2f   floor %9.2f   ratio %6.2f\n", name, value, floor,
                    value / floor);
    else
        std::printf("  %-16s %9.2f\n", name, value);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ResourceModule module;
    if (!module.Load(QStringLiteral(ORBISEND_BIN_DIR "/orbisend.ENU.rcc"))) {
        std::fprintf(stderr, "no resource module in " ORBISEND_BIN_DIR "\n");
        return 1;
    }
    const fs::path empty = "/tmp/orbisend-history-bench-empty";
    fs::remove_all(empty);
    std::printf("history_bench: medians of %d rounds, milliseconds\n", kRounds);
    for (int count : Counts()) {
        const fs::path data = DataFolder(count);
        const fs::path file = HistoryFile(data);
        // The oldest order: the farthest from the list's start.
        const std::string number = AnOrder(1).number;
        std::vector<double> shown, firstRows, full, stall, open, pageFloor, listFloor, resume,
            resumeFloor, checkFloor;
        int rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            const WindowRun run = OpenWindow(module, file);
            shown.push_back(run.shown);
            firstRows.push_back(run.firstRows);
            full.push_back(run.full);
            stall.push_back(run.stall);
            open.push_back(run.open);
            rows = run.rows;
            if (run.rows != count)
                std::fprintf(stderr, "round %d: %d of %d orders in the list\n", round, run.rows,
                             count);
            checkFloor.push_back(CheckFloor(file));
            pageFloor.push_back(SqlFloor(file, 100));
            listFloor.push_back(SqlFloor(file, -1));
            resume.push_back(LumetraResume(data, number));
            resumeFloor.push_back(LumetraResume(empty, number));
        }
        std::printf("%d orders (%d in the list):\n", count, rows);
        Row("shown_ms", Median(shown), Median(pageFloor));
        Row("first_rows_ms", Median(firstRows), Median(checkFloor) + Median(pageFloor));
        Row("full_ms", Median(full), Median(listFloor));
        Row("stall_ms", Median(stall), 0);
        Row("open_ms", Median(open), Median(checkFloor));
        Row("resume_ms", Median(resume), Median(resumeFloor));
        std::fflush(stdout);
    }
    return 0;
}
