// The main window against the demo lab on 127.0.0.1: the first start with
// the service dialog, the login, the running price estimate, the question on
// closing, and the failures of the session start.
#include "AccessibilityFaults.h"
#include "DarkPalette.h"
#include "LabProgram.h"
#include "TestFolders.h"
#include "TestLab.h"
#include "app/CLumetraAppModule.h"
#include "app/MainWindowRunner.h"
#include "app/ProcessStart.h"
#include "app/SessionStart.h"
#include "app/WorkAreaRecovery.h"
#include "app/WorkingFolder.h"
#include "chrome/CLumetraBottomTabBar.h"
#include "chrome/CLumetraWorkingAnimation.h"
#include "chrome/CSessionNotice.h"
#include "chrome/CUnfinishedOrderNotice.h"
#include "dialogs/CSelectServiceDlg.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "orbisend/ordering/FormatMoney.h"
#include "orbisend/ordering/OrderHistory.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "panes/CWorkPaneForm.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceIds.h"
#include "settings/DismissedOrders.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "view/CWinUIView.h"
#include "workspace/tests/SpoiledState.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <lumetra/Guid.h>
#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>
#include <optional>

using namespace orbisend;
using lumetra::lab::Fault;
using orbisend::test::AccessibilityFaults;

namespace {

// Clicks a dialog's button the way a person would.
void ClickButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QPushButton* button = box->button(which);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

std::string Param(const lumetra::lab::LabRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.params)
        if (key == name)
            return value;
    return {};
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    std::unique_ptr<MainWindowRunner> runner_;
    QList<MessageBoxRequest> boxes_;
    // Each modal window that shows is handed here (a dialog's own loop runs
    // meanwhile); it must close it.
    std::function<void(QWidget*)> onModal_;
    QTimer modalWatch_;
    QPointer<QWidget> lastModal_;

    CLumetraAppModule& App() { return CLumetraAppModule::Instance(); }

    void Prepare(const std::string& rootServer, const std::string& language = "ENU") {
        test::PrepareProgram(*folders_, rootServer, language);
    }

    // Starts the window; true once its session start has ended as `loggedIn`.
    bool StartWindow(bool loggedIn, int timeoutMs = 20000) {
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        if (!runner_->Start())
            return false;
        if (ended.isEmpty() && !ended.wait(timeoutMs))
            return false;
        return ended.size() == 1 && ended[0][0].toBool() == loggedIn;
    }

    // Chooses `language` in the service dialog and confirms it.
    void ChooseOnFirstStart(const QString& language) {
        onModal_ = [language](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            const int index = dialog->Languages()->findText(language);
            QVERIFY(index >= 0);
            dialog->Languages()->setCurrentIndex(index);
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
    }

    // A window of its own, without a session, in `language`.
    std::unique_ptr<CMainFrame> FrameIn(const QString& language) {
        App().Reset();
        Prepare(lab_->rootUrl(), language.toStdString());
        return std::make_unique<CMainFrame>(App().Module(), App().Location(), &App().appSettings,
                                            language.toStdString());
    }

    static void ShippedLanguages() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "ENU";
        QTest::newRow("German") << "DEU";
    }

    void LoginAsFirstStart() {
        ChooseOnFirstStart(QStringLiteral("English"));
        QVERIFY(StartWindow(true));
        QVERIFY(runner_->Window()->Connection());
    }

    // Adds a generated picture as an item of `productId` printed `quantity` times.
    ItemInfo* AddItem(std::int32_t productId, std::uint32_t quantity) {
        CWorkspace& items = runner_->Window()->View()->Workspace();
        const auto file =
            folders_->Root() / "pictures" / ("p" + std::to_string(++pictures_) + ".jpg");
        if (test::WritePicture(file, 120, 80).empty())
            return nullptr;
        items.Drop({file.string()}, Qt::NoModifier);
        ItemInfo* item = items.Model()->At(items.Model()->rowCount() - 1);
        items.SetProduct(item, productId);
        item->quantity = quantity;
        items.ItemEdited(item);
        return item;
    }
    int pictures_ = 0;

