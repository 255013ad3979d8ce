// Client updates against the demo lab on 127.0.0.1: the information pane's
// start page, the update notice, the forced upgrade with its signed
// download, and the FAQ command.
#include "LabProgram.h"
#include "TestFolders.h"
#include "TestLab.h"
#include "app/CLumetraAppModule.h"
#include "app/MainWindowRunner.h"
#include "app/ProcessStart.h"
#include "app/SessionStart.h"
#include "chrome/CLumetraBottomTabBar.h"
#include "chrome/CStartPage.h"
#include "chrome/CUpdateNotice.h"
#include "dialogs/CHardUpgradeDialog.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "resources/ResourceIds.h"
#include "settings/UpdateSettings.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <fstream>
#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>
#include <lumetra/lab/DemoUpgradeKey.h>

using namespace orbisend;
using lumetra::lab::ClientUpgradeOptions;
using Offer = ClientUpgradeOptions::Offer;

// Runs the client against a private lab, one test function or data row at a time. For each, init
// makes new folders, StartLab starts the lab and saves settings for the program to read, and then
// either StartWindow brings up a session or RunForcedUpgrade drives the upgrade dialog. The
// runner, the lab and the folders are shared members, so StartLab must come before either of the
// two starters. Message boxes and opened addresses are collected in lists rather than shown, and
// the tests judge a run by those lists, the mark file and the files left in the update folder.
class UpdateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    // Declared after folders_ and so destroyed before it: the lab keeps its data inside that
    // temporary folder.
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    std::unique_ptr<MainWindowRunner> runner_;
    // Filled by the presenter set in initTestCase and emptied by init, so its size counts the
    // boxes of the current row alone.
    QList<MessageBoxRequest> boxes_;
    QList<QUrl> opened_;

    CLumetraAppModule& App() { return CLumetraAppModule::Instance(); }

    // A lab with `upgrade` and a program pointed at it, the service chosen.
    void StartLab(ClientUpgradeOptions upgrade, const std::string& catalogue = {}) {
        lumetra::lab::DemoLabOptions options;
        options.catalogueFile = catalogue;
        options.clientUpgrade = std::move(upgrade);
        lab_ = test::StartTestLab(folders_->Root(), std::move(options));
        test::PrepareProgram(*folders_, lab_->rootUrl());
        auto& app = App();
        FrameSettings frame;
        frame.userServiceID = 1;
        frame.userLanguageCode = "ENU";
        frame.Table().Save(app.Location().KeyFolder());
        UpdateSettings update;
        // Trusting the lab's own key is the default for these tests. A test that wants another key
        // must save its own UpdateSettings after StartLab, or this save would overwrite it.
        update.trustedKeys = lab_->upgradePublicKey();
        update.Table().Save(app.Location().KeyFolder());
    }

    // Returns true only when the session ended with a true result within 20 seconds. The spy
    // exists before Start, so a SessionEnded emitted during Start is recorded. The list is looked
    // at before waiting because wait() reports only emissions that come while it waits. Reading
    // ended[0] is valid at the end, since by then one emission is certain.
    bool StartWindow() {
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        return runner_->Start() && (!ended.isEmpty() || ended.wait(20000)) && ended[0][0].toBool();
    }

    // Borrowed from the runner, so it may be called only after StartWindow or RunForcedUpgrade has
    // created one.
    CMainFrame* Frame() { return runner_->Window(); }

    // Runs the forced upgrade: `drive` gets the dialog once its loop runs.
    // True when the window went away afterwards.
    bool RunForcedUpgrade(const std::function<void(CHardUpgradeDialog*)>& drive) {
        runner_ = std::make_unique<MainWindowRunner>(0, kShowNormal, App());
        QSignalSpy finished(runner_.get(), &MainWindowRunner::Finished);
        // Connected before Start, so that the dialog cannot be shown unnoticed. A QVERIFY that
        // fails inside `drive` leaves only that callback: the test is marked as failed, but the
        // code after RunForcedUpgrade still runs.
        connect(runner_.get(), &MainWindowRunner::UpgradeDialogShown, this,
                [drive](CHardUpgradeDialog* dialog) {
                    dialog->SetPauses({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                       std::chrono::milliseconds(0)});
                    // The zero timer puts `drive` off until events are processed again, after this
                    // signal handler has returned. With the dialog as context object, the call is
                    // dropped if the dialog is destroyed first.
                    QTimer::singleShot(0, dialog, [dialog, drive] { drive(dialog); });
                });
        return runner_->Start() && finished.wait(20000);
    }

    std::filesystem::path Mark() const { return folders_->Root() / "upgrade-mark"; }

    // What the upgrade left in its folder: nothing, whatever way it ended.
    QStringList SetupsLeft() const {
        // The ENU in the path below is the language StartLab saves, so the two must change
        // together. A missing folder sets the error code and yields no entries, which gives an
        // empty list. Subfolders are listed as well as files.
        QStringList left;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 folders_->Data() / "Lumetra/Client/1.0/.Default/ENU/Updates", ignored))
            left << QString::fromStdString(entry.path().filename().string());
        return left;
    }

