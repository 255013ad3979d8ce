// A termination signal (what a logout, `kill` and systemd send) at any moment
// ends the program as a normal end does: the dialogs close, an order in
// progress stops and stays unfinished, to be resumed, the exit status is 0; the work area
// is kept for the next start (the working folder goes when it is empty), as
// it is after a kill. The real program runs as a child process against the demo lab
// for the boxes its command line brings up; the window manager runs in this
// process, the signal sent to ourselves, for what a person opens by hand.
#include "LabProgram.h"
#include "ProgramOutput.h"
#include "TestFolders.h"
#include "TestLab.h"
#include "app/CLumetraAppModule.h"
#include "app/MainWindowRunner.h"
#include "app/ProcessStart.h"
#include "app/ReadyReport.h"
#include "app/SessionStart.h"
#include "app/TokenList.h"
#include "app/WindowManager.h"
#include "app/WorkingFolder.h"
#include "checkout/CCheckoutWizard.h"
#include "checkout/CWizUploadPage.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "orbisend/ordering/OrderHistory.h"
#include "settings/FrameSettings.h"
#include "settings/WindowPlacement.h"
#include "view/CWinUIView.h"
#include "workspace/CItemListModel.h"
#include "workspace/CWorkspace.h"
#include "workspace/WorkAreaStore.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <fstream>
#include <functional>
#include <lumetra/Guid.h>
#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>
#include <optional>
#include <signal.h>
#include <unistd.h>

using namespace orbisend;
using lumetra::lab::Fault;
using orbisend::test::WaitForLine;

namespace {

namespace fs = std::filesystem;

const QString kProgram = QStringLiteral(ORBISEND_BIN_DIR "/orbisend");
const std::string kLanguageFolder = "Lumetra/Client/1.0/.Default/ENU";

// What is open when the signal comes.
enum class Moment {
    About,
    Preferences,
    ServiceSelection,
    WelcomePage,
    AddressPage,
    SummaryPage,
    PaymentPage,
    ConfirmPage, // the order is started on the service
    Upload,      // print files on their way
    AbortQuestion,
};

void Click(QWizard* wizard, QWizard::WizardButton which) {
    QAbstractButton* button = wizard->button(which);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void Fill(QWidget* page, const char* name, const QString& text) {
    auto* edit = page->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(edit, name);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

void Pick(QWidget* page, const char* name, const QString& text) {
    auto* box = page->findChild<QComboBox*>(QLatin1String(name));
    QVERIFY2(box, name);
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    box->setFocus();
    while (box->currentIndex() != wanted)
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

bool ReachPage(QWizard* wizard, int id) {
    return QTest::qWaitFor([&] { return wizard->currentId() == id && wizard->isEnabled(); }, 20000);
}

// The print-file folders of uploads under `folder`.
int PrintFolders(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().rfind("lumetra-", 0) == 0;
    return count;
}

// Working folders (and their locks) of every process under `data`.
QStringList WorkingFolders(const fs::path& data) {
    QStringList names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data / kLanguageFolder, ignored))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class ShutdownTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    fs::path tmp_;

    CLumetraAppModule& App() { return CLumetraAppModule::Instance(); }

    // Service 1 chosen on an earlier start: the login needs no dialog.
    void StoreChosenService() {
        FrameSettings frame;
        frame.userServiceID = 1;
        frame.userLanguageCode = "ENU";
        QCOMPARE(frame.Table().Save(folders_->Config() / kLanguageFolder), lumetra::S_OK);
    }

    QProcessEnvironment ChildEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", "C.UTF-8");
        env.insert("LUMETRA_ROOT", QString::fromStdString(lab_->rootUrl()));
        env.insert("LUMETRA_CA_FILE", QString::fromStdString(lab_->caFile()));
        env.insert(ReadyReport::kVariable, "1");
        env.insert("TMPDIR", QString::fromStdString(tmp_.string()));
        return env;
    }

    // A working folder left by a process that is gone (killed, a power cut).
    fs::path LeaveAbandonedFolder() {
        const fs::path folder =
            folders_->Data() / kLanguageFolder / lumetra::GuidToString(lumetra::NewGuid());
        fs::create_directories(folder);
        std::ofstream(folder / "copy.jpg") << "a copy of a photo";
        return folder;
    }

    // Photos in the window's workspace, each on the lab's 10 x 15 print.
    void AddPhotos(CMainFrame* frame) {
        std::vector<std::string> paths;
        for (const char* name : {"one.jpg", "two.jpg"})
            paths.push_back(test::WritePicture(folders_->Root() / "photos" / name, 1800, 1200));
        frame->Items().AddPaths(paths);
        CWorkspace& workspace = frame->View()->Workspace();
        for (int row = 0; row < workspace.Model()->rowCount(); ++row) {
            ItemInfo* item = workspace.Model()->At(row);
            workspace.SetProduct(item, 101);
            workspace.ItemEdited(item);
        }
    }

    // Walks the checkout to `moment`.
    void Walk(CCheckoutWizard* wizard, Moment moment) {
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kIntroPage));
        if (moment == Moment::WelcomePage)
            return;
        Click(wizard, QWizard::NextButton);
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kAddressPage));
        QWidget* page = wizard->currentPage();
        Fill(page, "firstName", QStringLiteral("Anna"));
        Fill(page, "lastName", QStringLiteral("Muster"));
        Fill(page, "address1", QStringLiteral("Seestrasse 12"));
        Fill(page, "city", QStringLiteral("Zurich"));
        Fill(page, "zip", QStringLiteral("8001"));
        Fill(page, "email", QStringLiteral("anna@example.ch"));
        if (moment == Moment::AddressPage)
            return;
        Click(wizard, QWizard::NextButton);
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kShippingPage));
        Click(wizard, QWizard::NextButton);
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kSummaryPage));
        if (moment == Moment::SummaryPage)
            return;
        Click(wizard, QWizard::NextButton);
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kPaymentPage));
        Pick(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
        if (moment == Moment::PaymentPage)
            return;
        Click(wizard, QWizard::NextButton);
        QVERIFY(ReachPage(wizard, CCheckoutWizard::kConfirmPage));
        if (moment == Moment::ConfirmPage)
            return;
        Click(wizard, QWizard::CommitButton);
        QVERIFY(QTest::qWaitFor([&] { return wizard->currentId() == CCheckoutWizard::kUploadPage; },
                                20000));
        // The first print file is on its way and hangs in the slow lab.
        QVERIFY(QTest::qWaitFor([&] { return lab_->requests("Upload").size() > 0; }, 20000));
        if (moment == Moment::AbortQuestion) {
            // From the event loop: the question it brings up runs a loop of
            // its own, in which the watch sees it.
            QTimer::singleShot(0, wizard, [wizard] { Click(wizard, QWizard::CancelButton); });
        }
    }

