#include "app/ProcessStart.h"

#include "app/LanguageCodes.h"
#include "app/PathHandover.h"
#include "app/ReadyReport.h"
#include "app/SessionStart.h"
#include "app/WindowManager.h"
#include "common/RegisteredMessages.h"
#include "dialogs/ErrorBox.h"
#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/ScreenFit.h"
#include "dialogs/ScreenGrab.h"
#include "loader/SharedThumbnails.h"
#include "resources/LocaleLanguage.h"
#include "resources/ModuleSearch.h"
#include "resources/ProgramStrings.h"
#include "resources/ResourceIds.h"
#include "settings/LanguageCarryOver.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <lumetra/Platform.h>
#include <lumetra/Report.h>
#include <lumetra/Text.h>

namespace orbisend {

namespace {

constexpr int kWorkerGraceMs = 1000;

// Debug aid for developers (see WinUI/tools/screenshot.sh): with this
// variable set to a file prefix, the program saves pictures of its windows,
// answers its boxes itself and ends once its first window is ready. It is
// read from the environment only, so no user option turns it on.
constexpr const char* kScreenshotVariable = "ORBISEND_SCREENSHOT";

int FailStart(int textId, int captionId) {
    MessageBoxRequest box;
    box.text = ProgramStrings::Text(textId);
    box.caption = ProgramStrings::Text(captionId);
    box.icon = MessageBoxRequest::Icon::Error;
    box.topmost = true;
    MessageBoxPresenter::Show(box);
    return 1;
}

// In the screenshot mode a box is shown, grabbed and closed at once, so the
// script never waits for a click.
void GrabBoxesInstead(const QString& prefix) {
    MessageBoxPresenter::Set([prefix](const MessageBoxRequest& request) {
        auto box = MessageBoxPresenter::CreateBox(request);
        box->show();
        GrabWindowTo(box.get(), prefix + QStringLiteral("-error.png"));
        return int(kBoxOK);
    });
}

bool OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void RepaintActiveWindow() {
    if (QWidget* window = QApplication::activeWindow())
        window->repaint();
}

} // namespace

ProcessStart::Environment ProcessStart::CurrentEnvironment() {
    Environment env;
    env.programFile = QCoreApplication::applicationFilePath().toStdString();
    env.lockFolder = StartLock::DefaultFolder();
    env.userLanguage = LocaleLanguage::UserLanguage();
    env.systemLanguage = LocaleLanguage::SystemLanguage();
    return env;
}

int ProcessStart::Run(std::vector<std::string> arguments) {
    // A program already running takes the files and shows them; this one
    // ends. Without an answer it waits for the lock as before.
    if (lock_.TryAcquire(env_.lockFolder) == lumetra::S_FALSE &&
        PathHandover::Send(env_.lockFolder, HandoverPaths(arguments)))
        return 0;
    // Without the lock the program still starts: better two windows at once
    // than none.
    if (!lock_.Held())
        lock_.Acquire(env_.lockFolder);
    if (lock_.Held())
        app_.lockFolder = env_.lockFolder;
    RegisteredMessages::RegisterAll();
    app_.screenshotPrefix = qEnvironmentVariable(kScreenshotVariable);
    app_.reportReady = ReadyReport::Requested();
    if (app_.reportReady)
        ReadyReport::WatchDialogs();
    if (!app_.screenshotPrefix.isEmpty())
        GrabBoxesInstead(app_.screenshotPrefix);
    TokenList tokens = TokenList::FromArguments(std::move(arguments));

    int exitCode = ChooseLanguage(tokens);
    if (exitCode != 0) {
        Teardown();
        return exitCode;
    }
    OpenSettings();
    LoadStartValues(tokens);
    FileArguments files = Files(tokens);
    app_.openPaths = std::move(files.paths);
    if (!files.dashed.empty())
        TellDashedArguments(files.dashed);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        lumetra::SetPrimaryScreenSize(screen->size().width(), screen->size().height());
    }
    InstallRuntimeErrorBoxHandler();
    // A blocking call of the object model keeps the windows alive: an upload
    // on the GUI thread pumps its events, and a login asks for a repaint.
    // The session start makes these calls on worker threads, which must never
    // touch a widget: there the GUI thread is free and is only asked for it.
    lumetra::SetMessagePumpHandler([] {
        if (OnGuiThread())
            QCoreApplication::processEvents();
    });
    lumetra::SetRepaintActiveWindowHandler([] {
        if (!OnGuiThread()) {
            QMetaObject::invokeMethod(qApp, RepaintActiveWindow, Qt::QueuedConnection);
            return;
        }
        RepaintActiveWindow();
    });
    QApplication::setQuitOnLastWindowClosed(false);
    ScreenFit::Install();
    int windows = 0;
    {
        WindowManager manager(app_);
        windows = manager.Run(app_.showCommand);
    }
    lumetra::SetErrorBoxHandler({});
    lumetra::SetMessagePumpHandler({});
    lumetra::SetRepaintActiveWindowHandler({});
    Teardown();
    // A window closed while its session start still waited for the service
    // leaves that call running; the process does not wait for the service
    // to give up, and ends without unloading what the call still uses.
    if (!SessionStart::WaitForWorkers(kWorkerGraceMs)) {
        std::fflush(nullptr);
        std::_Exit(windows > 0 ? 0 : 1);
    }
    // A run whose first window could not start is a failure.
    return windows > 0 ? 0 : 1;
}

