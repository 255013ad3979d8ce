// The order history window against a history file of its own: it shows before the list is
// read, fills in the history's order a page at a time, and says how the reading ended.
#include "TestFolders.h"
#include "dialogs/COrderHistoryDlg.h"
#include "dialogs/HistoryPageLoader.h"
#include "orbisend/ordering/OrderHistory.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <fstream>
#include <sqlite3.h>

using namespace orbisend;

namespace {

OrderRecord AnOrder(int n) {
    OrderRecord o;
    o.number = "N" + std::to_string(n);
    o.serviceId = 1;
    o.serviceName = "Demo Lab";
    // Some at the same moment: the list must still hold each once.
    o.placedMs = 1'700'000'000'000 + (n / 3) * 1000;
    o.state = n % 4 == 0 ? OrderState::Unfinished : OrderState::Confirmed;
    o.currency = "CHF";
    for (int i = 0; i <= n % 3; ++i) {
        PhotoRecord p;
        p.path = "/photos/" + std::to_string(n) + "-" + std::to_string(i) + ".jpg";
        p.clientImageId = "{" + std::to_string(i) + "}";
        p.quantity = i + 1;
        o.photos.push_back(p);
    }
    return o;
}

} // namespace

class OrderHistoryWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    ResourceModule module_;

    std::filesystem::path File() const { return OrderHistory::DefaultFile(); }

    QLabel* Status(COrderHistoryDlg& dialog) {
        return dialog.findChild<QLabel*>(QStringLiteral("status"));
    }

private slots:
    void initTestCase() { QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")); }
    void init() { folders_ = std::make_unique<test::TestFolders>(); }

    // More orders than the first page and a page after it.
    void theWindowShowsFirstAndFillsInTheHistorysOrder() {
        std::vector<std::int64_t> written;
        {
            OrderHistory history(File());
            for (int n = 0; n < 2150; ++n)
                written.push_back(history.add(AnOrder(n)));
        }
        const std::vector<OrderRecord> stored = OrderHistory(File()).orders();
        COrderHistoryDlg dialog(module_, nullptr);
        HistoryPageLoader loader(File(),
                                 [&](HistoryPage page) { dialog.Receive(std::move(page)); });
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("orders"));
        QVERIFY(list && dialog.Loading());
        QCOMPARE(Status(dialog)->text(), module_.Text(ids::kStrHistoryLoading));
        QCOMPARE(list->model()->rowCount(), 0);

        QTRY_VERIFY(!dialog.Loading());
        QVERIFY(!Status(dialog)->isVisible());
        QCOMPARE(list->model()->rowCount(), int(stored.size()));
        for (int row = 0; row < list->model()->rowCount(); ++row)
            QCOMPARE(list->model()->index(row, 0).data().toString().toStdString(),
                     stored[std::size_t(row)].number);
        QCOMPARE(list->currentIndex().row(), 0);

        // Down to the first unfinished order, whose photos come with the choice.
        list->setFocus();
        std::size_t row = 0;
        while (stored[row].state != OrderState::Unfinished) {
            QTest::keyClick(list, Qt::Key_Down);
            ++row;
        }
        QCOMPARE(list->currentIndex().row(), int(row));
        auto* resume = dialog.findChild<QPushButton*>(QStringLiteral("resume"));
        QVERIFY(resume->isEnabled());
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(!resume->isEnabled());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(resume, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Chosen(), COrderHistoryDlg::Choice::Resume);
        QCOMPARE(dialog.ChosenOrder()->id, stored[row].id);
        QVERIFY(dialog.ChosenOrder()->photos == stored[row].photos);
    }

    // How the reading ended shows where the list is: no order, a file set aside, no history.
    void theEndOfTheReadingIsShown_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty") << "fresh" << module_.Text(ids::kStrHistoryEmpty) << QString();
        QTest::newRow("damaged") << "damaged" << module_.Text(ids::kStrHistoryEmpty)
                                 << "The order history was damaged";
        QTest::newRow("not kept") << "none" << module_.Text(ids::kStrHistoryEmpty)
                                  << "The order history is not kept";
        // Opens, but its list cannot be read: that is said, not taken for no order.
        QTest::newRow("unreadable") << "unreadable"
                                    << module_.Text(ids::kStrHistoryNotRead)
                                           .arg("database prepare: no such column: customer_secret")
                                    << QString();
    }
    void theEndOfTheReadingIsShown() {
        QFETCH(QString, file);
        QFETCH(QString, status);
        QFETCH(QString, notice);
        std::filesystem::path path = File();
        if (file == "damaged") {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << std::string(8192, 'x');
        }
        if (file == "none")
            path.clear();
        if (file == "unreadable") {
            OrderHistory(path).add(AnOrder(1));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "ALTER TABLE orders DROP COLUMN customer_secret", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        COrderHistoryDlg dialog(module_, nullptr);
        HistoryPageLoader loader(path, [&](HistoryPage page) { dialog.Receive(std::move(page)); });
        dialog.show();
        QTRY_VERIFY(!dialog.Loading());
        QCOMPARE(Status(dialog)->text(), status);
        QVERIFY(Status(dialog)->isVisible());
        auto* shown = dialog.findChild<QLabel*>(QStringLiteral("notice"));
        QCOMPARE(shown->isVisible(), !notice.isEmpty());
        QVERIFY(shown->text().startsWith(notice));
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("resume"))->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("orderAgain"))->isEnabled());
    }

    // Closed while it still reads: the reading stops, and nothing it read reaches the window.
    void closingWhileLoadingStopsTheReading() {
        {
            OrderHistory history(File());
            for (int n = 0; n < 300; ++n)
                history.add(AnOrder(n));
        }
        for (int round = 0; round < 20; ++round) {
            COrderHistoryDlg dialog(module_, nullptr);
            {
                HistoryPageLoader loader(
                    File(), [&](HistoryPage page) { dialog.Receive(std::move(page)); });
                QTest::qWait(round % 4);
            }
            const int rows = dialog.findChild<QTreeView*>()->model()->rowCount();
            QCoreApplication::processEvents();
            QCOMPARE(dialog.findChild<QTreeView*>()->model()->rowCount(), rows);
        }
    }
};

QTEST_MAIN(OrderHistoryWindowTest)
#include "OrderHistoryWindowTest.moc"
