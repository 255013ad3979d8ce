#include "MainWindowRunner.h"

#include "CLumetraAppModule.h"
#include "MainWindow.h"
#include "MessageBoxPresenter.h"
#include "ResourceIds.h"
#include "ScreenGrab.h"
#include "SplashWindow.h"
#include "WindowPlacementQt.h"
#include "WorkingFolder.h"

#include <QApplication>
#include <QTimer>

namespace orbisend {

namespace {

constexpr int kSplashWaitMs = 500;

} // namespace

MainWindowRunner::MainWindowRunner(int index, int showCommand, CLumetraAppModule& app)
    : index_(index), showCommand_(showCommand), app_(app) {
}

MainWindowRunner::~MainWindowRunner() {
    delete window_.data();
    if (!workingFolder_.empty())
        WorkingFolder::Remove(workingFolder_);
}

bool MainWindowRunner::Start() {
    auto keyFolder = app_.Location().KeyFolder();
    window_ = new MainWindow(app_.Module(), keyFolder);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(window_, &MainWindow::Closed, this, &MainWindowRunner::OnWindowClosed,
            Qt::QueuedConnection);

    bool placementApplied = false;
    if (index_ == 0) {
        PlaceInitially(window_);
        placementApplied = ApplyWindowPlacement(window_, keyFolder, kShowHide);
    }

    SplashWindow splash(app_.Module());
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();
    Grab(&splash, "splash");

    if (index_ != 0) {
        ApplyWindowPlacement(window_, keyFolder, kShowNormal);
        window_->activateWindow();
        window_->raise();
    } else {
        workingFolder_ = WorkingFolder::Create(WorkingFolder::LocalDataFolder(), app_.oemWord,
                                               app_.languageCode, WorkingFolder::NewName());
        if (workingFolder_.empty()) {
            splash.hide();
            MessageBoxRequest box;
            box.text = app_.Module().Text(ids::kStrNoWorkingFolder);
            box.caption = app_.Module().Text(ids::kStrAppCaption);
            box.topmost = true;
            MessageBoxPresenter::Show(box);
            delete window_.data();
            return false;
        }
        int show = placementApplied ? showCommand_ : kShowMaximized;
        ApplyWindowPlacement(window_, keyFolder, show);
        window_->activateWindow();
        window_->raise();
    }

    splash.Finish(kSplashWaitMs);
    if (!app_.screenshotPrefix.isEmpty()) {
        Grab(window_, "main");
        QTimer::singleShot(0, window_, &QWidget::close);
    }
    return true;
}

void MainWindowRunner::Grab(QWidget* widget, const char* stage) {
    if (app_.screenshotPrefix.isEmpty())
        return;
    GrabWindowTo(widget, app_.screenshotPrefix + QLatin1Char('-') + QLatin1String(stage) +
                             QStringLiteral(".png"));
}

void MainWindowRunner::OnWindowClosed() {
    delete window_.data();
    if (!workingFolder_.empty())
        WorkingFolder::Remove(workingFolder_);
    workingFolder_.clear();
    emit Finished(this);
}

} // namespace orbisend