int ProcessStart::ChooseLanguage(TokenList& tokens) {
    std::string oem;
    std::string language;
    tokens.GetText("OEM", &oem);
    std::optional<std::string> given;
    if (tokens.GetText("L", &language)) {
        if (!IsAcceptedLanguageCode(language)) {
            return FailStart(ids::kStrBadLanguageCode, ids::kStrBadLanguageCaption);
        }
        given = lumetra::ToUpperAscii(language);
    }

    auto candidates = ModuleSearch::Candidates(given, env_.userLanguage, env_.systemLanguage);
    auto found = ModuleSearch::Find(
        ModuleSearch::Folders(env_.programFile.parent_path()), env_.programFile.filename().string(),
        oem, candidates, [this](const std::filesystem::path& file) {
            return app_.Module().Load(QString::fromStdString(file.string()));
        });
    if (!found)
        return FailStart(ids::kStrNoResourceModule, ids::kStrNoResourceModuleCaption);
    app_.oemWord = found->oemWord;
    app_.languageCode = found->languageCode;
    app_.qtTranslations.Load(app_.languageCode);
    return 0;
}

void ProcessStart::OpenSettings() {
    app_.settingsKeyPath = SettingsLocation::KeyPath(app_.oemWord, app_.languageCode);
    auto location = app_.Location();
    LanguageCarryOver::FromLastUsed(location.KeyFolder());
    location.CreateKeys();
    app_.appSettings.Table().Load(location.KeyFolder());
    SharedThumbnails::SetWriting(app_.appSettings.thumbnailsWriteShared != 0);
}

void ProcessStart::LoadStartValues(TokenList& tokens) {
    const ResourceModule& module = app_.Module();
    app_.start.LoadDefaults([&module](int id) { return module.String(id); });
    app_.start.ApplyStored(app_.Location().KeyFolder());
    app_.start.ApplyEnvironment([](const char* name) { return std::getenv(name); });
    app_.start.ApplyOptions(tokens);
    if (!app_.start.caFile.empty())
        lumetra::SetExtraCaFile(app_.start.caFile);
}

ProcessStart::FileArguments ProcessStart::Files(const TokenList& tokens) {
    FileArguments files;
    bool afterDashes = false;
    for (std::size_t i = 0; i < tokens.Count(); ++i) {
        const std::string& token = tokens.Token(i);
        if (tokens.IsConsumed(i) || token.empty())
            continue;
        if (!afterDashes && token == "--") {
            afterDashes = true;
            continue;
        }
        if (!afterDashes && token[0] == '-') {
            files.dashed.push_back(token);
            continue;
        }
        // Kept whether it exists or not: the window names what it cannot find.
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(token, error);
        files.paths.push_back(error ? token : path.lexically_normal().string());
    }
    return files;
}

std::vector<std::string> ProcessStart::HandoverPaths(std::vector<std::string> arguments) {
    // The options take their arguments first, as in a start of our own.
    TokenList tokens = TokenList::FromArguments(std::move(arguments));
    std::string text;
    for (const char* option : {"OEM", "L", "uid", "pw", "rs", "uas"})
        tokens.GetText(option, &text);
    std::int32_t number = 0;
    for (const char* option : {"oid", "sid", "maj", "min", "bld"})
        tokens.GetNumber(option, &number);
    return Files(tokens).paths;
}

std::vector<std::string> ProcessStart::OpenPaths(const TokenList& tokens) {
    return Files(tokens).paths;
}

void ProcessStart::TellDashedArguments(const std::vector<std::string>& dashed) {
    QString list;
    for (const std::string& argument : dashed)
        list += (list.isEmpty() ? QString() : QStringLiteral(" ")) +
                QFile::decodeName(QByteArray::fromStdString(argument));
    MessageBoxRequest box;
    box.text = app_.Module().Text(ids::kStrDashArguments).replace(QStringLiteral("%1"), list);
    box.caption = app_.Module().Text(ids::kStrAppCaption);
    box.icon = MessageBoxRequest::Icon::Warning;
    MessageBoxPresenter::Show(box);
}

void ProcessStart::Teardown() {
    app_.Module().Unload();
    lock_.Release();
}

} // namespace orbisend