public slots:
    // QDesktopServices calls this by name, so it has to stay a slot with this exact name. It
    // stands apart from the private slots, which Qt Test searches for test functions.
    void OpenUrl(const QUrl& url) { opened_ << url; }

private slots:
    void initTestCase() {
        // Answering at once keeps a modal box from blocking the run, as nobody is there to press
        // its button.
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            return int(kBoxOK);
        });
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(scheme, this, "OpenUrl");
    }

    // Both the address handlers and the presenter hold a pointer to this object, and they are set
    // for the whole process, so they have to be taken back before the object goes.
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        MessageBoxPresenter::Set({});
    }

    void init() {
        // The new folders are constructed, and the environment pointed at them, before the
        // assignment deletes the old ones. App().Reset() follows last, when the new environment is
        // in place.
        folders_ = std::make_unique<test::TestFolders>();
        qputenv("LUMETRA_LAB_UPGRADE_MARK", QByteArray::fromStdString(Mark().string()));
        boxes_.clear();
        opened_.clear();
        App().Reset();
    }

    void cleanup() { test::EndWindow(runner_, lab_); }

    // `path` is the address expected below the lab's root, and an empty one selects the
    // about:blank branch. `withWhatsNew` false makes the test serve a catalogue without that
    // entry.
    void startPageFollowsTheSessionsAddresses_data() {
        QTest::addColumn<int>("offer");
        QTest::addColumn<bool>("withWhatsNew");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notice");
        QTest::newRow("upgrade page") << int(Offer::Offered) << true << "/lab/client/"
                                      << "Orbisend 1.0.401 is ready" << true;
        QTest::newRow("what is new") << int(Offer::None) << true << "/lab/"
                                     << "" << false;
        QTest::newRow("string 906") << int(Offer::None) << false << ""
                                    << "" << false;
    }

    void startPageFollowsTheSessionsAddresses() {
        QFETCH(int, offer);
        QFETCH(bool, withWhatsNew);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(bool, notice);
        std::string catalogue;
        if (!withWhatsNew) {
            std::ifstream in(LAB_CATALOGUE);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            const auto at = text.find("<WhatsNewURL>");
            QVERIFY(at != std::string::npos);
            // Erases from the tag up to the end of its line and keeps the line break. This relies
            // on the whole element standing on one line of the catalogue.
            text.erase(at, text.find('\n', at) - at);
            catalogue = (folders_->Root() / "catalogue.xml").string();
            // The unnamed stream is closed at the end of this statement, so the text is fully on
            // disk before StartLab hands the file to the lab.
            std::ofstream(catalogue) << text;
        }
        ClientUpgradeOptions upgrade;
        upgrade.offer = static_cast<Offer>(offer);
        StartLab(upgrade, catalogue);
        QVERIFY(StartWindow());
        CStartPage* page = Frame()->StartPage();
        if (path.isEmpty()) {
            // String 906 is about:blank: nothing to show, nothing fetched.
            QCOMPARE(page->Address(), QUrl(QStringLiteral("about:blank")));
            QVERIFY(page->Text().trimmed().isEmpty());
        } else {
            // The leading slash is dropped before joining: "/lab/client/" is appended to the root
            // address as "lab/client/".
            QCOMPARE(page->Address(), QUrl(QString::fromStdString(lab_->rootUrl()) + path.mid(1)));
            QTRY_VERIFY_WITH_TIMEOUT(page->Loaded(), 10000);
            QVERIFY2(page->Text().contains(shown), qPrintable(page->Text()));
        }
        QTRY_COMPARE(Frame()->UpdateNotice() != nullptr, notice);
        QVERIFY(boxes_.isEmpty());
    }

    void noticeShowsOnceAndGoesWhenABottomPaneToggles() {
        ClientUpgradeOptions upgrade;
        upgrade.offer = Offer::Offered;
        StartLab(upgrade);
        QVERIFY(StartWindow());
        Frame()->show();
        QTRY_VERIFY(Frame()->UpdateNotice());
        CUpdateNotice* notice = Frame()->UpdateNotice();
        QVERIFY(notice->isVisible());
        QVERIFY(notice->width() <= CUpdateNotice::kMaxWidth);
        CLumetraBottomTabBar* bar = Frame()->BottomTabBar();
        // The tip is fixed 130 pixels from the bar's left edge and 18 above its bottom, in the
        // frame's coordinates. For a bar 30 pixels high that is the point (130, 12) within the
        // bar.
        QCOMPARE(notice->TipPosition(), bar->mapTo(Frame(), QPoint(130, bar->height() - 18)));
        QVERIFY(notice->geometry().bottom() <= notice->TipPosition().y());
        QVERIFY(notice->findChild<QLabel*>(QStringLiteral("UpdateNoticeText"))
                    ->text()
                    .contains(QStringLiteral("newer version")));
        // The user opens the web page pane with its key: the notice goes.
        QTest::keyClick(Frame(), Qt::Key_F7);
        QVERIFY(bar->IsOpen(cmd::kWebPageTab));
        QTRY_VERIFY(!Frame()->UpdateNotice());

        // A later session start (a service change) does not bring it back.
        QSignalSpy ended(runner_.get(), &MainWindowRunner::SessionEnded);
        emit Frame()->SessionRestartRequested();
        QVERIFY(ended.wait(20000));
        // That something does not appear cannot be polled for, so a late notice gets a moment to
        // show before the check.
        QTest::qWait(100);
        QVERIFY(!Frame()->UpdateNotice());
    }

    void forcedUpgradeRunsTheSignedPackage() {
        ClientUpgradeOptions upgrade;
        upgrade.offer = Offer::Forced;
        StartLab(upgrade);
        QList<int> progress;
        QString sizeText;
        bool started = false;
        QVERIFY(RunForcedUpgrade([&](CHardUpgradeDialog* dialog) {
            QVERIFY(!dialog->Progress()->isVisible());
            // Both connections are made before the click, so no progress value or start signal is
            // missed.
            connect(dialog->Progress(), &QProgressBar::valueChanged,
                    [&](int value) { progress << value; });
            connect(dialog, &CHardUpgradeDialog::SetupStarted,
                    [&, dialog](const QString&, bool ok) {
                        started = ok;
                        // The size text is copied while the dialog is certain to exist. The checks
                        // after RunForcedUpgrade use only such copies.
                        sizeText = dialog->SizeText()->text();
                    });
            QTest::mouseClick(dialog->DownloadLink(), Qt::LeftButton);
            QVERIFY(dialog->Progress()->isVisible());
            QVERIFY(!dialog->DownloadLink()->isEnabled());
        }));
        QVERIFY(started);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        QVERIFY2(sizeText.contains(QLatin1Char('/')), qPrintable(sizeText));
        // SetupStarted tells only that the package was launched. It writes the mark in its own
        // time, so the file is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(Mark()), 5000);
        std::ifstream mark(Mark());
        std::string line;
        std::getline(mark, line);
        QCOMPARE(line, std::string("upgrade 1.0.401 ran"));
        QVERIFY(boxes_.isEmpty());
        // It ran from the descriptor it was checked through; its name is gone.
        QCOMPARE(SetupsLeft(), QStringList());
        QVERIFY(lab_->requests().size() > 0);
    }

    // `trusted` picks the key setting: "lab" keeps the key StartLab saved, "demo" stores the demo
    // key, and any other word stores the default of UpdateSettings.
    void badSignatureOrUntrustedKeyIsRefused_data() {
        QTest::addColumn<bool>("wrongSignature");
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("version");
        QTest::newRow("wrong signature") << true << "lab"
                                         << "1.0.401";
        QTest::newRow("key not trusted") << false << "demo"
                                         << "1.0.401";
        QTest::newRow("no key set: nobody is trusted") << false << "default"
                                                       << "1.0.401";
        // Well signed, but an old set-up served again.
        QTest::newRow("the running version") << false << "lab" << ORBISEND_VERSION_TEXT;
        QTest::newRow("an older version") << false << "lab"
                                          << "1.0.399";
    }

    void badSignatureOrUntrustedKeyIsRefused() {
        QFETCH(bool, wrongSignature);
        QFETCH(QString, trusted);
        QFETCH(QString, version);
        ClientUpgradeOptions upgrade;
        upgrade.offer = Offer::Forced;
        upgrade.wrongSignature = wrongSignature;
        upgrade.version = version.toStdString();
        StartLab(upgrade);
        if (trusted != "lab") {
            UpdateSettings update;
            update.trustedKeys = trusted == "demo" ? lumetra::lab::kDemoUpgradePublicKey
                                                   : UpdateSettings().trustedKeys;
            update.Table().Save(App().Location().KeyFolder());
        }
        bool setupStarted = false;
        QVERIFY(RunForcedUpgrade([&](CHardUpgradeDialog* dialog) {
            connect(dialog, &CHardUpgradeDialog::SetupStarted, [&] { setupStarted = true; });
            QTest::mouseClick(dialog->DownloadLink(), Qt::LeftButton);
        }));
        QVERIFY(!setupStarted);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains(App().Module().Text(ids::kStrStepFailed)),
                 qPrintable(boxes_[0].text));
        QCOMPARE(int(boxes_[0].icon), int(MessageBoxRequest::Icon::Warning));
        // A package launched by mistake would need time to write its mark. Without this pause the
        // next check could pass too early.
        QTest::qWait(300);
        QVERIFY(!std::filesystem::exists(Mark()));
        QCOMPARE(SetupsLeft(), QStringList());
    }

    void cancelDuringASlowDownloadClosesWithoutABox() {
        ClientUpgradeOptions upgrade;
        upgrade.offer = Offer::Forced;
        // The slow drip keeps the download going long enough for the cancel to land in the middle
        // of it, after progress has left zero.
        upgrade.dripInterval = std::chrono::milliseconds(40);
        StartLab(upgrade);
        QElapsedTimer sinceCancel;
        QVERIFY(RunForcedUpgrade([&](CHardUpgradeDialog* dialog) {
            QTest::mouseClick(dialog->DownloadLink(), Qt::LeftButton);
            QTRY_VERIFY(dialog->Progress()->value() > 0);
            QVERIFY(dialog->CancelDownloadButton()->isVisible());
            QTest::mouseClick(dialog->CancelDownloadButton(), Qt::LeftButton);
            QVERIFY(!dialog->CancelDownloadButton()->isEnabled());
            sinceCancel.start();
        }));
        // The clock started right after the cancel click and is read once the runner has finished,
        // so the limit covers the closing of the window too.
        QVERIFY2(sinceCancel.elapsed() < 2000, qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY(boxes_.isEmpty());
        QVERIFY(!std::filesystem::exists(Mark()));
        QCOMPARE(SetupsLeft(), QStringList());
    }

    void unknownPackageSizeKeepsProgressAtZero() {
        ClientUpgradeOptions upgrade;
        upgrade.offer = Offer::Forced;
        upgrade.announceSize = false;
        upgrade.dripInterval = std::chrono::milliseconds(2);
        StartLab(upgrade);
        QString sizeBefore, sizeAfter;
        // The highest value is kept rather than the last, so that a bar that moved and then fell
        // back to 0 would still fail the test.
        int highest = 0;
        bool started = false;
        QVERIFY(RunForcedUpgrade([&](CHardUpgradeDialog* dialog) {
            sizeBefore = dialog->SizeText()->text();
            connect(dialog->Progress(), &QProgressBar::valueChanged,
                    [&](int value) { highest = std::max(highest, value); });
            connect(dialog, &CHardUpgradeDialog::SetupStarted,
                    [&, dialog](const QString&, bool ok) {
                        started = ok;
                        sizeAfter = dialog->SizeText()->text();
                    });
            QTest::mouseClick(dialog->DownloadLink(), Qt::LeftButton);
        }));
        QVERIFY(started);
        QCOMPARE(highest, 0);
        QCOMPARE(sizeAfter, sizeBefore);
        // The expected text is built with the current locale, zero bytes with two decimals, so the
        // comparison holds whatever the language of the machine.
        QCOMPARE(sizeBefore, QStringLiteral("(%1)").arg(QLocale().formattedDataSize(
                                 0, 2, QLocale::DataSizeTraditionalFormat)));
    }

    // The second row shows that the folder of a configured site is kept, with faq.php appended to
    // it. The third shows that an address with another scheme, here file:, gives way to the
    // default site.
    void faqOpensTheProductWebSite_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << ""
                                 << "https://www.orbisend.example/faq.php#orbisendwebsite";
        QTest::newRow("set with a folder")
            << "http://help.example.org/shop/"
            << "http://help.example.org/shop/faq.php#orbisendwebsite";
        QTest::newRow("not a web address")
            << "file:///etc/passwd"
            << "https://www.orbisend.example/faq.php#orbisendwebsite";
    }

    void faqOpensTheProductWebSite() {
        QFETCH(QString, site);
        QFETCH(QString, expected);
        StartLab({});
        if (!site.isEmpty()) {
            UpdateSettings update;
            // Loaded first because Save writes the whole table: starting from defaults would
            // replace the trusted key that StartLab stored.
            update.Table().Load(App().Location().KeyFolder());
            update.productWebSite = site.toStdString();
            update.Table().Save(App().Location().KeyFolder());
        }
        QVERIFY(StartWindow());
        QAction* faq = Frame()->Command(cmd::kHelpFaq);
        Frame()->UpdateCommandStates();
        QVERIFY(faq->isEnabled());
        faq->trigger();
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0], QUrl(expected));
        QVERIFY(boxes_.isEmpty());
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(UpdateTest)
#include "UpdateTest.moc"
