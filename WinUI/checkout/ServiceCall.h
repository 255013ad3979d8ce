// Runs one call of the object model on a worker thread while the wizard
// waits in a local event loop: the windows keep painting, the main window
// shows its busy indication, and the wizard takes no input meanwhile. The
// failing call's error information is carried back to the GUI thread, so
// that the error box that follows can show it.
#pragma once

#include <functional>
#include <lumetra/Status.h>
#include <lumetra/net/LumetraOrder.h>

class QWidget;

namespace orbisend {

lumetra::HRESULT RunServiceCall(QWidget* mainWindow, QWidget* blocked,
                                const std::function<lumetra::HRESULT()>& call);

// One step of `order` (Confirm, Cancel) run so; `serviceStatus` gets the status the service
// answered it with, 0 when none came: what the order's end rule reads.
lumetra::HRESULT RunOrderStep(QWidget* mainWindow, QWidget* blocked,
                              lumetra::net::ILumetraOrder* order,
                              lumetra::HRESULT (lumetra::net::ILumetraOrder::*step)(),
                              lumetra::LONG* serviceStatus);

// How many such calls the GUI thread waits for right now (nested loops).
int RunningServiceCalls();

} // namespace orbisend
