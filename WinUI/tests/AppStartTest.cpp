// The process start: language choice with its failure texts, settings and
// start values, the start lock, and the program run end to end: the real
// program against the demo lab on 127.0.0.1, its language without locale
// variables, and its end on a signal.
#include "ProgramOutput.h"
#include "TestFolders.h"
#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"
#include "app/ReadyReport.h"
#include "app/StartLock.h"
#include "dialogs/MessageBoxPresenter.h"
#include "lumetra/UniqueFd.h"
#include "resources/LocaleLanguage.h"
#include "resources/ProgramStrings.h"
#include "resources/ResourceIds.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsNames.h"
#include "settings/WindowPlacement.h"

#include <QProcess>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <lumetra/lab/DemoLab.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orbisend;
using orbisend::test::WaitForLine;

namespace {

// ORBISEND_BIN_DIR is a string literal given by the build, so the compiler joins it with the file
// name. The child runs start this path, and Environment() passes the same one as programFile.
const QString kProgram = QStringLiteral(ORBISEND_BIN_DIR "/orbisend");
// The same relative path is used below Config() for the settings and below Data() for the working
// folders. The language code is appended, so German gives "Lumetra/Client/1.0/.Default/DEU" in
// both places.
const std::string kKeyPath = "Lumetra/Client/1.0/.Default/";

} // namespace

class AppStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    // Filled by the presenter that initTestCase() sets and emptied before each test, so its size
    // is the number of boxes the running test has raised.
    QList<MessageBoxRequest> boxes_;

    // The system language is fixed at ENU, so the in-process tests give the same result on a
    // machine with another language. The user's language is the one part a caller varies.
    ProcessStart::Environment Environment(const std::string& user = "ENU") {
        ProcessStart::Environment env;
        // The resource modules are looked up from this path: noModuleAtAll() points it into an
        // empty folder and gets the missing-module text.
        env.programFile = kProgram.toStdString();
        env.lockFolder = folders_->Runtime();
        env.userLanguage = user;
        env.systemLanguage = "ENU";
        return env;
    }

    // The program started against the lab with a service chosen on an earlier
    // start, so that it logs in without a dialog.
    void StoreChosenService(const std::string& language) {
        // Must run before the program starts, and must use the language the program will choose,
        // because that language is the last part of the key folder.
        FrameSettings frame;
        frame.userServiceID = 1;
        frame.userLanguageCode = "ENU";
        // QCOMPARE returns from this helper alone. A failed save is recorded as a failure, but the
        // calling test goes on.
        QCOMPARE(frame.Table().Save(folders_->Config() / (kKeyPath + language)), lumetra::S_OK);
    }

    // The lab must already run, as its address and its certificate file are read here.
    QProcessEnvironment LabEnvironment(const lumetra::lab::DemoLab& lab) {
        auto env = ChildEnvironment();
        env.insert("LUMETRA_ROOT", QString::fromStdString(lab.rootUrl()));
        env.insert("LUMETRA_CA_FILE", QString::fromStdString(lab.caFile()));
        // The tests that wait for the "orbisend: shown" and "orbisend: ready" lines start the
        // program with this variable set.
        env.insert(ReadyReport::kVariable, "1");
        return env;
    }

    // The caller holds the returned pointer for the whole run. Both callers declare it before the
    // QProcess, and since locals are destroyed in reverse order, the process object goes before
    // the lab does.
    std::unique_ptr<lumetra::lab::DemoLab> StartLab() {
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = (folders_->Root() / "lab").string();
        options.fastPasswordHashing = true;
        return std::make_unique<lumetra::lab::DemoLab>(options);
    }

    // What a failed run of the program tells.
    static QString Diagnosis(QProcess& program) {
        // Reading standard error empties its buffer, so a second call would show only what came
        // since. The last 2000 characters are kept, because the end of the output is nearest to
        // the failure.
        return QStringLiteral("state %1, exit %2, status %3, stderr:\n%4")
            .arg(int(program.state()))
            .arg(program.exitCode())
            .arg(int(program.exitStatus()))
            .arg(QString::fromUtf8(program.readAllStandardError()).right(2000));
    }

    // The locale test passes these alone, as a -L option would override the locale it is about.
    // The signal test puts its -L option in front of them.
    static QStringList LoginArguments() { return {"-uid", "demo", "-pw", "demo"}; }

    // The working folder of the one window of `language`.
    std::filesystem::path WorkingFolder(const std::string& language) {
        // An empty path means that there is no window folder, either because the language folder
        // is missing or because it holds no folder.
        auto languageFolder = folders_->Data() / (kKeyPath + language);
        // directory_iterator throws when its folder does not exist, so that case is sorted out
        // first.
        if (!std::filesystem::is_directory(languageFolder))
            return {};
        // The iterator promises no order. The first folder found is the right one only while the
        // program has a single window.
        for (const auto& entry : std::filesystem::directory_iterator(languageFolder))
            if (entry.is_directory())
                return entry.path();
        return {};
    }

    // Starts from this process's own environment and changes just what the result depends on: the
    // display and the locale. LabEnvironment() and the screenshot tests add their variables on
    // top.
    QProcessEnvironment ChildEnvironment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform draws into memory, so the child needs no display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", "C.UTF-8");
        // LC_ALL and LC_MESSAGES come before LANG in a locale lookup. Left in place, a value from
        // the developer's shell would win over the LANG set above.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        return env;
    }