    // Waits for the next estimate to show.
    bool WaitForEstimate() {
        QSignalSpy done(&runner_->Window()->Estimator(), &CPriceEstimator::Finished);
        return done.wait(5000) && (QCoreApplication::processEvents(), true);
    }

private slots:
    void initTestCase() {
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            return int(kBoxOK);
        });
        connect(&modalWatch_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == lastModal_ || !modal->isVisible())
                return;
            lastModal_ = modal;
            if (onModal_)
                onModal_(modal);
            // A handler that failed must not leave the test waiting on the window.
            if (QTest::currentTestFailed())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
        });
        modalWatch_.start(20);
    }

    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        lab_ = test::StartTestLab(folders_->Root());
        boxes_.clear();
        onModal_ = nullptr;
        App().Reset();
        Prepare(lab_->rootUrl());
    }

    void cleanup() { test::EndWindow(runner_, lab_); }

    void firstStartChoosesServiceAndLogsIn() {
        QStringList countries, services, languages;
        onModal_ = [&](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            for (int i = 0; i < dialog->Countries()->count(); ++i)
                countries << dialog->Countries()->itemText(i);
            for (int i = 0; i < dialog->Services()->count(); ++i)
                services << dialog->Services()->item(i)->text();
            for (int i = 0; i < dialog->Languages()->count(); ++i)
                languages << dialog->Languages()->itemText(i);
            dialog->Languages()->setCurrentIndex(dialog->Languages()->findText("English"));
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
        QVERIFY(StartWindow(true));
        QVERIFY2(countries.contains("Switzerland"), qPrintable(countries.join(',')));
        QVERIFY(countries.contains("Germany"));
        QVERIFY2(services.join('\n').contains("Lumetra Prints Switzerland"),
                 qPrintable(services.join(',')));
        for (const char* name : {"German", "French", "Italian", "English"})
            QVERIFY2(languages.contains(name), qPrintable(languages.join(',')));

        // The choice is stored, and the lab saw the login with it.
        FrameSettings stored;
        stored.Table().Load(App().Location().KeyFolder());
        QCOMPARE(stored.userServiceID, 1);
        QCOMPARE(stored.userLanguageCode, std::string("ENU"));
        auto logins = lab_->requests("SessionLogin");
        QCOMPARE(logins.size(), std::size_t(1));
        QCOMPARE(Param(logins[0], "seid"), std::string("1"));
        QCOMPARE(Param(logins[0], "langid"), std::string("ENU"));
        QCOMPARE(Param(logins[0], "login"), std::string("demo"));
        QCOMPARE(runner_->Window()->Currency(), std::string("CHF"));
        QVERIFY(boxes_.isEmpty());
        // The pictures of the resource module reach the window.
        CMainFrame* frame = runner_->Window();
        for (int id : {cmd::kCheckout, cmd::kSelectService, cmd::kRemoveAll, cmd::kHelpFaq})
            QVERIFY2(!frame->Command(id)->icon().isNull(), qPrintable(QString::number(id)));
        QVERIFY(frame->WorkingAnimation()->FrameCount() > 1);
    }

    void firstStartPreselectsTheUsersLanguage_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // The Swiss lab's own default is German.
        QTest::newRow("no locale: English") << QByteArray() << "English"
                                            << "ENU";
        QTest::newRow("Swiss French: French") << QByteArray("fr_CH.UTF-8") << "French"
                                              << "FRA";
        QTest::newRow("a language the lab lacks: English") << QByteArray("ja_JP.UTF-8") << "English"
                                                           << "ENU";
    }

    void firstStartPreselectsTheUsersLanguage() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (const char* name : names)
            qunsetenv(name);
        if (!locale.isEmpty())
            qputenv("LANG", locale);
        QString preselected;
        onModal_ = [&](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            preselected = dialog->Languages()->currentText();
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
        const bool started = StartWindow(true);
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
        QVERIFY(started);
        QCOMPARE(preselected, shown);
        auto logins = lab_->requests("SessionLogin");
        QCOMPARE(logins.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(Param(logins[0], "langid")), sent);
    }

    // A first start from a country without a service of its own finds the
    // service for customers in any country, and logs in with it; the
    // countries are named in the interface's language, all of them.
    void firstStartFromACountryWithoutItsOwnService_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("countries");
        const QStringList english = {"Switzerland", "Germany", "France",
                                     "Austria",     "Italy",   "United Kingdom"};
        const QStringList german = {"Schweiz",    "Deutschland", "Frankreich",
                                    "Österreich", "Italien",     "Vereinigtes Königreich"};
        QTest::newRow("English, France") << "ENU"
                                         << "Fr"
                                         << "FR" << english;
        QTest::newRow("English, the UK") << "ENU"
                                         << "Un"
                                         << "GB" << english;
        QTest::newRow("German, Austria") << "DEU"
                                         << "Ös"
                                         << "AT" << german;
        QTest::newRow("German, Italy") << "DEU"
                                       << "It"
                                       << "IT" << german;
    }

    void firstStartFromACountryWithoutItsOwnService() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, country);
        QFETCH(QStringList, countries);
        App().Reset();
        Prepare(lab_->rootUrl(), language.toStdString());
        QStringList listed, services;
        onModal_ = [&](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            for (int i = 0; i < dialog->Countries()->count(); ++i)
                listed << dialog->Countries()->itemText(i);
            dialog->Countries()->setFocus();
            QTest::keyClicks(dialog->Countries(), typed);
            for (int i = 0; i < dialog->Services()->count(); ++i)
                services << dialog->Services()->item(i)->text();
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
        QVERIFY(StartWindow(true));
        QCOMPARE(listed, countries);
        QCOMPARE(services, QStringList({"Lumetra Prints Europe"}));
        QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.value(0).text));
        std::int32_t service = 0;
        std::string code;
        SettingsTable stored;
        stored.Number(names::kUserServiceID, &service).Text(names::kUserCountryCode, &code, 16);
        stored.Load(App().Location().KeyFolder());
        QCOMPARE(QString::fromStdString(code), country);
        QCOMPARE(service, 2);
        auto logins = lab_->requests("SessionLogin");
        QCOMPARE(logins.size(), std::size_t(1));
        QCOMPARE(Param(logins[0], "seid"), std::string("2"));
        QCOMPARE(runner_->Window()->Currency(), std::string("EUR"));
        QVERIFY(runner_->Window()->Order());
    }

    void estimateUsesTheQuantityOfTheProduct() {
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        // The 50 x 75 poster costs 24.90, and 21.90 each from five prints on.
        for (std::uint32_t quantity : {1u, 2u, 3u})
            QVERIFY(AddItem(202, quantity));
        frame->ScheduleRecalculation();
        QVERIFY(WaitForEstimate());
        const QString pane = frame->EstimatePaneText();
        const QString total = FormatMoney(lumetra::Money{6 * 2190 * 100}, "CHF");
        QVERIFY2(pane.contains(total), qPrintable(pane + " / " + total));
        QVERIFY2(pane.contains(QLatin1String("6")), qPrintable(pane));
    }

    void rapidChangesRunOneEstimate() {
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        const int before = frame->Estimator().StartedCount();
        for (int i = 0; i < 8; ++i) {
            QVERIFY(AddItem(101, 1));
            frame->ScheduleRecalculation();
            QTest::qWait(60);
        }
        QVERIFY(WaitForEstimate());
        QTest::qWait(CMainFrame::kRecalculationDelayMs + 200);
        QCOMPARE(frame->Estimator().StartedCount() - before, 1);
        QVERIFY(frame->EstimatePaneText().contains(FormatMoney(lumetra::Money{8 * 4500}, "CHF")));
    }

    void exitWithItemsAndCancelKeepsEverything() {
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        QVERIFY(AddItem(101, 2));
        QVERIFY(AddItem(102, 1));
        const auto folder = runner_->WorkingFolderPath();
        QVERIFY(std::filesystem::is_directory(folder));
        bool asked = false;
        onModal_ = [&](QWidget* modal) {
            asked = true;
            // The question's buttons are named by their answers: 2 is Cancel.
            auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("2"));
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        frame->Command(cmd::kExit)->trigger();
        QTest::qWait(200);
        QVERIFY(asked);
        QVERIFY(finished.isEmpty());
        QVERIFY(runner_->Window());
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->Items().Count(), std::size_t(2));
        QVERIFY(frame->Connection());
        QVERIFY(std::filesystem::is_directory(folder));
    }

    // The work area is written as it changes, for a crash; Exit with No
    // removed the items, and nothing is left for the next start.
    void exitWithItemsAndNoLeavesNothingToRestore() {
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        QVERIFY(AddItem(101, 2));
        QVERIFY(AddItem(102, 1));
        const auto folder = runner_->WorkingFolderPath();
        QTRY_COMPARE(WorkAreaStore::Load(folder).size(), std::size_t(2));
        onModal_ = [&](QWidget* modal) {
            auto* no = modal->findChild<QPushButton*>(QStringLiteral("7"));
            QVERIFY(no);
            QTest::mouseClick(no, Qt::LeftButton);
        };
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        frame->Command(cmd::kExit)->trigger();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!std::filesystem::exists(folder));
        UniqueFd lock;
        QVERIFY(WorkAreaRecovery::Recover(WorkingFolder::LocalDataFolder(), &lock).folder.empty());
    }

    // Ends the window with Exit; `answer` handles the question, which must
    // come when `asked`.
    void ExitWith(bool asked, const std::function<void(QWidget*)>& answer) {
        bool shown = false;
        onModal_ = [&](QWidget* modal) {
            shown = true;
            answer(modal);
        };
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        runner_->Window()->Command(cmd::kExit)->trigger();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shown, asked);
        onModal_ = nullptr;
        runner_.reset();
    }

    // Exit keeps the pictures for the next start as a crash would, when the
    // user just confirms the question; "Do not ask me again" can only keep
    // them, and keeps them at every later Exit.
    void exitKeepsThePicturesUnlessTheUserDiscardsThem() {
        LoginAsFirstStart();
        QVERIFY(AddItem(101, 2));
        QVERIFY(AddItem(102, 1));
        const auto folder = runner_->WorkingFolderPath();
        QTRY_COMPARE(WorkAreaStore::Load(folder).size(), std::size_t(2));
        ExitWith(true, [](QWidget* modal) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : modal, Qt::Key_Return);
        });
        QVERIFY(std::filesystem::is_directory(folder));
        QCOMPARE(WorkAreaStore::Load(folder).size(), std::size_t(2));

        QVERIFY(StartWindow(true));
        CMainFrame* frame = runner_->Window();
        QTRY_COMPARE(frame->Items().Count(), std::size_t(2));
        QCOMPARE(runner_->WorkingFolderPath(), folder);
        QCOMPARE(frame->View()->Workspace().Model()->At(1)->quantity, 1u);
        QVERIFY(frame->RestoreNoteText().contains(QLatin1String("2")));
        ExitWith(true, [](QWidget* modal) {
            auto* dontAsk = modal->findChild<QCheckBox*>(QString::number(ids::kCtlDontAsk));
            QVERIFY(dontAsk);
            QTest::mouseClick(dontAsk, Qt::LeftButton);
            auto* no = modal->findChild<QPushButton*>(QStringLiteral("7"));
            QVERIFY(no && !no->isEnabled());
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("6")), Qt::LeftButton);
        });

        QVERIFY(StartWindow(true));
        QTRY_COMPARE(runner_->Window()->Items().Count(), std::size_t(2));
        ExitWith(false, [](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        QCOMPARE(WorkAreaStore::Load(folder).size(), std::size_t(2));
        UniqueFd lock;
        QCOMPARE(WorkAreaRecovery::Recover(WorkingFolder::LocalDataFolder(), &lock).folder, folder);
        WorkingFolder::RemoveLocked(folder, &lock);
    }

    // A work area whose state an ended run left unreadable: the next start
    // says so in the status bar, names the file set aside, and shows the
    // pictures copied from a card again.
    void unreadableWorkAreaIsToldAtTheNextStart_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("spoil");
        QTest::addColumn<int>("textId");
        for (const char* language : {"ENU", "DEU"}) {
            for (const test::SpoilCase& c : test::SpoilCases()) {
                QTest::addRow("%s, %s", language, c.name)
                    << language << int(c.spoil)
                    << (c.state == StoredState::Newer ? ids::kStrWorkNewer : ids::kStrWorkDamaged);
            }
        }
    }

    void unreadableWorkAreaIsToldAtTheNextStart() {
        QFETCH(QString, language);
        QFETCH(int, spoil);
        QFETCH(int, textId);
        App().Reset();
        Prepare(lab_->rootUrl(), language.toStdString());
        std::filesystem::path folder;
        {
            UniqueFd ended;
            folder = WorkingFolder::CreateLocked(WorkingFolder::LocalDataFolder(), "",
                                                 language.toStdString(), &ended);
        }
        SavedItem fromCard;
        fromCard.path = test::WritePicture(
            folder / (lumetra::GuidToString(lumetra::NewGuid()) + ".jpg"), 120, 80);
        fromCard.originalPath = "/media/card/DCIM/IMG_0001.JPG";
        fromCard.productId = 102;
        test::SpoilState(folder, {fromCard}, test::Spoil(spoil));

        onModal_ = [](QWidget* modal) { ClickButton(modal, QDialogButtonBox::Ok); };
        QVERIFY(StartWindow(true));
        CMainFrame* frame = runner_->Window();
        QCOMPARE(runner_->WorkingFolderPath(), folder);
        QTRY_COMPARE(frame->Items().Count(), std::size_t(1));
        std::string shown;
        frame->View()->Workspace().Model()->At(0)->image->get_PathName(&shown);
        QCOMPARE(shown, fromCard.path);
        const QString note = frame->RestoreNoteText();
        QVERIFY2(note.startsWith(App().Module().Text(textId)), qPrintable(note));
        QVERIFY2(note.contains(App().Module().Text(ids::kStrWorkCopiesBack).arg(1)),
                 qPrintable(note));
        auto* label = frame->findChild<QLabel*>(QStringLiteral("RestoreNote"));
        QVERIFY(label);
        const QString kept = QString::fromStdString(folder.filename().string()) +
                             QStringLiteral(".WorkArea.sqlite.");
        QVERIFY2(label->toolTip().contains(kept), qPrintable(label->toolTip()));
        QVERIFY(boxes_.isEmpty());
        for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path()))
            if (entry.path().filename().string().starts_with(kept.toStdString()))
                std::filesystem::remove(entry.path());
    }

    // An order of the history, placed `minutesAgo`, of which the first of two photos arrived.
    static OrderRecord KeptOrder(const char* number, const char* computer, OrderState state,
                                 int minutesAgo) {
        OrderRecord order;
        order.number = number;
        order.root = "https://127.0.0.1/";
        order.serviceId = 1;
        order.serviceName = "Lumetra Prints Switzerland";
        order.language = "ENU";
        order.placedMs = QDateTime::currentMSecsSinceEpoch() - minutesAgo * 60'000LL;
        order.state = state;
        order.currency = "CHF";
        order.computer = computer;
        for (const char* name : {"a.jpg", "b.jpg"}) {
            PhotoRecord photo;
            photo.path = std::string("/photos/") + name;
            photo.clientImageId = std::string("{") + name + "}";
            photo.productId = 101;
            order.photos.push_back(photo);
        }
        order.photos[0].acknowledgedMs = order.placedMs + 1000;
        return order;
    }

    QString OfferText(const OrderRecord& order, int more) {
        const QString placed = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(order.placedMs).toLocalTime(), QLocale::ShortFormat);
        QString text = App()
                           .Module()
                           .Text(ids::kStrUnfinishedOffer)
                           .arg(QString::fromStdString(order.number), placed, QStringLiteral("1"),
                                QStringLiteral("2"));
        if (more > 0)
            text += QLatin1Char(' ') + App().Module().Text(ids::kStrUnfinishedMore).arg(more);
        return text;
    }

    // Ends the window as a termination signal would (the work area kept, nothing asked) and
    // starts again; the offer comes once the start's own work is done.
    bool StartAgain() {
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        runner_->Shutdown();
        if (!finished.wait(10000))
            return false;
        runner_.reset();
        if (!StartWindow(true))
            return false;
        QTest::qWait(100);
        return true;
    }

    void unfinishedOrdersAreOfferedAtStart_data() { ShippedLanguages(); }

    // The start after a crash mid-upload: the status bar says the work area is back, and the
    // bar above the work area names the unfinished orders of this computer, newest first,
    // without a box on top. Do not offer again (its access key) keeps an order from later
    // starts; Later offers it at the next; an order cancelled meanwhile, another computer's
    // and a finished one are not offered.
    void unfinishedOrdersAreOfferedAtStart() {
        QFETCH(QString, language);
        App().Reset();
        Prepare(lab_->rootUrl(), language.toStdString());
        FrameSettings chosen;
        chosen.userServiceID = 1;
        chosen.userLanguageCode = "ENU";
        QCOMPARE(chosen.Table().Save(App().Location().KeyFolder()), lumetra::S_OK);
        {
            UniqueFd ended;
            const auto folder = WorkingFolder::CreateLocked(WorkingFolder::LocalDataFolder(), "",
                                                            language.toStdString(), &ended);
            SavedItem item;
            item.path = test::WritePicture(folders_->Root() / "crash.jpg", 120, 80);
            item.productId = 101;
            QVERIFY(WorkAreaStore(folder).Save({item}));
        }
        const OrderRecord older = KeptOrder("5001", "", OrderState::Unfinished, 90);
        const OrderRecord newer = KeptOrder("5005", "", OrderState::Unfinished, 10);
        std::vector<std::int64_t> offeredIds;
        {
            OrderHistory history(OrderHistory::DefaultFile());
            for (const OrderRecord& order :
                 {older, KeptOrder("5002", "elsewhere", OrderState::Unfinished, 5),
                  KeptOrder("5003", "", OrderState::Cancelled, 4),
                  KeptOrder("5004", "", OrderState::Confirmed, 3), newer}) {
                const std::int64_t id = history.add(order);
                QVERIFY2(id != 0, history.error().c_str());
                if (order.state == OrderState::Unfinished && order.computer.empty())
                    offeredIds.push_back(id);
            }
        }

        QVERIFY(StartWindow(true));
        CMainFrame* frame = runner_->Window();
        CUnfinishedOrderNotice* notice = frame->UnfinishedOrderNotice();
        QTRY_VERIFY(notice->isVisible());
        QTRY_COMPARE(frame->RestoreNoteText(), App().Module().Text(ids::kStrWorkRestored).arg(1));
        QVERIFY(boxes_.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(notice->Text(), OfferText(newer, 1));
        QCOMPARE(notice->accessibleName(), notice->Text());
        const QStringList faults = AccessibilityFaults(notice);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // Each of the bar's access keys reaches its button, not another control of the window.
        const QStringList clashes = test::MnemonicClashes(frame);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
        QVERIFY(notice->ResumeButton()->isEnabled());

        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        const QKeySequence dismiss = QKeySequence::mnemonic(notice->DismissButton()->text());
        QVERIFY(!dismiss.isEmpty());
        QTest::keySequence(focus, dismiss);
        QTRY_COMPARE(notice->Text(), OfferText(older, 0));
        QTest::mouseClick(notice->LaterButton(), Qt::LeftButton);
        QVERIFY(!notice->isVisible());

        QVERIFY(StartAgain());
        notice = runner_->Window()->UnfinishedOrderNotice();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->Text(), OfferText(older, 0));

        // Both end elsewhere (the headless client cancels them): neither is offered, and the
        // dismissal is forgotten with its order.
        {
            OrderHistory history(OrderHistory::DefaultFile());
            for (std::int64_t id : offeredIds)
                QVERIFY(history.setState(id, OrderState::Cancelled));
        }
        QVERIFY(StartAgain());
        QVERIFY(!runner_->Window()->UnfinishedOrderNotice()->isVisible());
        QVERIFY(DismissedOrders(App().Location().KeyFolder()).Load().empty());
        QVERIFY(boxes_.isEmpty());
    }

    void filesOnTheCommandLineAppearAfterTheSessionStarts() {
        const auto pictures = folders_->Root() / "card";
        const std::string first = test::WritePicture(pictures / "first.jpg", 160, 120);
        const std::string second = test::WritePicture(pictures / "second.png", 90, 120);
        // As a file manager's "Open with" passes them, between the options.
        auto tokens = TokenList::FromArguments(
            {"-L", "ENU", first, "-uid", "demo", second, (pictures / "gone.jpg").string()});
        std::string value;
        QVERIFY(tokens.GetText("L", &value));
        QVERIFY(tokens.GetText("uid", &value));
        App().openPaths = ProcessStart::OpenPaths(tokens);
        const std::string gone = (pictures / "gone.jpg").string();
        QCOMPARE(App().openPaths, (std::vector<std::string>{first, second, gone}));

        App().appSettings.defaultProductID = 101;
        ChooseOnFirstStart(QStringLiteral("English"));
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        QVERIFY(runner_->Start());
        // Nothing is added before the session is there to price it.
        QCOMPARE(runner_->Window()->Items().Count(), std::size_t(0));
        QVERIFY(ended.wait(20000));
        CMainFrame* frame = runner_->Window();
        QTRY_COMPARE(frame->Items().Count(), std::size_t(2));
        CItemListModel* model = frame->View()->Workspace().Model();
        QCOMPARE(model->At(0)->file.displayName, std::string("first.jpg"));
        QCOMPARE(model->At(1)->file.displayName, std::string("second.png"));
        // Priced with the session's default product, and counted in the status bar.
        QVERIFY(model->At(0)->product);
        QTRY_VERIFY2(frame->ItemPaneText().contains(QLatin1String("2")),
                     qPrintable(frame->ItemPaneText()));
        QVERIFY(App().openPaths.empty());
        // The file that is not there is named, once.
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_.front().text.contains(QString::fromStdString(gone)),
                 qPrintable(boxes_.front().text));
    }

    // Photos reach the order through the desktop's file chooser: from the
    // empty work area's button, Ctrl+O and the File menu's folder command;
    // the chooser comes back to the folder used last.
    void addPhotosCommandsUseTheFileChooser() {
        App().appSettings.defaultProductID = 101;
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        const auto shoot = folders_->Root() / "shoot";
        QVERIFY(!test::WritePicture(shoot / "beach.jpg", 160, 120).empty());
        QVERIFY(!test::WritePicture(shoot / "dunes.PNG", 120, 160).empty());
        QVERIFY(!test::WritePicture(shoot / "more" / "pier.jpg", 160, 120).empty());
        const QString shootFolder = QString::fromStdString(shoot.string());

        // The empty work area offers the command as a button.
        QPushButton* button = frame->View()->EmptyStateButton();
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), frame->Command(cmd::kAddPhotos)->text().remove('&'));

        QString shownIn;
        // Types `names` and Return once the chooser takes them.
        auto choose = [&](const QString& names) {
            return [&, names](QWidget* modal) {
                auto* chooser = qobject_cast<QFileDialog*>(modal);
                QVERIFY(chooser);
                shownIn = chooser->directory().absolutePath();
                auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                auto* buttons = chooser->findChild<QDialogButtonBox*>();
                QVERIFY(name && buttons && buttons->button(QDialogButtonBox::Open));
                // Without the name completer, whose popup would take the keys.
                name->setCompleter(nullptr);
                name->setFocus();
                // As pasted: typed, the dialog's own handling of the first
                // quotation mark would eat it.
                name->insert(names);
                QTRY_VERIFY(buttons->button(QDialogButtonBox::Open)->isEnabled());
                QTest::keyClick(name, Qt::Key_Return);
            };
        };
        // The folder used last time, as a previous run left it.
        std::string last = shoot.string();
        SettingsTable remembered;
        remembered.Text(names::kAddPhotosLastFolder, &last, 4096);
        QCOMPARE(remembered.Save(App().Location().KeyFolder()), lumetra::S_OK);

        onModal_ = choose(QStringLiteral("\"beach.jpg\" \"dunes.PNG\""));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(frame->Items().Count(), std::size_t(2));
        QCOMPARE(shownIn, shootFolder);
        QTRY_VERIFY(!button->isVisible());
        CItemListModel* model = frame->View()->Workspace().Model();
        QCOMPARE(model->At(0)->file.displayName, std::string("beach.jpg"));
        QCOMPARE(model->At(1)->file.displayName, std::string("dunes.PNG"));
        QVERIFY(model->At(0)->product);

        // The usual zoom keys, the slider following.
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        const int zoom = frame->Settings().mainViewZoomFactor;
        QTest::keyClick(frame, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(frame->Settings().mainViewZoomFactor, zoom + 10);
        QTRY_COMPARE(frame->BottomTabBar()->ZoomSlider()->value(), (zoom + 10) / 10);
        QTest::keyClick(frame, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(frame->Settings().mainViewZoomFactor, zoom);

        // Ctrl+Shift+O takes a folder, as a dropped one would go in, with
        // the drop's question.
        bool asked = false;
        auto chooseFolder = choose(QStringLiteral("more"));
        onModal_ = [&](QWidget* modal) {
            if (qobject_cast<QFileDialog*>(modal))
                return chooseFolder(modal);
            asked = true;
            auto* yes = modal->findChild<QPushButton*>(QStringLiteral("6"));
            QVERIFY(yes);
            QTest::mouseClick(yes, Qt::LeftButton);
        };
        QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(frame->Items().Count(), std::size_t(3));
        QVERIFY(asked);
        QCOMPARE(model->At(2)->file.displayName, std::string("pier.jpg"));

        // Ctrl+O opens where the last photos came from, showing every kind
        // of photo the work area takes; Escape adds nothing.
        QString filters;
        onModal_ = [&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser);
            shownIn = chooser->directory().absolutePath();
            filters = chooser->nameFilters().join(QLatin1Char('|'));
            QTest::keyClick(chooser, Qt::Key_Escape);
        };
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(shownIn, shootFolder + QStringLiteral("/more"));
        for (const char* pattern : {"*.heic", "*.HEIF", "*.avif", "*.webp", "*.jxl", "*.tiff"})
            QVERIFY2(filters.contains(QLatin1String(pattern)), qPrintable(filters));
        QCOMPARE(frame->Items().Count(), std::size_t(3));
        QVERIFY(boxes_.isEmpty());
        frame->View()->Workspace().RemoveAllWithoutQuestion();
    }

    // The service chosen at the first start in English still holds when
    // the program starts in German: no service dialog, the same service.
    void languageChangeKeepsTheServiceChoice() {
        LoginAsFirstStart();
        runner_->Window()->CloseWithoutQuestion();
        QCoreApplication::processEvents();
        runner_.reset();
        QVERIFY(SessionStart::WaitForWorkers(15000));
        App().Reset();
        Prepare(lab_->rootUrl(), "DEU");
        QCOMPARE(App().languageCode, std::string("DEU"));
        bool dialogShown = false;
        onModal_ = [&](QWidget* modal) {
            dialogShown = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        };
        QVERIFY(StartWindow(true));
        QVERIFY(!dialogShown);
        auto logins = lab_->requests("SessionLogin");
        QCOMPARE(logins.size(), std::size_t(2));
        QCOMPARE(Param(logins[1], "seid"), std::string("1"));
        QCOMPARE(Param(logins[1], "langid"), std::string("ENU"));
        QCOMPARE(runner_->Window()->Settings().userServiceID, 1);
    }

    void failedStartsShowTheBoxAndKeepTheWindow_data() {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("messageId");
        QTest::newRow("unreachable root server") << true << ids::kStrCannotOpen;
        QTest::newRow("HTTP 500 to the login") << false << ids::kStrLoginFailed;
    }

    void failedStartsShowTheBoxAndKeepTheWindow() {
        QFETCH(bool, unreachable);
        QFETCH(int, messageId);
        if (unreachable) {
            // The discard port: nothing listens there on a test machine.
            App().start.rootServer = "http://127.0.0.1:9/";
        } else {
            lab_->faults().inject("SessionLogin", Fault::httpStatus(500));
        }
        ChooseOnFirstStart(QStringLiteral("English"));
        QVERIFY(StartWindow(false));
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text.left(20), App().Module().Text(messageId).left(20));
        CMainFrame* frame = runner_->Window();
        QVERIFY(frame && frame->isVisible());
        QVERIFY(!frame->Connection());
        QCOMPARE(frame->BusyCount(), 0);
        // Still usable: the service command answers and the window closes.
        QVERIFY(frame->Command(cmd::kSelectService)->isEnabled());
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        frame->close();
        QVERIFY(finished.wait(2000));
    }

    // A first start whose login the service refuses is no dead end: the
    // bar above the work area names the service, and signs in again or
    // lets the user choose another service; the lab sees the logins.
    void refusedLoginOffersAWayOn_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("typed");
        QTest::newRow("English, sign in again") << "ENU" << false << "";
        QTest::newRow("English, another service") << "ENU" << true << "Ge";
        QTest::newRow("German, sign in again") << "DEU" << false << "";
        QTest::newRow("German, another service") << "DEU" << true << "De";
    }

    void refusedLoginOffersAWayOn() {
        QFETCH(QString, language);
        QFETCH(bool, another);
        QFETCH(QString, typed);
        App().Reset();
        Prepare(lab_->rootUrl(), language.toStdString());
        lab_->faults().inject("SessionLogin", Fault::serviceStatus(1));
        onModal_ = [](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            dialog->Countries()->setCurrentIndex(0);
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
        QVERIFY(StartWindow(false));
        QVERIFY(!boxes_.isEmpty());
        CMainFrame* frame = runner_->Window();
        CSessionNotice* notice = frame->SessionNotice();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->Text(),
                 App()
                     .Module()
                     .Text(ids::kStrNoSessionSignIn)
                     .replace(QStringLiteral("%1"), QStringLiteral("Lumetra Prints Switzerland")));
        QVERIFY(notice->RetryButton()->isVisible() && notice->ChooseButton()->isVisible());
        const QStringList clashes = test::MnemonicClashes(frame);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
        QVERIFY(!frame->Command(cmd::kCheckout)->isEnabled());

        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        if (another) {
            QStringList services;
            onModal_ = [&](QWidget* modal) {
                auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
                QVERIFY(dialog);
                QTest::keyClicks(dialog->Countries(), typed);
                for (int i = 0; i < dialog->Services()->count(); ++i)
                    services << dialog->Services()->item(i)->text();
                ClickButton(dialog, QDialogButtonBox::Ok);
            };
            QTest::mouseClick(notice->ChooseButton(), Qt::LeftButton);
            QVERIFY(ended.wait(20000));
            QCOMPARE(services, QStringList({"Lumetra Prints Europe"}));
        } else {
            QTest::mouseClick(notice->RetryButton(), Qt::LeftButton);
            QVERIFY(ended.wait(20000));
        }
        QVERIFY(ended[0][0].toBool());
        QVERIFY(!notice->isVisible());
        QVERIFY(frame->Order());
        QVERIFY(AddItem(another ? 11 : 101, 1));
        frame->UpdateCommandStates();
        QVERIFY(frame->Command(cmd::kCheckout)->isEnabled());
        const auto logins = lab_->requests("SessionLogin");
        QCOMPARE(logins.size(), std::size_t(2));
        QCOMPARE(Param(logins[1], "seid"), std::string(another ? "2" : "1"));
    }

    // Cancelling the service dialog of a first start leaves only the choice
    // of a service to offer.
    void cancelledFirstStartOffersTheServiceChoice() {
        onModal_ = [](QWidget* modal) { ClickButton(modal, QDialogButtonBox::Cancel); };
        QVERIFY(StartWindow(false));
        CSessionNotice* notice = runner_->Window()->SessionNotice();
        QCOMPARE(notice->Text(), App().Module().Text(ids::kStrNoSessionNoService));
        QVERIFY(!notice->RetryButton()->isVisible() && notice->ChooseButton()->isVisible());
        ChooseOnFirstStart(QStringLiteral("English"));
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        QTest::mouseClick(notice->ChooseButton(), Qt::LeftButton);
        QVERIFY(ended.wait(20000));
        QVERIFY(ended[0][0].toBool());
        QVERIFY(!notice->isVisible());
    }

    void closingDuringSlowLoginReturnsAtOnce() {
        lab_->faults().inject("SessionLogin", Fault::wait(std::chrono::seconds(4)));
        ChooseOnFirstStart(QStringLiteral("English"));
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        QVERIFY(runner_->Start());
        // The dialog is answered; the login now waits for the lab.
        QTRY_VERIFY_WITH_TIMEOUT(lastModal_.isNull() && SessionStart::WorkersRunning() == 1 &&
                                     runner_->Window()->BusyCount() > 0,
                                 10000);
        QTest::qWait(300);
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        QElapsedTimer clock;
        clock.start();
        runner_->Window()->close();
        QVERIFY(finished.wait(1000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!runner_->Window());
        QVERIFY(ended.isEmpty());
        QVERIFY(boxes_.isEmpty());
    }

    void closingWithTheServiceDialogUpEndsCleanly() {
        // Nobody answers the dialog; the window is closed meanwhile (as on
        // SIGTERM). The dialog belongs to the window, which must outlive it.
        // The dialog's own loop runs on top of this test: the close comes
        // from the handler, as a signal's would come from the event loop.
        QPointer<QWidget> shown;
        onModal_ = [&](QWidget* modal) {
            shown = modal;
            QTimer::singleShot(0, runner_->Window(), [this] { runner_->Window()->close(); });
        };
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        QVERIFY(runner_->Start());
        QVERIFY(finished.wait(10000));
        QVERIFY(!runner_->Window());
        QVERIFY(shown.isNull());
        QVERIFY(lab_->requests("SessionLogin").empty());
    }
    // Every control of the service dialog and of the main window has a name
    // for screen readers and takes the keyboard focus.
    void controlsHaveNamesAndKeyboardFocus() {
        QStringList dialogFaults{"not shown"};
        onModal_ = [&](QWidget* modal) {
            dialogFaults = test::AccessibilityFaults(modal);
            auto* dialog = qobject_cast<CSelectServiceDlg*>(modal);
            QVERIFY(dialog);
            dialog->Languages()->setCurrentIndex(dialog->Languages()->findText("English"));
            ClickButton(dialog, QDialogButtonBox::Ok);
        };
        QVERIFY(StartWindow(true));
        QVERIFY2(dialogFaults.isEmpty(), qPrintable(dialogFaults.join('\n')));
        const QStringList frameFaults = test::AccessibilityFaults(runner_->Window());
        QVERIFY2(frameFaults.isEmpty(), qPrintable(frameFaults.join('\n')));
    }

    // At the smallest size the whole tool bar shows, Help and the working
    // animation included, in every shipped language.
    void workPaneSitsLeftOfTheWorkAreaAndFollowsTheSession() {
        LoginAsFirstStart();
        CMainFrame* frame = runner_->Window();
        CWorkspace& workspace = frame->View()->Workspace();
        auto* pane = qobject_cast<CWorkPaneForm*>(frame->WorkPane());
        QVERIFY(pane);
        auto* splitter = frame->findChild<QSplitter*>(QStringLiteral("WorkSplitter"));
        QVERIFY(splitter);
        QVERIFY(splitter->widget(0)->isAncestorOf(pane));
        QCOMPARE(splitter->widget(1), frame->WorkArea());
        QTRY_VERIFY(pane->isVisible() && frame->WorkArea()->isVisible());
        QCOMPARE(pane->GroupTabs()->count(), 3);
        QVERIFY(AccessibilityFaults(pane).isEmpty());
        // The pane grew to its content when the catalogue came: every
        // group's tab shows whole, without scrolling.
        QTabBar* groups = pane->GroupTabs()->tabBar();
        for (int i = 0; i < groups->count(); ++i)
            QTRY_VERIFY2(groups->rect().contains(groups->tabRect(i)),
                         qPrintable(groups->tabText(i)));

        const auto picture = test::WritePicture(folders_->Root() / "photo.jpg", 400, 300);
        QCOMPARE(workspace.Drop({picture}, Qt::NoModifier), 1);
        pane->RefreshSummary();
        const int before = frame->Estimator().StartedCount();
        QTest::mouseClick(pane->QuantityEdit(), Qt::LeftButton);
        QTest::keyClick(pane->QuantityEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pane->QuantityEdit(), QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(frame->Estimator().StartedCount() > before, 5000);

        // The pane's pages come from the session in force.
        CMainFrame::Session session;
        session.connection = frame->Connection();
        session.order = frame->Order();
        session.currency = frame->Currency();
        frame->ClearSession();
        QCOMPARE(pane->GroupTabs()->count(), 0);
        frame->SetSession(session);
        QCOMPARE(pane->GroupTabs()->count(), 3);
        workspace.RemoveAllWithoutQuestion();
    }

    void toolBarFitsTheSmallestWindow_data() { ShippedLanguages(); }

    void toolBarFitsTheSmallestWindow() {
        QFETCH(QString, language);
        // With a camera connected, so that its button shows too.
        struct CameraPort {
            CameraPort() { qputenv("LUMETRA_CAMERA_PORT", "disk:" + QDir::tempPath().toUtf8()); }
            ~CameraPort() { qunsetenv("LUMETRA_CAMERA_PORT"); }
        } port;
        const std::unique_ptr<CMainFrame> window = FrameIn(language);
        CMainFrame& frame = *window;
        frame.resize(frame.minimumSize());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.size(), frame.minimumSize());
        auto* bar = frame.findChild<QToolBar*>("MainToolBar");
        QVERIFY(bar);
        auto* camera = frame.findChild<QAction*>("CameraButton");
        QVERIFY(camera);
        QTRY_VERIFY_WITH_TIMEOUT(camera->isVisible(), 10000);
        for (QAction* action : bar->actions()) {
            QWidget* widget = bar->widgetForAction(action);
            QVERIFY2(widget && widget->isVisible(), qPrintable(action->text()));
        }
        auto* animation = frame.findChild<CLumetraWorkingAnimation*>();
        QVERIFY(animation && animation->isVisible());
    }

    // The tool bar's own pictures read on its background in a light and a
    // dark palette, also when the palette changes while the window is up.
    void toolBarPicturesReadOnLightAndDark_data() {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("dark at start") << true;
        QTest::newRow("dark later") << false;
    }

    void toolBarPicturesReadOnLightAndDark() {
        QFETCH(bool, darkFirst);
        App().Reset();
        Prepare(lab_->rootUrl());
        std::optional<test::ApplicationPalette> dark;
        if (darkFirst)
            dark.emplace(test::DarkPalette());
        CMainFrame frame(App().Module(), App().Location(), &App().appSettings, "ENU");
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* bar = frame.findChild<QToolBar*>("MainToolBar");
        QVERIFY(bar);
        auto check = [&](const char* palette) {
            QCoreApplication::processEvents();
            const QColor back = bar->palette().color(QPalette::Window);
            for (int id :
                 {cmd::kCheckout, cmd::kSelectService, cmd::kRemoveSelected, cmd::kRemoveAll,
                  cmd::kViewDropDown, cmd::kPreferences, cmd::kHelpFaq, cmd::kAbout}) {
                const QImage picture =
                    frame.Command(id)->icon().pixmap(24).toImage().convertToFormat(
                        QImage::Format_ARGB32);
                QVERIFY(!picture.isNull());
                double red = 0, green = 0, blue = 0, weight = 0;
                int opaque = 0, standing = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x) {
                        const QColor pixel = picture.pixelColor(x, y);
                        const double alpha = pixel.alphaF();
                        red += pixel.redF() * alpha;
                        green += pixel.greenF() * alpha;
                        blue += pixel.blueF() * alpha;
                        weight += alpha;
                        if (alpha > 0.5) {
                            ++opaque;
                            standing += ContrastRatio(pixel, back) >= 3 ? 1 : 0;
                        }
                    }
                QVERIFY(weight > 0);
                const QColor mean = QColor::fromRgbF(red / weight, green / weight, blue / weight);
                const double contrast = ContrastRatio(mean, back);
                // Most of the drawing stands out as graphics must (3:1), and
                // the picture as a whole, fills included, does not melt into
                // the bar.
                const QString what = QStringLiteral("%1 palette, command %2: mean %3, %4 of %5")
                                         .arg(QLatin1String(palette))
                                         .arg(id)
                                         .arg(contrast)
                                         .arg(standing)
                                         .arg(opaque);
                QVERIFY2(opaque > 0 && standing * 2 >= opaque, qPrintable(what));
                QVERIFY2(contrast >= 2.5, qPrintable(what));
            }
        };
        check(darkFirst ? "dark" : "light");
        if (!darkFirst) {
            dark.emplace(test::DarkPalette());
            check("dark");
        }
    }

    // Every menu entry has an access letter, and no two entries of one
    // menu share one: Alt and the letter must reach exactly one command.
    void menuEntriesHaveUniqueAccessLetters_data() { ShippedLanguages(); }

    void menuEntriesHaveUniqueAccessLetters() {
        QFETCH(QString, language);
        const std::unique_ptr<CMainFrame> frame = FrameIn(language);
        // The letter after a single "&"; none for "&&" or a text without one.
        auto accessLetter = [](const QString& text) -> QChar {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != QLatin1Char('&'))
                    continue;
                if (text[i + 1] != QLatin1Char('&'))
                    return text[i + 1].toLower();
                ++i;
            }
            return {};
        };
        QStringList faults;
        auto check = [&](const QString& where, const QList<QAction*>& actions) {
            QHash<QChar, QString> taken;
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QString text = action->menu() ? action->menu()->title() : action->text();
                const QChar letter = accessLetter(text);
                if (letter.isNull())
                    faults << QStringLiteral("%1: \"%2\" has no access letter").arg(where, text);
                else if (taken.contains(letter))
                    faults << QStringLiteral("%1: \"%2\" and \"%3\" share \"%4\"")
                                  .arg(where, taken[letter], text, letter);
                else
                    taken.insert(letter, text);
            }
        };
        check(QStringLiteral("menu bar"), frame->menuBar()->actions());
        const QList<QMenu*> menus = frame->findChildren<QMenu*>();
        QVERIFY(menus.size() >= 5); // four in the bar and the view drop-down
        for (QMenu* menu : menus)
            check(menu->title().isEmpty() ? menu->objectName() : menu->title(), menu->actions());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The menus name shortcut keys as the work area's tips do ("Strg" in
    // German): Qt's own translation of the key names is loaded with the
    // program's language.
    void menuShortcutsNameTheKeysAsTheTipsDo_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("checkout");
        QTest::newRow("English") << "ENU"
                                 << "Ctrl+P";
        QTest::newRow("German") << "DEU"
                                << "Strg+P";
    }

    void menuShortcutsNameTheKeysAsTheTipsDo() {
        QFETCH(QString, language);
        QFETCH(QString, checkout);
        const std::unique_ptr<CMainFrame> frame = FrameIn(language);
        if (language == "DEU" && !App().qtTranslations.Loaded())
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        // What a menu shows beside an entry.
        auto shown = [&frame](int id) {
            return frame->Command(id)->shortcut().toString(QKeySequence::NativeText);
        };
        QCOMPARE(shown(cmd::kCheckout), checkout);
        const QString addPhotos = shown(cmd::kAddPhotos);
        QVERIFY2(App().Module().Text(ids::kStrEmptyWorkArea).contains(addPhotos),
                 qPrintable(addPhotos));
        const QString modifier = checkout.section('+', 0, 0);
        QVERIFY2(App().Module().Text(ids::kStrEmptyHint).contains(modifier), qPrintable(modifier));
    }

    // Thumbnails and details are one choice, whichever of them is chosen.
    void viewModesAreOneChoice() {
        App().Reset();
        Prepare(lab_->rootUrl(), "ENU");
        CMainFrame frame(App().Module(), App().Location(), &App().appSettings, "ENU");
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QAction* thumbnails = frame.Command(cmd::kThumbnailMode);
        QAction* details = frame.Command(cmd::kDetailsMode);
        QVERIFY(thumbnails->actionGroup() && thumbnails->actionGroup() == details->actionGroup());
        for (QAction* chosen : {details, details, thumbnails, thumbnails}) {
            chosen->trigger();
            QVERIFY(chosen->isChecked());
            QCOMPARE(thumbnails->isChecked(), !details->isChecked());
            QCOMPARE(frame.View()->InThumbnailMode(), chosen == thumbnails);
        }
    }

    // The spinner shows only while the program is busy: an idle window must
    // not look as if it were working.
    void workingAnimationShowsOnlyWhileBusy() {
        CLumetraWorkingAnimation animation(App().Module());
        animation.resize(CLumetraWorkingAnimation::kWidth, CLumetraWorkingAnimation::kWidth);
        QVERIFY(animation.FrameCount() > 1);
        auto colours = [&animation] {
            const QImage shown = animation.grab().toImage();
            QSet<QRgb> seen;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    seen.insert(shown.pixel(x, y));
            return seen.size();
        };
        QCOMPARE(colours(), 1);
        animation.Start();
        QVERIFY(colours() > 1);
        animation.Stop();
        QCOMPARE(colours(), 1);
    }

    // After a failed start the service command stays usable with pictures in
    // the window; the start it runs gives those pictures the service's
    // default product, also when the stored default is not offered.
    void printServiceAfterFailedStartPricesThePictures() {
        lab_->faults().inject("SessionLogin", Fault::httpStatus(500));
        App().appSettings.defaultProductID = 999;
        ChooseOnFirstStart(QStringLiteral("English"));
        QVERIFY(StartWindow(false));
        CMainFrame* frame = runner_->Window();
        const auto picture = test::WritePicture(folders_->Root() / "early.jpg", 300, 200);
        frame->Items().AddPaths({picture});
        QTRY_COMPARE(frame->Items().Count(), std::size_t(1));
        ItemInfo* item = frame->View()->Workspace().Model()->At(0);
        QVERIFY(!item->product);
        QTRY_VERIFY(frame->ItemPaneText().contains(QLatin1String("1")));

        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        auto* bar = frame->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        QVERIFY(bar);
        QWidget* button = bar->widgetForAction(frame->Command(cmd::kSelectService));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(ended.wait(20000));
        QVERIFY(ended[0][0].toBool());
        QCOMPARE(lab_->requests("SessionLogin").size(), std::size_t(2));

        // The lab's default product, stored for the next pictures as well.
        QVERIFY(item->product);
        QCOMPARE(item->productId, 101);
        QVERIFY(item->geometry.canvas.Width() > 0);
        QCOMPARE(App().appSettings.defaultProductID, 101);
        QVERIFY(WaitForEstimate());
        const QString pane = frame->EstimatePaneText();
        QVERIFY2(pane.contains(FormatMoney(lumetra::Money{4500}, "CHF")), qPrintable(pane));
        // With a session and pictures the service is kept.
        QVERIFY(!frame->Command(cmd::kSelectService)->isEnabled());
    }

    // A stored customer the service no longer knows does not stop the
    // start: the order gets a new customer, made at the checkout.
    void forgottenCustomerStartsWithANewOne() {
        FrameSettings stored;
        stored.userServiceID = 1;
        stored.userLanguageCode = "ENU";
        stored.userName = "gone";
        QCOMPARE(PasswordProtector(PasswordProtector::DefaultKeyFile())
                     .Protect("secret", &stored.userPassword),
                 lumetra::S_OK);
        QCOMPARE(stored.Table().Save(App().Location().KeyFolder()), lumetra::S_OK);
        QVERIFY(StartWindow(true));
        QCOMPARE(lab_->requests("GetCustomer").size(), std::size_t(1));
        CMainFrame* frame = runner_->Window();
        QVERIFY(frame->Order());
        lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer;
        QCOMPARE(frame->Order()->get_Customer(customer.GetAddressOf()), lumetra::S_OK);
        QVERIFY(customer);
        std::string userName = "?";
        customer->get_UserName(&userName);
        QVERIFY(userName.empty());
        for (const MessageBoxRequest& box : boxes_)
            QVERIFY2(!box.text.contains(App().Module().Text(ids::kStrNoCustomer)),
                     qPrintable(box.text));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
