// The process-wide messages that tie the windows together, each a registered
// Qt event type, registered once at start-up in this order.
#pragma once

#include <QEvent>
#include <cstdint>

namespace orbisend {

enum class Message {
    ZoomSliderStopped,     // WM_38E21918D284
    ExplorerFileDrop,      // WM_292BAB30DDC3
    ExplorerNavigate,      // WM_889E0EE0F3CB
    CenterSheet,           // WM_663B3C78C887
    DeactivateBottomTab,   // WM_49A94144502D
    Busy,                  // WM_1C00BE1F8C70
    WorkPanePageChanged,   // WM_0E26E915EC9F
    WizardSetOrderState,   // WM_EC53EE954E63
    WizardGetOrderState,   // WM_20D7A32E5931
    WizardSetFreeOrder,    // WM_953DC91493F4
    WizardGetFreeOrder,    // WM_2DF2C4E0CD78
    ThumbnailReady,        // WM_6370D527B0B4
    ImageReadFailed,       // WM_3220287A7BF3
    ThumbnailReleased,     // WM_9358D7964278
    ZoomFactorChanged,     // WM_090D1781098F
    ShellSelectionChanged, // WM_0E8625047DA0
    PriceRecalculation,    // WM_9C404C1348B3
};

inline constexpr int kMessageCount = 17;

class RegisteredMessages {
public:
    // Registers every type once; later calls do nothing.
    static void RegisterAll();
    static QEvent::Type Type(Message message);
    static const char* Name(Message message);
};

// A registered message with its two parameters.
class MessageEvent : public QEvent {
public:
    MessageEvent(Message message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(RegisteredMessages::Type(message)), wParam_(wParam), lParam_(lParam) {}

    std::intptr_t WParam() const { return wParam_; }
    std::intptr_t LParam() const { return lParam_; }

private:
    std::intptr_t wParam_;
    std::intptr_t lParam_;
};

} // namespace orbisend
