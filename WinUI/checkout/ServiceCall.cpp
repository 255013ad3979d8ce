#include "ServiceCall.h"

#include "dialogs/ErrorBox.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <lumetra/ComPtr.h>
#include <lumetra/ErrorInfo.h>
#include <optional>
#include <thread>

namespace orbisend {

using namespace lumetra;

namespace {

// GUI thread only.
int running = 0;

} // namespace

int RunningServiceCalls() {
    return running;
}

HRESULT RunServiceCall(QWidget* mainWindow, QWidget* blocked,
                       const std::function<HRESULT()>& call) {
    BeginBusy(mainWindow);
    // The nested loop still delivers events, so the window may be destroyed meanwhile; QPointer
    // then turns null.
    QPointer<QWidget> window = blocked ? blocked->window() : nullptr;
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(false);

    QEventLoop loop;
    HRESULT status = E_FAIL;
    std::optional<ErrorInfo> error;
    std::thread worker([&] {
        try {
            ClearErrorInfo();
            status = call();
        } catch (...) {
            status = E_POINTER;
        }
        ErrorInfo info;
        if (Failed(status) && GetErrorInfo(&info) == S_OK)
            error = std::move(info);
        // Queued, so that a call finishing before exec() starts still ends the loop; a direct
        // quit() would be lost then.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    ++running;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    --running;
    // After the join `status` and `error` can be read without a lock.
    worker.join();

    if (window && wasEnabled)
        window->setEnabled(true);
    EndBusy(mainWindow);
    if (error)
        SetErrorInfo(*error);
    else
        ClearErrorInfo();
    return status;
}

HRESULT RunOrderStep(QWidget* mainWindow, QWidget* blocked, net::ILumetraOrder* order,
                     HRESULT (net::ILumetraOrder::*step)(), LONG* serviceStatus) {
    *serviceStatus = 0;
    if (!order)
        return E_POINTER;
    return RunServiceCall(mainWindow, blocked, [order, step, serviceStatus] {
        const HRESULT hr = (order->*step)();
        // Read on the same thread, before any other request of the connection.
        ComPtr<net::ILumetraConnection> connection;
        if (Succeeded(order->get_Connection(connection.GetAddressOf())) && connection)
            connection->get_LastZORVStatus(serviceStatus);
        return hr;
    });
}

} // namespace orbisend
