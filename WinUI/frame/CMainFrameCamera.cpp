// Cameras and phones of the main window: the tool bar button that shows
// while one is connected, and the import window (one at a time).
#include "camera/CCameraImportDlg.h"
#include "camera/CameraImport.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "panes/AccessibleLabel.h"
#include "view/CWinUIView.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace orbisend {

void CMainFrame::BuildCamera() {
    cameras_ = new CameraImport(module_, &view_->Workspace(), this);
    QAction* command = Command(cmd::kImportCamera);
    command->setIcon(QIcon::fromTheme(QStringLiteral("camera-photo"),
                                      style()->standardIcon(QStyle::SP_DriveHDIcon)));
    // The menu entry stays; the button comes and goes with the devices.
    cameraButton_ = new QAction(command->icon(), command->text(), this);
    cameraButton_->setObjectName(QStringLiteral("CameraButton"));
    cameraButton_->setToolTip(command->toolTip());
    cameraButton_->setVisible(false);
    connect(cameraButton_, &QAction::triggered, command, &QAction::trigger);
    const QList<QAction*> actions = toolBar_->actions();
    const qsizetype after = actions.indexOf(Command(cmd::kAddPhotos)) + 1;
    toolBar_->insertAction(after < actions.size() ? actions[after] : nullptr, cameraButton_);
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(cameraButton_))) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAccessibleName(AccessibleLabel(command->text()));
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(cameras_, &CameraImport::DevicesChanged, this,
            [this] { cameraButton_->setVisible(!cameras_->Devices().empty()); });
}

void CMainFrame::OnImportCamera() {
    if (cameraWindow_) {
        cameraWindow_->raise();
        cameraWindow_->activateWindow();
        return;
    }
    cameraWindow_ = new CCameraImportDlg(module_, cameras_, this);
    cameraWindow_->show();
    cameras_->Refresh();
}

} // namespace orbisend
