// The user interface's one way to show a failure, and the busy indication
// around service calls.
#pragma once

#include <Qt>
#include <lumetra/Status.h>

class QWidget;

namespace orbisend {

class ResourceModule;

enum ErrorBoxFlags : unsigned {
    kErrorBoxOK = 0,
    kErrorBoxOKCancel = 1,
    kErrorBoxTopmost = 2,
};

// Nothing happens (and 0 is returned) unless `status` is a failure. The text
// is described in ErrorBoxText; the caption is string `captionId`, or 128
// when that is 0. A brief box shows the warning icon, else the error icon.
// Returns the button chosen.
int ShowErrorBox(lumetra::HRESULT status, int messageId, bool brief, int captionId, QWidget* owner,
                 unsigned flags = kErrorBoxOK);
// The process's resource module, which the boxes without an explicit one use.
void SetErrorBoxModule(const ResourceModule* module);
// The same with an explicit resource module.
int ShowErrorBox(const ResourceModule& module, lumetra::HRESULT status, int messageId, bool brief,
                 int captionId, QWidget* owner, unsigned flags = kErrorBoxOK);

// Wait cursor and "busy begins" to the top-level window of `widget`. Work
// that leaves the window usable meanwhile asks for the busy cursor instead.
void BeginBusy(QWidget* widget, Qt::CursorShape cursor = Qt::WaitCursor);
// "Busy ends" to the top-level window, then the cursor as before.
void EndBusy(QWidget* widget);

// Lets the object model's error boxes appear on the GUI thread; a reporting
// thread waits until the box is closed.
void InstallRuntimeErrorBoxHandler();

} // namespace orbisend
