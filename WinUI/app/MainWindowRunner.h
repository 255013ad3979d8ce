// The life of one main window: created hidden and placed, the splash while
// it gets ready, its own working folder, shown, and on closing the working
// folder deleted.
#pragma once

#include "MainWindow.h"

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>

namespace orbisend {

class CLumetraAppModule;

class MainWindowRunner : public QObject {
    Q_OBJECT
public:
    MainWindowRunner(int index, int showCommand, CLumetraAppModule& app);
    ~MainWindowRunner() override;

    // False when the window could not be made ready; it is gone then.
    bool Start();

    MainWindow* Window() const { return window_; }
    const std::filesystem::path& WorkingFolderPath() const { return workingFolder_; }

signals:
    void Finished(MainWindowRunner* runner);

private:
    void OnWindowClosed();
    void Grab(QWidget* widget, const char* stage);

    int index_;
    int showCommand_;
    CLumetraAppModule& app_;
    QPointer<MainWindow> window_;
    std::filesystem::path workingFolder_;
};

} // namespace orbisend
