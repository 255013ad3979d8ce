// The plain main window ("Lumetra_MainFrame"): the frame the work area and
// panes will live in. It counts busy messages and keeps its placement.
#pragma once

#include <QMainWindow>
#include <filesystem>

namespace orbisend {

class ResourceModule;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const ResourceModule& module, std::filesystem::path settingsKeyFolder);

    int BusyCount() const { return busyCount_; }

signals:
    void Closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::filesystem::path keyFolder_;
    int busyCount_ = 0;
};

} // namespace orbisend
