// Error boxes, the busy indication, registered messages, window placement
// on real windows, the working folder, the hand-over of a second launch's
// files, the private folders, help links and the service list's entries.
#include "DarkPalette.h"
#include "TestFolders.h"
#include "app/CLumetraAppModule.h"
#include "app/PathHandover.h"
#include "app/WorkAreaRecovery.h"
#include "app/WorkingFolder.h"
#include "checkout/CLumetraHyperLink.h"
#include "checkout/CardNumberValidator.h"
#include "common/RegisteredMessages.h"
#include "dialogs/ErrorBox.h"
#include "dialogs/ErrorBoxText.h"
#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/ServiceListDelegate.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "frame/WindowPlacementQt.h"
#include "orbisend/ordering/PrivateFolder.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "view/CWinUIView.h"
#include "workspace/tests/SpoiledState.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <fstream>
#include <future>
#include <lumetra/ErrorInfo.h>
#include <lumetra/Guid.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbisend;

class ShellPartsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    ResourceModule module_;
    // The message boxes asked for since init(), oldest first. Tests address them by index, so the
    // order of calls within a test matters.
    QList<MessageBoxRequest> boxes_;

private slots:
    void initTestCase() {
        QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc"));
        // Takes the place of the real box for the whole run: a box on screen would wait for a
        // user. The request is noted and answered with OK.
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            return int(kBoxOK);
        });
    }

    // Error information outlives a test, as showing it doesn't remove it, so it is cleared here
    // along with the boxes.
    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        boxes_.clear();
        lumetra::ClearErrorInfo();
    }

    void errorBoxText_data() {
        QTest::addColumn<bool>("brief");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("the message leads, the technical line waits behind Details")
            << false << true << "Unspecified error."
            << "No route"
            << "The message."
            << "Error 0x80004005: Unspecified error. (No route)";
        QTest::newRow("missing texts become the fallback") << false << true << ""
                                                           << ""
                                                           << "The message."
                                                           << "Error 0x80004005: n/a (n/a)";
        QTest::newRow("brief: the description alone behind Details") << true << true << "x"
                                                                     << "y"
                                                                     << "The message."
                                                                     << "y";
        QTest::newRow("brief without a description has no Details") << true << true << "x"
                                                                    << ""
                                                                    << "The message."
                                                                    << "";
        QTest::newRow("no message: the plain fallback, never the technical line")
            << false << false << "x"
            << "y"
            << "Something failed."
            << "Error 0x80004005: x (y)";
    }

    void errorBoxText() {
        QFETCH(bool, brief);
        QFETCH(bool, hasMessage);
        QFETCH(QString, statusText);
        QFETCH(QString, description);
        QFETCH(QString, text);
        QFETCH(QString, details);
        ErrorBoxParts parts;
        parts.status = lumetra::E_FAIL;
        parts.brief = brief;
        if (hasMessage)
            parts.message = "The message.";
        parts.fallbackMessage = "Something failed.";
        parts.detailFormat = "Error 0x%1: %2 (%3)";
        parts.noInformation = "n/a";
        parts.statusText = statusText.toStdString();
        parts.errorDescription = description.toStdString();
        ErrorBoxContent content = FormatErrorBoxText(parts);
        QCOMPARE(QString::fromStdString(content.text), text);
        QCOMPARE(QString::fromStdString(content.details), details);
    }

    void placeholdersAreFilledOnce() {
        std::string args[2] = {"%2", "b"};
        // The "%2" that comes in as the first argument is left as it is; filling in a second pass
        // would turn it into "b". "%%" gives one percent sign, and %3, beyond the two arguments,
        // gives nothing.
        QCOMPARE(FormatPositional("%1-%2-%%-%3", args, 2), std::string("%2-b-%-"));
    }

    void showErrorBox() {
        QCOMPARE(ShowErrorBox(module_, lumetra::S_FALSE, 2057, false, 0, nullptr), 0);
        QVERIFY(boxes_.isEmpty());

        lumetra::SetErrorInfo({"Lumetra.Net.Connection.1", "The server did not answer.", {}});
        ShowErrorBox(module_, lumetra::E_FAIL, 2057, false, 0, nullptr);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].caption, module_.Text(128));
        QCOMPARE(boxes_[0].icon, MessageBoxRequest::Icon::Error);
        QCOMPARE(boxes_[0].text, module_.Text(2057));
        QVERIFY(boxes_[0].details.contains("80004005"));
        QVERIFY(boxes_[0].details.contains("The server did not answer."));
        QVERIFY(!boxes_[0].details.contains('\r'));
        // Reading the error information leaves it in place.
        lumetra::ErrorInfo info;
        QCOMPARE(lumetra::GetErrorInfo(&info), lumetra::S_OK);

        ShowErrorBox(module_, lumetra::E_FAIL, 2055, true, 0, nullptr);
        QCOMPARE(boxes_[1].icon, MessageBoxRequest::Icon::Warning);
        QCOMPARE(boxes_[1].text, module_.Text(2055));
        QCOMPARE(boxes_[1].details, QStringLiteral("The server did not answer."));

        // A message id without a string: a plain sentence leads all the same.
        ShowErrorBox(module_, lumetra::E_OUTOFMEMORY, 12345, false, 0, nullptr);
        QCOMPARE(boxes_[2].text, module_.Text(orbisend::ids::kStrSomethingFailed));
        QVERIFY(boxes_[2].details.contains("memory"));
    }

    // The real box: the plain sentence is its text, and the technical line
    // is there to read after pressing its Details button, not before.
    void theRealBoxKeepsTheTechnicalLineBehindDetails() {
        MessageBoxRequest request;
        request.text = QStringLiteral("Signing in failed. Please try again later.");
        request.details = QStringLiteral("CLumetraConnection::Login(4) : ZORV 1 (SessionLogin)");
        auto box = MessageBoxPresenter::CreateBox(request);
        QCOMPARE(box->text(), request.text);
        QCOMPARE(box->detailedText(), request.details);
        QPushButton* details = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                details = qobject_cast<QPushButton*>(button);
        QVERIFY(details);
        box->show();
        auto* shown = box->findChild<QTextEdit*>();
        QVERIFY(shown && !shown->isVisible());
        QTest::mouseClick(details, Qt::LeftButton);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->toPlainText(), request.details);

        request.details.clear();
        auto plain = MessageBoxPresenter::CreateBox(request);
        QVERIFY(plain->detailedText().isEmpty());
        QCOMPARE(plain->buttons().size(), qsizetype(1));
    }

    // The count belongs to the main window: calls made on a child add to it as well. It doesn't
    // matter which widget ends what another began, as the two EndBusy calls on the child show. An
    // end too many must leave 0, or the next busy phase would start at -1 and show no wait cursor.
    void busyCountNeverBelowZero() {
        CMainFrame window(module_, SettingsLocation(folders_->Config() / "key"), nullptr, "ENU");
        auto* child = new QWidget(&window);
        BeginBusy(child);
        BeginBusy(&window);
        QCOMPARE(window.BusyCount(), 2);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EndBusy(child);
        EndBusy(child);
        QCOMPARE(window.BusyCount(), 0);
        QVERIFY(!QApplication::overrideCursor());
        // An extra end, sent as the event itself and not through EndBusy, so the window's own
        // handler has to stop at zero.
        MessageEvent extraEnd(Message::Busy, 0, 0);
        QCoreApplication::sendEvent(&window, &extraEnd);
        QCOMPARE(window.BusyCount(), 0);
    }

    void registeredMessagesInOrder() {
        RegisteredMessages::RegisterAll();
        QSet<int> types;
        for (int i = 0; i < kMessageCount; ++i) {
            int type = RegisteredMessages::Type(static_cast<Message>(i));
            QVERIFY(type >= QEvent::User && type <= QEvent::MaxUser);
            types.insert(type);
        }
        // The set drops duplicates, so equal sizes prove that no two messages share an event type.
        QCOMPARE(types.size(), kMessageCount);
        // Registered one after the other: each next one is handed out below.
        QVERIFY(RegisteredMessages::Type(Message::ZoomSliderStopped) >
                RegisteredMessages::Type(Message::PriceRecalculation));
        // The names are fixed text, unlike the numbers, which are handed out at run time.
        QCOMPARE(QString(RegisteredMessages::Name(Message::Busy)), QString("WM_1C00BE1F8C70"));
        QCOMPARE(QString(RegisteredMessages::Name(Message::PriceRecalculation)),
                 QString("WM_9C404C1348B3"));
    }

    // A saved value of -1 means that no placement is stored.
    void placementOnAWindow_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("saved maximised, normal start")
            << int(kShowMaximized) << int(kShowNormal) << true << false;
        QTest::newRow("saved maximised, minimised start")
            << int(kShowMaximized) << int(kShowMinimized) << false << true;
        QTest::newRow("saved minimised, normal start")
            << int(kShowMinimized) << int(kShowNormal) << false << false;
        QTest::newRow("nothing saved, maximised start")
            << -1 << int(kShowMaximized) << true << false;
    }

    void placementOnAWindow() {
        QFETCH(int, saved);
        QFETCH(int, requested);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        auto key = folders_->Config() / "key";
        if (saved >= 0) {
            WindowPlacement p;
            p.showCmd = saved;
            p.left = 30;
            p.top = 40;
            p.right = 930;
            p.bottom = 740;
            QVERIFY(SaveWindowPlacement(key, p));
        }
        CMainFrame window(module_, SettingsLocation(key), nullptr, "ENU");
        // The result tells whether a stored placement was found, not which state the window took.
        QCOMPARE(ApplyWindowPlacement(&window, key, requested), saved >= 0);
        QCOMPARE(window.isMaximized(), maximized);
        QCOMPARE(window.isMinimized(), minimized);
        // Checked for a window in its normal state, which is the row with the saved minimised
        // placement. The edges 30, 40, 930 and 740 make a size of 900 by 700.
        if (saved >= 0 && !minimized && !maximized)
            QCOMPARE(window.geometry(), QRect(30, 40, 900, 700));
    }

    // The window takes nine tenths of the work area and is centred in it: 1280 by 800 gives 1152
    // by 720 at (64, 40). Below the panel, 1048 gives 943, and half of the remaining 105 added to
    // 32 puts the top at 84. The size doesn't go below 800 by 600; where the work area is smaller,
    // the window starts at its corner so that the title bar stays in view.
    void firstWindowIsSizedFromTheScreen_data() {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("window");
        QTest::newRow("laptop screen") << QRect(0, 0, 1280, 800) << QRect(64, 40, 1152, 720);
        QTest::newRow("below a top panel") << QRect(0, 32, 1920, 1048) << QRect(96, 84, 1728, 943);
        QTest::newRow("the smallest window fits just")
            << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("a smaller screen starts at its corner")
            << QRect(10, 20, 640, 480) << QRect(10, 20, 800, 600);
    }

    void firstWindowIsSizedFromTheScreen() {
        QFETCH(QRect, workArea);
        QFETCH(QRect, window);
        QCOMPARE(InitialGeometry(workArea), window);
    }

    void closingSavesThePlacement() {
        auto key = folders_->Config() / "key";
        {
            CMainFrame window(module_, SettingsLocation(key), nullptr, "ENU");
            window.setGeometry(50, 60, 820, 610);
            window.show();
            window.close();
        }
        // Closing has written the placement; the window is gone by now, so this comes from the
        // file.
        auto saved = LoadWindowPlacement(key);
        QVERIFY(saved);
        QCOMPARE(saved->showCmd, int(kShowNormal));
        // The width alone is compared, since a window manager may move the window.
        QCOMPARE(saved->right - saved->left, 820);
    }

    // Another program copies files: Paste follows the clipboard at once,
    // with no other event in this window, and Ctrl+V adds them.
    void pasteFollowsTheClipboard() {
        const auto picture = folders_->Root() / "copied.jpg";
        QVERIFY(!test::WritePicture(picture, 120, 80).empty());
        // Starts from an empty clipboard, whatever the desktop held before, so that Paste is
        // disabled at first.
        QGuiApplication::clipboard()->clear();
        CMainFrame window(module_, SettingsLocation(folders_->Config() / "key"), nullptr, "ENU");
        window.show();
        window.activateWindow();
        // The shortcut below needs the active window, and some platforms hand clipboard changes to
        // the active window alone.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAction* paste = window.Command(cmd::kPaste);
        QVERIFY(!paste->isEnabled());

        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
        // The clipboard takes ownership of the data. The next line checks the action without
        // running the event loop in between, so the update has to happen within this call.
        QGuiApplication::clipboard()->setMimeData(files);
        QVERIFY(paste->isEnabled());

        window.View()->setFocus();
        // The view may pass the focus on, so the key goes to the widget that really has it.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        // The picture is added after the key press has returned, so this waits with the event loop
        // running.
        QTRY_COMPARE(window.Items().Count(), std::size_t(1));

        QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
        QVERIFY(!paste->isEnabled());
        QGuiApplication::clipboard()->clear();
        window.CloseWithoutQuestion();
    }

    void workingFolderLifecycle() {
        auto name = WorkingFolder::NewName();
        // A GUID in its usual form has 36 characters; the braces make it 38.
        QCOMPARE(name.size(), std::size_t(38));
        QVERIFY(name.front() == '{' && name.back() == '}');
        auto folder = WorkingFolder::Create(WorkingFolder::LocalDataFolder(), "", "ENU", name);
        QCOMPARE(folder, folders_->Data() / "Lumetra/Client/1.0/.Default/ENU" / name);
        QVERIFY(std::filesystem::is_directory(folder));

        // Things outside that links inside point to must survive.
        auto outside = folders_->Root() / "outside";
        std::filesystem::create_directories(outside / "keep");
        std::ofstream(outside / "photo.jpg") << "precious";
        // Remove has to delete these links themselves. Following the first would empty a folder
        // that isn't its own.
        std::filesystem::create_directory_symlink(outside, folder / "link-to-folder");
        std::filesystem::create_symlink(outside / "photo.jpg", folder / "link-to-file");
        // The file and its folder are made read-only below. Deleting an entry needs write
        // permission on the folder holding it, so Remove must give itself that permission first.
        std::filesystem::create_directories(folder / "copies/deeper");
        std::ofstream(folder / "copies/deeper/a.jpg") << "copy";
        ::chmod((folder / "copies/deeper/a.jpg").c_str(), 0400);
        ::chmod((folder / "copies/deeper").c_str(), 0500);

        auto previous = std::filesystem::current_path();
        // The process now stands inside the folder to be removed. Remove has to step out to the
        // parent; otherwise the process would be left in a directory that no longer exists.
        std::filesystem::current_path(folder / "copies");
        QVERIFY(WorkingFolder::Remove(folder));
        auto now = std::filesystem::current_path();
        // Put back before the checks, so that a failing one doesn't leave later tests in a
        // temporary folder.
        std::filesystem::current_path(previous);

        QVERIFY(!std::filesystem::exists(folder));
        QCOMPARE(now, folder.parent_path());
        QVERIFY(std::filesystem::exists(outside / "photo.jpg"));
        QVERIFY(std::filesystem::is_directory(outside / "keep"));
    }

    // A working folder whose process is gone (its lock free) goes at the
    // next start; one whose process runs stays, and so does anything that
    // is no working folder.
    void abandonedWorkingFoldersGo() {
        const auto base = WorkingFolder::LocalDataFolder();
        const auto language = base / "Lumetra/Client/1.0/.Default/ENU";
        UniqueFd lock;
        const auto running = WorkingFolder::CreateLocked(base, "", "ENU", &lock);
        QVERIFY(lock.Valid());
        QCOMPARE(running.parent_path(), language);
        std::ofstream(running / "copy.jpg") << "in use";

        // Older runs: one that ended without removing its folder (its lock
        // file left), one from before there were locks, one of another OEM.
        UniqueFd ended;
        const auto crashed = WorkingFolder::CreateLocked(base, "", "ENU", &ended);
        std::ofstream(crashed / "copy.jpg") << "left behind";
        // Releases the lock but leaves the lock file, just as the end of a process does.
        ended.Reset();
        const auto old = language / WorkingFolder::NewName();
        std::filesystem::create_directories(old / "deeper");
        const auto otherOem = base / "Lumetra/Client/1.0/Acme/DEU" / WorkingFolder::NewName();
        std::filesystem::create_directories(otherOem);
        // Its name isn't of the form NewName() makes, which is what protects it in the same parent
        // folder.
        const auto updates = language / "Updates";
        std::filesystem::create_directories(updates);

        // The three are the crashed one, the one without a lock file and the one of the other OEM,
        // so the search covers all OEM and language folders below the base.
        QCOMPARE(WorkingFolder::RemoveAbandoned(base), 3);
        QVERIFY(std::filesystem::exists(running / "copy.jpg"));
        for (const auto& gone : {crashed, old, otherOem}) {
            QVERIFY(!std::filesystem::exists(gone));
            // The lock file lies beside the folder, not in it, and has to be removed separately.
            QVERIFY(!std::filesystem::exists(gone.string() + ".lock"));
        }
        QVERIFY(std::filesystem::is_directory(updates));

        // Removes the folder and its lock file and gives up the lock, so the next search finds
        // nothing to do.
        WorkingFolder::RemoveLocked(running, &lock);
        QVERIFY(!lock.Valid());
        QCOMPARE(WorkingFolder::RemoveAbandoned(base), 0);
        QVERIFY(!std::filesystem::exists(running.string() + ".lock"));
    }

    // Working folders that ended runs left with items in their state: the
    // newest is taken over, the items of the others join it with their
    // working copies, and what the items do not read goes. A running
    // process's folder and state are not touched.
    void endedRunsWorkAreasAreTakenOver() {
        namespace fs = std::filesystem;
        const auto base = WorkingFolder::LocalDataFolder();
        // Leaves a folder as an ended run would: the lock is a local variable, so it is released
        // on return, while the folder and its saved state remain.
        const auto endedRun = [&](const char* language, const std::vector<SavedItem>& items) {
            UniqueFd lock;
            const auto folder = WorkingFolder::CreateLocked(base, "", language, &lock);
            WorkAreaStore(folder).Save(items);
            return folder;
        };
        SavedItem onDisk;
        onDisk.path = "/photos/kept.jpg";
        onDisk.quantity = 4;
        // Created without items first, because the working copy's path below needs the folder's
        // name. The items are saved in a second step.
        const auto older = endedRun("DEU", {});
        SavedItem fromCard;
        fromCard.path = (older / "{C0FFEE}.jpg").string();
        fromCard.originalPath = "/media/card/DCIM/IMG_0001.JPG";
        std::ofstream(fromCard.path) << "a copy of a card's photo";
        // A leftover that no item refers to; it must not come along into the newer folder.
        fs::create_directories(older / "lumetra-print");
        WorkAreaStore(older).Save({fromCard});
        QTest::qWait(20); // a later write time
        const auto newer = endedRun("ENU", {onDisk});
        std::ofstream(newer / "lumetra-print.jpg") << "a print file of a stopped upload";
        // Saved after "newer" but without items, so it isn't the one taken over: the newest folder
        // that has items is.
        const auto empty = endedRun("ENU", {});
        UniqueFd runningLock;
        const auto running = WorkingFolder::CreateLocked(base, "", "ENU", &runningLock);
        WorkAreaStore(running).Save({onDisk});

        UniqueFd lock;
        // On return the lock is held for the folder taken over, so it counts as in use from here
        // on and RemoveAbandoned below passes it by.
        const RecoveredWork work = WorkAreaRecovery::Recover(base, &lock);
        QCOMPARE(work.folder, newer);
        QVERIFY(lock.Valid());
        QCOMPARE(work.items.size(), std::size_t(2));
        // The items of the folder taken over come first, and those of older runs follow. A path
        // outside the working folders stays as it was.
        QCOMPARE(work.items[0], onDisk);
        QCOMPARE(work.items[1].originalPath, fromCard.originalPath);
        // The working copy has moved, so its path must name the new folder. The original path on
        // the card is kept.
        QCOMPARE(work.items[1].path, (newer / "{C0FFEE}.jpg").string());
        QVERIFY(fs::exists(work.items[1].path));
        // The joined list is also saved in the new folder, so a crash right after this loses
        // nothing.
        QCOMPARE(WorkAreaStore::Load(newer), work.items);
        QStringList left;
        for (const auto& entry : fs::directory_iterator(newer))
            left << QString::fromStdString(entry.path().filename().string());
        // A directory is listed in no particular order. Sorted by character code, 'W' comes before
        // '{'.
        left.sort();
        QCOMPARE(left, QStringList({"WorkArea.sqlite", "{C0FFEE}.jpg"}));

        // The rest of the ended runs go; ours and the running one stay.
        QCOMPARE(WorkingFolder::RemoveAbandoned(base), 2);
        QVERIFY(!fs::exists(older) && !fs::exists(empty));
        QVERIFY(fs::exists(newer) && fs::exists(running));
        QCOMPARE(WorkAreaStore::Load(running).size(), std::size_t(1));
        WorkingFolder::RemoveLocked(newer, &lock);
        WorkingFolder::RemoveLocked(running, &runningLock);
    }

    // A state an ended run left that cannot be read is set aside beside the
    // working folders, not dropped with its folder: the folder is taken over
    // and the pictures copied from a card come back; its print files go.
    void unreadableStatesAreSetAsideAndTheirCopiesKept_data() {
        QTest::addColumn<int>("spoil");
        QTest::addColumn<bool>("newer");
        for (const test::SpoilCase& c : test::SpoilCases())
            QTest::newRow(c.name) << int(c.spoil) << (c.state == StoredState::Newer);
    }

    void unreadableStatesAreSetAsideAndTheirCopiesKept() {
        namespace fs = std::filesystem;
        QFETCH(int, spoil);
        QFETCH(bool, newer);
        const auto base = WorkingFolder::LocalDataFolder();
        fs::path folder;
        {
            UniqueFd ended;
            folder = WorkingFolder::CreateLocked(base, "", "ENU", &ended);
        }
        const std::string copyName = lumetra::GuidToString(lumetra::NewGuid()) + ".jpg";
        std::ofstream(folder / copyName) << "a copy of a card's photo";
        std::ofstream(folder / "lumetra-print.jpg") << "a print file of a stopped upload";
        SavedItem fromCard;
        fromCard.path = (folder / copyName).string();
        fromCard.originalPath = "/media/card/DCIM/IMG_0001.JPG";
        test::SpoilState(folder, {fromCard}, test::Spoil(spoil));
        const auto spoiled = fs::file_size(folder / WorkAreaStore::kFileName);

        UniqueFd lock;
        const RecoveredWork work = WorkAreaRecovery::Recover(base, &lock);
        QCOMPARE(work.folder, folder);
        QCOMPARE(work.items.size(), std::size_t(1));
        QCOMPARE(work.items[0].path, fromCard.path);
        QCOMPARE(work.fromCopiesOnly, 1);
        QCOMPARE(work.setAside.size(), std::size_t(1));
        const fs::path aside = work.setAside[0].file;
        QCOMPARE(work.setAside[0].newer, newer);
        QCOMPARE(aside.parent_path(), folder.parent_path());
        const std::string name = aside.filename().string();
        const std::string prefix =
            folder.filename().string() + ".WorkArea.sqlite." + (newer ? "newer-" : "damaged-");
        QVERIFY2(name.starts_with(prefix), name.c_str());
        QCOMPARE(fs::file_size(aside), spoiled);

        // Nothing of it goes with the other ended runs; the next start finds
        // the set-aside file no working folder.
        QCOMPARE(WorkingFolder::RemoveAbandoned(base), 0);
        QVERIFY(fs::exists(work.items[0].path));
        QVERIFY(!fs::exists(folder / "lumetra-print.jpg"));
        QVERIFY(fs::exists(aside));
        QVERIFY(!WorkingFolder::All(base).empty());
        WorkingFolder::RemoveLocked(folder, &lock);
        QVERIFY(WorkingFolder::All(base).empty());
        QVERIFY(fs::exists(aside));
        fs::remove(aside);
    }

    // A folder that exists already is taken only when no other user can
    // change what it holds.
    void privateFoldersRefuseWhatOthersCanWrite_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("new") << "new" << true;
        QTest::newRow("own, 0700") << "0700" << true;
        // Others may read this one, but only writing lets them change what it holds.
        QTest::newRow("own, 0755") << "0755" << true;
        QTest::newRow("group may write") << "0770" << false;
        QTest::newRow("anyone may write") << "0777" << false;
        QTest::newRow("a folder above anyone may write") << "parent 0777" << false;
        QTest::newRow("a symbolic link") << "link" << false;
        QTest::newRow("another user's") << "owner" << false;
    }

    void privateFoldersRefuseWhatOthersCanWrite() {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        const auto parent = folders_->Root() / "above";
        const auto folder = parent / "folder" / "inner";
        std::filesystem::create_directories(parent);
        // These kinds are octal modes in text form: "0770" is read to base 8. chmod sets them
        // afterwards because the umask would take bits away at creation.
        if (kind.startsWith("0")) {
            std::filesystem::create_directories(folder);
            QCOMPARE(::chmod(folder.c_str(), mode_t(kind.toUInt(nullptr, 8))), 0);
        } else if (kind == "parent 0777") {
            // The folder itself doesn't exist yet. Whoever can write to the one above could swap
            // it for another, so the whole path is refused.
            QCOMPARE(::chmod(parent.c_str(), 0777), 0);
        } else if (kind == "link") {
            std::filesystem::create_directories(folders_->Root() / "elsewhere");
            std::filesystem::create_directories(parent / "folder");
            // The link leads to an ordinary folder of the same user and is refused for being a
            // link.
            std::filesystem::create_directory_symlink(folders_->Root() / "elsewhere", folder);
        } else if (kind == "owner") {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            std::filesystem::create_directories(folder);
            QCOMPARE(::chown(folder.c_str(), 65534, 65534), 0);
        }
        QCOMPARE(CreatePrivateFolders(folder), taken);
        if (kind == "new") {
            struct stat st {};
            QCOMPARE(::stat(folder.c_str(), &st), 0);
            // A new folder must be open to its owner alone. The mask 07777 takes in the special
            // bits, so none of those may be set either.
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
        }
    }

    // Without HOME and XDG variables the data folder is the user's own, from
    // the user database, never the shared temporary folder.
    void dataFolderWithoutEnvironmentIsTheUsersOwn() {
        const QByteArray saved[] = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME"),
                                    qgetenv("HOME")};
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            qunsetenv(name);
        // Worked out while the variables are gone. They are put back before the first check,
        // because a failing check leaves the function and later tests need them.
        const auto folder = WorkingFolder::LocalDataFolder();
        qputenv("XDG_DATA_HOME", saved[0]);
        qputenv("XDG_CONFIG_HOME", saved[1]);
        qputenv("HOME", saved[2]);
        QVERIFY(!folder.empty());
        QVERIFY(folder.string().ends_with("/.local/share"));
        QVERIFY(!folder.string().starts_with(std::filesystem::temp_directory_path().string()));
    }

    // The service names the help addresses: only web pages are opened.
    void helpLinksOpenOnlyWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://lab.example/faq?topic=200" << true;
        // Schemes are compared without regard to case.
        QTest::newRow("http, upper case") << "HTTP://lab.example/faq" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("another program") << "ssh://lab.example" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // A relative address has no scheme, so it doesn't pass as a web page.
        QTest::newRow("the query alone") << "?seid=1&topic=200" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void helpLinksOpenOnlyWebAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QStringList seen;
        // Notes the address in place of starting a browser.
        CLumetraHyperLink::SetOpener([&](const QUrl& url) {
            seen << url.toString();
            return true;
        });
        CLumetraHyperLink link;
        link.SetLink(QStringLiteral("Help"), address);
        link.show();
        link.setFocus();
        // Space follows the link as a click would, so the test goes through the control's own
        // handling.
        QTest::keyClick(&link, Qt::Key_Space);
        // The opener refers to the local list, so it must be removed before this function ends,
        // and before a check that could end it early.
        CLumetraHyperLink::SetOpener({});
        QCOMPARE(seen.size(), opened ? 1 : 0);
    }

    // The card number is shown in groups of four as it is typed, pasted or mended; the
    // cursor stays behind the digit it was behind. In `keys`, '<' is Backspace, '^' Home and
    // '>' Right; `pasted` comes last, with Ctrl+V.
    void cardNumberIsGroupedAsTyped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursor");
        QTest::newRow("typed") << "4111111111111111"
                               << ""
                               << "4111 1111 1111 1111" << 19;
        QTest::newRow("pasted with dashes and spaces") << ""
                                                       << "4111-1111 1111-1111"
                                                       << "4111 1111 1111 1111" << 19;
        QTest::newRow("a letter is refused") << "4111x1111"
                                             << ""
                                             << "4111 1111" << 9;
        QTest::newRow("pasted text with a letter") << "41"
                                                   << "4111 l111"
                                                   << "41" << 2;
        QTest::newRow("a space typed is taken back") << "1234 5"
                                                     << ""
                                                     << "1234 5" << 6;
        QTest::newRow("backspace over a group's start") << "41111<"
                                                        << ""
                                                        << "4111" << 4;
        QTest::newRow("a digit put in the middle") << "41111111^>>9"
                                                   << ""
                                                   << "4191 1111 1" << 3;
        QTest::newRow("all deleted") << "411<<<"
                                     << ""
                                     << "" << 0;
    }

    void cardNumberIsGroupedAsTyped() {
        QFETCH(QString, keys);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QLineEdit edit;
        edit.setValidator(new CardNumberValidator(&edit));
        edit.show();
        edit.setFocus();
        for (QChar c : keys) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else if (c == QLatin1Char('^'))
                QTest::keyClick(&edit, Qt::Key_Home);
            else if (c == QLatin1Char('>'))
                QTest::keyClick(&edit, Qt::Key_Right);
            else
                QTest::keyClick(&edit, c.toLatin1());
        }
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.cursorPosition(), cursor);
        QCOMPARE(QString::fromStdString(CardNumberValidator::Digits(edit.text())),
                 QString(shown).remove(QLatin1Char(' ')));
    }

    void workingFolderCannotBeCreated() {
        auto blocker = folders_->Root() / "file";
        // An ordinary file where a folder is needed: nothing can be created below it, even by
        // root. Failure shows as an empty path.
        std::ofstream(blocker) << "x";
        QVERIFY(WorkingFolder::Create(blocker, "", "ENU", WorkingFolder::NewName()).empty());
    }

    void secondLaunchHandsItsFilesOver() {
        const auto folder = folders_->Root() / "runtime";
        std::filesystem::create_directories(folder);
        // Nobody listens yet: the sender says so at once.
        QVERIFY(!PathHandover::Send(folder, {"/photos/a.jpg"}));

        PathHandover listener(folder);
        QVERIFY(listener.Listening());
        struct stat st {};
        QCOMPARE(::stat((folder / PathHandover::kFileName).c_str(), &st), 0);
        // Group and others have no permissions on the file, so other users can't send paths to
        // this window.
        QCOMPARE(int(st.st_mode & 077), 0);
        QSignalSpy received(&listener, &PathHandover::PathsReceived);
        // Bytes as the file system holds them, no UTF-8 needed; an empty list
        // only brings the window to the front.
        for (const std::vector<std::string>& paths :
             {std::vector<std::string>{"/photos/a.jpg", "/photos/bad\xff\xfe.jpg"},
              std::vector<std::string>{}}) {
            received.clear();
            // Send waits for the listener, whose events are handled in this thread. Called
            // directly it would hold up the very event loop it waits for, so it runs in a thread
            // of its own.
            auto sent =
                std::async(std::launch::async, [&] { return PathHandover::Send(folder, paths); });
            QVERIFY(received.wait(5000));
            // The paths travel as byte strings. Converted to QString and back, the bytes FF FE,
            // which aren't valid UTF-8, would be replaced and the file not found.
            QCOMPARE(received.front().front().value<std::vector<std::string>>(), paths);
            // Ends the thread before the next round and shows that the sender learned of the
            // delivery.
            QVERIFY(sent.get());
        }
    }

    // The chosen print service's name and description read on its band in
    // a light and a dark palette.
    void selectedServiceReads_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void selectedServiceReads() {
        QFETCH(bool, dark);
        QListWidget list;
        list.setPalette(dark ? test::DarkPalette() : QApplication::palette());
        // The list doesn't take ownership of a delegate; being its child gets the delegate deleted
        // with it.
        list.setItemDelegate(new ServiceListDelegate(QPixmap(), &list));
        auto* entry = new QListWidgetItem(QStringLiteral("Lumetra Prints"), &list);
        entry->setData(ServiceListDelegate::kDescriptionRole, QStringLiteral("Photo prints"));
        list.resize(320, 160);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentRow(0);
        const QImage shot = list.viewport()->grab().toImage();
        const QRect band = list.visualItemRect(entry).adjusted(2, 2, -2, -2);
        // The band's own colour, taken near its right edge at half height, where the short texts
        // don't reach.
        const QColor back = shot.pixelColor(band.right() - 2, band.center().y());
        QVERIFY(back != list.palette().color(QPalette::Base)); // the band is drawn
        double text = 1;
        // Looks for the pixel that differs most from the band. Smoothed edges of letters are mixed
        // with the background and have less contrast, so the highest value comes closest to the
        // real text colour.
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                text = std::max(text, ContrastRatio(shot.pixelColor(x, y), back));
        QVERIFY2(text > 4.5, qPrintable(QString::number(text)));
    }
};

QTEST_MAIN(ShellPartsTest)
#include "ShellPartsTest.moc"
