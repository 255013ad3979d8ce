/*
 * Builds a plain main window with an empty work area and a status bar, then keeps a busy count and
 * saves its placement on closing. The module supplies the texts and the icon during construction
 * only and is not kept, while the settings folder is stored for the save at the end.
 */
#include "MainWindow.h"

#include "RegisteredMessages.h"
#include "ResourceIds.h"
#include "ResourceModule.h"
#include "WindowPlacement.h"
#include "WindowPlacementQt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

namespace orbisend {

namespace {

constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 578;

} // namespace

MainWindow::MainWindow(const ResourceModule& module, std::filesystem::path settingsKeyFolder)
    : keyFolder_(std::move(settingsKeyFolder)) {
    setObjectName(QStringLiteral("Lumetra_MainFrame"));
    setWindowTitle(module.Text(ids::kStrAppCaption));
    setWindowIcon(module.Icon(ids::kIconFrame));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* workArea = new QWidget(this);
    workArea->setObjectName(QStringLiteral("WorkArea"));
    workArea->setAutoFillBackground(true);
    workArea->setBackgroundRole(QPalette::Base);
    // The window takes ownership of the central widget, so nothing here deletes it.
    setCentralWidget(workArea);

    auto* items = new QLabel(
        module.Text(ids::kStrItemCount).replace(QStringLiteral("%1"), QStringLiteral("0")));
    statusBar()->addWidget(items, 1);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == RegisteredMessages::Type(Message::Busy)) {
        auto* message = static_cast<MessageEvent*>(event);
        // A non-zero parameter begins a busy period and zero ends one, so they must come in pairs:
        // two begins and one end leave 1. An end too many is ignored, which keeps the count from
        // going below zero.
        if (message->WParam() != 0) {
            ++busyCount_;
        } else if (busyCount_ > 0) {
            --busyCount_;
        }
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Saved before the base class decides, so the placement is stored even when the close is then
    // refused.
    SaveWindowPlacement(keyFolder_, CurrentPlacement(this));
    QMainWindow::closeEvent(event);
    // Listeners hear of the close only once it has been accepted.
    if (event->isAccepted())
        emit Closed();
}

} // namespace orbisend