private slots:
    void initTestCase() {
        // The presenter belongs to this process, so it serves the in-process tests; a child still
        // shows its own box. It answers OK at once, so no test blocks in a modal dialog.
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            return int(kBoxOK);
        });
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the folders or boxes of the one before.
    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        boxes_.clear();
        // The module object is one instance for the whole process. Without the reset, a resource
        // module loaded by one row would still be loaded in the next and break the IsLoaded()
        // checks.
        CLumetraAppModule::Instance().Reset();
    }

    // The first three rows have a wrong length, "DEUT" although it begins with the valid "DEU".
    // "ABC" has the right length and fails because it is not a listed code.
    void badLanguageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown") << "XX";
        QTest::newRow("two characters") << "DE";
        QTest::newRow("four characters") << "DEUT";
        QTest::newRow("three unknown characters") << "ABC";
    }

    // A bad code ends the start with 1, although the user's language ENU would be usable. This
    // differs from "-L FRA" in languageOption(), a code without a module, which falls back without
    // a message.
    void badLanguageCodes() {
        QFETCH(QString, code);
        auto& app = CLumetraAppModule::Instance();
        ProcessStart start(app, Environment());
        auto tokens = TokenList::FromArguments({"-L", code.toStdString()});
        QCOMPARE(start.ChooseLanguage(tokens), 1);
        QCOMPARE(boxes_.size(), 1);
        // No module is loaded at this point, as the last check shows, so the text has to come from
        // ProgramStrings and not from a module.
        QCOMPARE(boxes_[0].text, ProgramStrings::Text(ids::kStrBadLanguageCode));
        QCOMPARE(boxes_[0].caption, QString("Online Digital Photo Print Service"));
        QVERIFY(boxes_[0].topmost);
        QVERIFY(!app.Module().IsLoaded());
    }

    // Each row gives the command line, the user's language, the language that must be chosen and a
    // caption in it. The caption comes from the loaded module, so it proves that the right module
    // was loaded and not just that the code was stored.
    void languageOption_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("German by option") << "-L DEU"
                                          << "ENU"
                                          << "DEU"
                                          << "Wird gestartet…";
        QTest::newRow("lower case option") << "-l deu"
                                           << "ENU"
                                           << "DEU"
                                           << "Wird gestartet…";
        // DEA has no module of its own, but DEU has the same main language. The user's ENU is
        // therefore not reached, although it is available.
        QTest::newRow("Austrian German falls back to the family") << "-L DEA"
                                                                  << "ENU"
                                                                  << "DEU"
                                                                  << "Wird gestartet…";
        QTest::newRow("user's language without option") << ""
                                                        << "DEU"
                                                        << "DEU"
                                                        << "Wird gestartet…";
        // Here neither the code nor its family has a module, so the choice moves on from FRA to
        // the user's ENU.
        QTest::newRow("no module for French: the user's language") << "-L FRA"
                                                                   << "ENU"
                                                                   << "ENU"
                                                                   << "Starting…";
    }

    void languageOption() {
        QFETCH(QString, arguments);
        QFETCH(QString, user);
        QFETCH(QString, language);
        QFETCH(QString, caption);
        auto& app = CLumetraAppModule::Instance();
        ProcessStart start(app, Environment(user.toStdString()));
        auto tokens = TokenList::FromCommandLine(arguments.toStdString());
        // 0 lets the start go on; 1 is the refusal that the bad codes get.
        QCOMPARE(start.ChooseLanguage(tokens), 0);
        QCOMPARE(QString::fromStdString(app.languageCode), language);
        QVERIFY(app.oemWord.empty());
        QCOMPARE(app.Module().Text(ids::kStrSplashStarting), caption);
        // A fallback is silent: DEA and FRA raise no box either.
        QVERIFY(boxes_.isEmpty());
    }

    // With no module in reach, the start must still be able to say why it ends.
    void noModuleAtAll() {
        auto& app = CLumetraAppModule::Instance();
        auto env = Environment();
        // The file name stays the same and only the folder changes. The fresh test folder holds no
        // .rcc file beside the program.
        env.programFile = folders_->Root() / "orbisend";
        ProcessStart start(app, env);
        auto tokens = TokenList::FromArguments({});
        QCOMPARE(start.ChooseLanguage(tokens), 1);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, ProgramStrings::Text(ids::kStrNoResourceModule));
    }

    // Walks through the start in the order the steps depend on: the language first, since the
    // settings key ends in it, then the settings, then the start values, and the teardown last.
    void settingsAndStartValues() {
        auto& app = CLumetraAppModule::Instance();
        ProcessStart start(app, Environment());
        auto tokens = TokenList::FromArguments({"-L", "DEU", "-oid", "7", "-uid", "anna"});
        QCOMPARE(start.ChooseLanguage(tokens), 0);
        start.OpenSettings();
        QCOMPARE(app.settingsKeyPath, std::string("Lumetra/Client/1.0/.Default/DEU"));
        auto key = folders_->Config() / app.settingsKeyPath;
        // OpenSettings() creates this folder itself; nothing in the test makes it.
        QVERIFY(std::filesystem::is_directory(key / names::kConfirmationDialogs));
        // Nothing has been stored in the fresh folders, so this is the default quantity.
        QCOMPARE(app.appSettings.defaultQuantity, 1);
        start.LoadStartValues(tokens);
        QCOMPARE(app.start.oemId, 7);
        QCOMPARE(app.start.accountName, std::string("anna"));
        // Neither -sid nor -maj was on the command line, so these two show the defaults, 0 and -1,
        // beside the two values that the options replaced.
        QCOMPARE(app.start.softwareId, 0);
        QCOMPARE(app.start.versionMajor, -1);
        start.Teardown();
        QVERIFY(!app.Module().IsLoaded());
    }

    // The child takes the lock, reports through "ready", holds it for 300 ms, reports through
    // "done" and exits. The parent tries the lock after the first report and must not get it
    // before the second.
    void startLockMakesASecondProcessWait() {
        int ready[2], done[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(done), 0);
        // The child leaves through _exit(), which runs no destructors and no exit handlers. So it
        // neither removes the folders the parent still uses nor writes the test output a second
        // time.
        pid_t holder = ::fork();
        if (holder == 0) {
            StartLock lock;
            // Leaving before the write closes the child's pipe ends, so the parent's read returns
            // 0 instead of 1 and the test fails at once.
            if (lock.Acquire(folders_->Runtime()) != lumetra::S_OK)
                ::_exit(2);
            char c = 'h';
            (void)!::write(ready[1], &c, 1);
            // Long enough for the parent to meet the lock while it is held. The child later exits
            // without calling Release(), so the lock must end with the process.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Written while the lock is still held: whoever gets the lock
            // after us must find it.
            (void)!::write(done[1], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[1]);
        char c = 0;
        // Blocks until the child holds the lock. The parent has closed its own write ends, so a
        // child that died gives end of file here instead of an endless wait.
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);

        StartLock second;
        // S_FALSE says that another process holds the lock, which is an expected answer and no
        // error.
        QCOMPARE(second.TryAcquire(folders_->Runtime()), lumetra::S_FALSE);
        // Waits where TryAcquire() returned, and comes back with the lock once the child has gone.
        QCOMPARE(second.Acquire(folders_->Runtime()), lumetra::S_OK);
        ::fcntl(done[0], F_SETFL, O_NONBLOCK);
        // The pipe no longer blocks. Had Acquire() returned too early, the pipe would be empty,
        // read would give -1 and the check would fail rather than wait for the child.
        QCOMPARE(::read(done[0], &c, 1), ssize_t(1));
        ::close(done[0]);
        int status = 0;
        // Collects the child, so that no zombie stays, and shows that it went through to exit code
        // 0 rather than 2.
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        second.Release();
        // A released lock object can be used again.
        QCOMPARE(second.TryAcquire(folders_->Runtime()), lumetra::S_OK);
    }

    // The same refusal as in badLanguageCodes(), seen from outside: the 1 that ChooseLanguage()
    // returns becomes the exit code.
    void programWithBadLanguageExits1() {
        QProcess program;
        QString prefix = QString::fromStdString((folders_->Root() / "shot").string());
        auto env = ChildEnvironment();
        env.insert("ORBISEND_SCREENSHOT", prefix);
        program.setProcessEnvironment(env);
        program.start(kProgram, {"-L", "XX"});
        QVERIFY(program.waitForFinished(30000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The pictures show how far the run came: the error box was drawn, the main window never
        // was.
        QVERIFY(QFile::exists(prefix + "-error.png"));
        QVERIFY(!QFile::exists(prefix + "-main.png"));
    }

    void programRunsAndCleansUp() {
        QProcess program;
        QString prefix = QString::fromStdString((folders_->Root() / "shot").string());
        auto env = ChildEnvironment();
        env.insert("ORBISEND_SCREENSHOT", prefix);
        // No service answers here: the session start fails quickly.
        env.insert("LUMETRA_ROOT", "http://127.0.0.1:9/");
        // A killed upload's print files, and a running one's.
        const auto temporary = folders_->Root() / "tmp";
        std::filesystem::create_directories(temporary);
        env.insert("TMPDIR", QString::fromStdString(temporary.string()));
        const auto killed = temporary / "lumetra-killed";
        std::filesystem::create_directories(killed);
        std::ofstream(killed / ".owner").put('\n');
        std::ofstream(killed / "{0A1B2C3D-0000-0000-0000-000000000001}.Tmp.Jpg").put('x');
        const std::string running = (temporary / "lumetra-running").string();
        std::filesystem::create_directories(running);
        lumetra::UniqueFd owner(
            ::open((running + "/.owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        QVERIFY(owner.Valid());
        QCOMPARE(::flock(owner.Get(), LOCK_EX | LOCK_NB), 0);
        program.setProcessEnvironment(env);
        program.start(kProgram, {"-L", "DEU"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFile::exists(prefix + "-splash.png"));
        QVERIFY(QFile::exists(prefix + "-main.png"));
        QVERIFY(!std::filesystem::exists(killed));
        QVERIFY(std::filesystem::exists(running));

        // The window's working folder is gone, its placement kept.
        auto languageFolder = folders_->Data() / "Lumetra/Client/1.0/.Default/DEU";
        QVERIFY(std::filesystem::is_directory(languageFolder));
        QVERIFY(std::filesystem::is_empty(languageFolder));
        auto placement =
            LoadWindowPlacement(folders_->Config() / "Lumetra/Client/1.0/.Default/DEU");
        QVERIFY(placement);
        // Without a saved placement the first window opens maximised.
        QCOMPARE(placement->showCmd, int(kShowMaximized));
    }
    // Without a language of its own, or with one no module is shipped for,
    // the program speaks English; German stays German.
    void programLanguageFromTheLocale_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("menus");
        QTest::newRow("no locale variables") << ""
                                             << "ENU"
                                             << "File|Edit|View|Help";
        QTest::newRow("French locale, no French module") << "fr_FR.UTF-8"
                                                         << "ENU"
                                                         << "File|Edit|View|Help";
        QTest::newRow("German locale") << "de_DE.UTF-8"
                                       << "DEU"
                                       << "Datei|Bearbeiten|Ansicht|Hilfe";
    }

    // Passes no -L, so the choice rests on the locale alone. The service is stored under the
    // expected language; a program that chose another one would look under a different key.
    void programLanguageFromTheLocale() {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QString, menus);
        // Without a user language the system's own comes next.
        const std::string system = LocaleLanguage::SystemLanguage();
        // The ENU rows end at the system's language. On a machine set to German that would rightly
        // be DEU, so the row cannot be judged there. An empty answer or one that begins with EN is
        // fine.
        if (language == "ENU" && !system.empty() && system.rfind("EN", 0) != 0)
            QSKIP("the system's locale names a language of its own");
        auto lab = StartLab();
        StoreChosenService(language.toStdString());
        auto env = LabEnvironment(*lab);
        // LANGUAGE can overrule LANG as well, so all four go before the row's own value is set.
        for (const char* name : {"LANG", "LC_ALL", "LANGUAGE", "LC_MESSAGES"})
            env.remove(name);
        if (!lang.isEmpty())
            env.insert("LANG", lang);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, LoginArguments());
        // The two lines are awaited in the order the program writes them, "shown" before "ready".
        const QString shown = WaitForLine(program, "orbisend: shown");
        QCOMPARE(shown, QString("orbisend: shown language=%1 menus=%2").arg(language, menus));
        const QString ready = WaitForLine(program, "orbisend: ready");
        QVERIFY2(ready == "orbisend: ready loggedin=1", qPrintable(Diagnosis(program)));
        ::kill(pid_t(program.processId()), SIGTERM);
        // The logged-in program runs on until it is told to end, so it is stopped by SIGTERM and
        // must still exit with 0.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
    }

    // A signal ends the program as closing its window does: the working
    // folder goes and the placement is kept. "ready" comes while the splash
    // still lingers in a loop of its own, so the signal lands there; or it
    // comes while the service dialog of a first start is up.
    void signalClosesTheWindow_data() {
        // "serviceChosen" decides whether a service is stored before the start, and so whether a
        // dialog appears. "waitFor" is the beginning of a line: "orbisend: ready" also fits
        // "orbisend: ready loggedin=1".
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("serviceChosen");
        QTest::addColumn<QString>("waitFor");
        QTest::newRow("SIGTERM when logged in") << int(SIGTERM) << true << "orbisend: ready";
        QTest::newRow("SIGINT when logged in") << int(SIGINT) << true << "orbisend: ready";
        QTest::newRow("SIGHUP when logged in") << int(SIGHUP) << true << "orbisend: ready";
        QTest::newRow("SIGTERM in the service dialog")
            << int(SIGTERM) << false << "orbisend: shown";
    }

    void signalClosesTheWindow() {
        QFETCH(int, signal);
        QFETCH(bool, serviceChosen);
        QFETCH(QString, waitFor);
        auto lab = StartLab();
        // Without this the settings hold no service, as on a first start, and the program asks for
        // one.
        if (serviceChosen)
            StoreChosenService("ENU");
        QProcess program;
        program.setProcessEnvironment(LabEnvironment(*lab));
        program.start(kProgram, QStringList{"-L", "ENU"} + LoginArguments());
        QVERIFY2(!WaitForLine(program, waitFor).isEmpty(), qPrintable(Diagnosis(program)));
        if (!serviceChosen) {
            // The dialog shows once the root server has answered.
            QVERIFY(lab->waitForRequests(1, std::chrono::seconds(20)));
            // The lab sees the request before the program has its answer, and no output line tells
            // that the dialog is up. A short pause covers the gap.
            QTest::qWait(500);
        }
        const auto keyFolder = folders_->Config() / (kKeyPath + "ENU");
        // Looked up while the program runs, because its name is not known beforehand and the
        // folder should be gone afterwards.
        const auto workingFolder = WorkingFolder("ENU");
        QVERIFY(!workingFolder.empty());
        // No placement exists yet, so the one found after the signal must have been written while
        // closing.
        QVERIFY(!LoadWindowPlacement(keyFolder));

        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(30000));
        // A process killed by a signal's default action would be reported as a crash. A normal
        // exit shows that the program handled the signal and closed itself.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!std::filesystem::exists(workingFolder));
        auto placement = LoadWindowPlacement(keyFolder);
        QVERIFY(placement);
        QCOMPARE(placement->showCmd, int(kShowMaximized));
        // A dialog the signal closed chose nothing.
        FrameSettings stored;
        // With a service stored before the start, the 1 must survive the saving at the end. In the
        // dialog row the 0 shows that closing it did not count as a choice.
        stored.Table().Load(keyFolder);
        QCOMPARE(stored.userServiceID, serviceChosen ? 1 : 0);
    }
};

// Makes the application object, which QTest::qWait() needs for its event loop.
QTEST_MAIN(AppStartTest)
#include "AppStartTest.moc"