private slots:
    void initTestCase() {
        // As the program's start does: the windows end the loop, not Qt.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        tmp_ = folders_->Root() / "tmp";
        fs::create_directories(tmp_);
        qputenv("TMPDIR", tmp_.string().c_str());
        qunsetenv("LUMETRA_ROOT");
        qunsetenv("LUMETRA_CA_FILE");
        lab_ = test::StartTestLab(folders_->Root());
        App().Reset();
        StoreChosenService();
    }

    void cleanup() {
        QVERIFY(SessionStart::WaitForWorkers(15000));
        lab_.reset();
        App().Reset();
        qunsetenv("TMPDIR");
    }

    // The boxes the command line brings up: an unreadable picture, one too
    // large to open (the box says so), a folder. The working folder of a
    // process that is gone goes at the start.
    void signalWithABoxUp_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("box");
        const QString unreadable = "orbisend: dialog QMessageBox The picture %1 cannot be read.";
        const QString tooLarge = "orbisend: dialog QMessageBox The picture %1 is too large";
        const QString question = "orbisend: dialog orbisend::CQuestionDialog";
        QTest::newRow("picture cannot be read, SIGTERM") << int(SIGTERM) << "broken" << unreadable;
        QTest::newRow("picture cannot be read, SIGHUP") << int(SIGHUP) << "broken" << unreadable;
        QTest::newRow("picture too large, SIGTERM") << int(SIGTERM) << "huge" << tooLarge;
        QTest::newRow("folders dropped, SIGTERM") << int(SIGTERM) << "folder" << question;
        QTest::newRow("folders dropped, SIGHUP") << int(SIGHUP) << "folder" << question;
    }

    void signalWithABoxUp() {
        QFETCH(int, signal);
        QFETCH(QString, given);
        QFETCH(QString, box);
        const fs::path abandoned = LeaveAbandonedFolder();
        fs::path path = folders_->Root() / "given";
        fs::create_directories(path);
        if (given == "folder") {
            test::WritePicture(path / "inside.jpg", 300, 200);
        } else if (given == "huge") {
            path = test::WritePngClaiming(path / "huge.png", 30000, 30000);
        } else {
            path /= "broken.jpg";
            std::ofstream(path) << "no picture at all";
        }
        box = box.arg(QString::fromStdString(path.string()));

        QProcess program;
        program.setProcessEnvironment(ChildEnvironment());
        program.start(kProgram, {"-L", "ENU", "-uid", "demo", "-pw", "demo",
                                 QString::fromStdString(path.string())});
        const QString shown = WaitForLine(program, box);
        QVERIFY2(!shown.isEmpty(), program.readAllStandardError().constData());
        QVERIFY(!fs::exists(abandoned));
        const QStringList running = WorkingFolders(folders_->Data());
        QCOMPARE(running.size(), 2); // its folder and its lock

        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(errors));
        QVERIFY2(!errors.contains("free") && !errors.contains("Segmentation"), qPrintable(errors));
        QCOMPARE(WorkingFolders(folders_->Data()), QStringList());
        QVERIFY(LoadWindowPlacement(folders_->Config() / kLanguageFolder));
    }

    // The work area after a kill: the next start shows the photos again,
    // in the same working folder; one deleted meanwhile is counted missing;
    // a signal keeps them too.
    void workAreaSurvivesAKill() {
        std::vector<fs::path> photos;
        QStringList arguments = {"-L", "ENU", "-uid", "demo", "-pw", "demo"};
        for (const char* name : {"first.jpg", "second.jpg", "third.jpg"}) {
            photos.push_back(test::WritePicture(folders_->Root() / "photos" / name, 1800, 1200));
            arguments << QString::fromStdString(photos.back().string());
        }
        const auto start = [&](const QStringList& args) {
            auto program = std::make_unique<QProcess>();
            program->setProcessEnvironment(ChildEnvironment());
            program->start(kProgram, args);
            return program;
        };
        const auto stateOf = [&](const QString& folder) {
            return WorkAreaStore::Load(folders_->Data() / kLanguageFolder / folder.toStdString());
        };

        auto first = start(arguments);
        QVERIFY(!WaitForLine(*first, "orbisend: ready").isEmpty());
        QStringList folders;
        QVERIFY(QTest::qWaitFor(
            [&] {
                folders = WorkingFolders(folders_->Data()).filter(QRegularExpression("\\}$"));
                return folders.size() == 1 && stateOf(folders[0]).size() == 3;
            },
            20000));
        const QString folder = folders[0];
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(stateOf(folder).size(), std::size_t(3));

        auto second = start({"-L", "ENU", "-uid", "demo", "-pw", "demo"});
        QCOMPARE(WaitForLine(*second, "orbisend: restored"),
                 QStringLiteral("orbisend: restored items=3 missing=0"));
        // Taken over, not copied: no second folder.
        QCOMPARE(WorkingFolders(folders_->Data()), QStringList({folder, folder + ".lock"}));
        ::kill(pid_t(second->processId()), SIGKILL);
        QVERIFY(second->waitForFinished(10000));

        fs::remove(photos[1]);
        auto third = start({"-L", "ENU", "-uid", "demo", "-pw", "demo"});
        QCOMPARE(WaitForLine(*third, "orbisend: restored"),
                 QStringLiteral("orbisend: restored items=2 missing=1"));
        QVERIFY(QTest::qWaitFor([&] { return stateOf(folder).size() == 2; }, 10000));
        ::kill(pid_t(third->processId()), SIGTERM);
        QVERIFY(third->waitForFinished(30000));
        QCOMPARE(third->exitCode(), 0);
        const std::vector<SavedItem> kept = stateOf(folder);
        QCOMPARE(kept.size(), std::size_t(2));
        QCOMPARE(kept[0].path, photos[0].string());
        QCOMPARE(kept[1].path, photos[2].string());
        QCOMPARE(WorkingFolders(folders_->Data()), QStringList({folder}));
    }

    // The dialogs and the checkout, each at the moment the signal comes.
    void signalInADialog_data() {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<bool>("orderStarted");
        QTest::newRow("about box") << Moment::About << false;
        QTest::newRow("preferences") << Moment::Preferences << false;
        QTest::newRow("service selection") << Moment::ServiceSelection << false;
        QTest::newRow("checkout: welcome") << Moment::WelcomePage << false;
        QTest::newRow("checkout: address") << Moment::AddressPage << false;
        QTest::newRow("checkout: summary") << Moment::SummaryPage << false;
        QTest::newRow("checkout: payment") << Moment::PaymentPage << false;
        QTest::newRow("checkout: order started") << Moment::ConfirmPage << true;
        QTest::newRow("checkout: upload running") << Moment::Upload << true;
        QTest::newRow("checkout: abort question up") << Moment::AbortQuestion << true;
    }

    void signalInADialog() {
        QFETCH(Moment, moment);
        QFETCH(bool, orderStarted);
        test::PrepareProgram(*folders_, lab_->rootUrl());
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(4)), 4);
        const bool checkout = moment >= Moment::WelcomePage;

        WindowManager manager(App());
        fs::path workingFolder;
        QPointer<QWidget> handled;
        bool signalled = false;
        QElapsedTimer sinceSignal;
        std::optional<bool> destroyedInUse;
        // The session is ready: open what the row wants.
        QTimer opener;
        connect(&opener, &QTimer::timeout, this, [&] {
            MainWindowRunner* runner = manager.Count() ? manager.Runner(0) : nullptr;
            CMainFrame* frame = runner ? runner->Window() : nullptr;
            if (!frame || !frame->CurrentSession().order || frame->BusyCount() > 0)
                return;
            opener.stop();
            workingFolder = runner->WorkingFolderPath();
            // The window may go only once nothing runs on the stack that
            // still uses it: no dialog, no nested loop.
            connect(frame, &QObject::destroyed, this, [&] {
                destroyedInUse = QApplication::activeModalWidget() != nullptr ||
                                 QThread::currentThread()->loopLevel() > 1;
            });
            if (checkout)
                AddPhotos(frame);
            const int command = moment == Moment::About         ? cmd::kAbout
                                : moment == Moment::Preferences ? cmd::kPreferences
                                : checkout                      ? cmd::kCheckout
                                                                : cmd::kSelectService;
            // Once the splash has gone.
            QTimer::singleShot(1000, frame,
                               [frame, command] { frame->Command(command)->trigger(); });
        });
        // Whatever shows modally is driven to the moment, then the signal comes.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == handled || signalled)
                return;
            handled = modal;
            if (auto* wizard = qobject_cast<CCheckoutWizard*>(modal)) {
                Walk(wizard, moment);
                if (moment == Moment::AbortQuestion)
                    return; // the signal comes once the question shows
            }
            signalled = true;
            sinceSignal.start();
            ::kill(::getpid(), SIGTERM);
        });
        opener.start(20);
        watch.start(20);
        bool timedOut = false;
        QTimer::singleShot(90000, qApp, [&] {
            timedOut = true;
            QApplication::quit();
        });

        QCOMPARE(manager.Run(kShowNormal), 1);
        qInfo("signal to the end of the window: %lld ms", sinceSignal.elapsed());
        QVERIFY(!timedOut);
        QVERIFY(signalled);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(manager.Count(), 0);
        QCOMPARE(destroyedInUse, std::optional<bool>(false));
        QVERIFY(!workingFolder.empty());
        if (checkout) {
            // The user did not remove the photos: they wait for the next
            // start in the working folder, which no process holds now.
            const std::vector<SavedItem> kept = WorkAreaStore::Load(workingFolder);
            QCOMPARE(kept.size(), std::size_t(2));
            for (const SavedItem& item : kept)
                QCOMPARE(item.productId, 101);
            QVERIFY(!fs::exists(workingFolder.string() + ".lock"));
            QVERIFY(WorkingFolder::LockIfAbandoned(workingFolder).Valid());
        } else {
            QVERIFY(!fs::exists(workingFolder));
        }
        QCOMPARE(PrintFolders(tmp_), 0);
        const auto orders = lab_->store().orders();
        QCOMPARE(orders.size(), std::size_t(orderStarted ? 1 : 0));
        // Nobody asked to cancel: the order stays open on the service and unfinished in the
        // order history, for the next start to resume.
        for (const auto& order : orders)
            QCOMPARE(order.state, std::string("open"));
        const auto history = OrderHistory(OrderHistory::DefaultFile()).orders();
        QCOMPARE(history.size(), std::size_t(orderStarted ? 1 : 0));
        for (const auto& record : history)
            QCOMPARE(record.state, OrderState::Unfinished);
    }
};

QTEST_MAIN(ShutdownTest)
#include "ShutdownTest.moc"
