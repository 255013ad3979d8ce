/*
 * Gives each Message a Qt event type and a name by using its enum value as the index into two
 * parallel arrays. The order of kNames must therefore follow the enum, and kMessageCount must grow
 * with both.
 */
#include "common/RegisteredMessages.h"

#include <array>
#include <mutex>

namespace orbisend {

namespace {

constexpr std::array<const char*, kMessageCount> kNames = {
    "WM_38E21918D284", "WM_292BAB30DDC3", "WM_889E0EE0F3CB", "WM_663B3C78C887", "WM_49A94144502D",
    "WM_1C00BE1F8C70", "WM_0E26E915EC9F", "WM_EC53EE954E63", "WM_20D7A32E5931", "WM_953DC91493F4",
    "WM_2DF2C4E0CD78", "WM_6370D527B0B4", "WM_3220287A7BF3", "WM_9358D7964278", "WM_090D1781098F",
    "WM_0E8625047DA0", "WM_9C404C1348B3",
};

std::array<QEvent::Type, kMessageCount> g_types{};
std::once_flag g_registered;

} // namespace

void RegisteredMessages::RegisterAll() {
    std::call_once(g_registered, [] {
        for (auto& type : g_types)
            type = static_cast<QEvent::Type>(QEvent::registerEventType());
    });
}

QEvent::Type RegisteredMessages::Type(Message message) {
    // Makes a lookup work even before start-up has registered the types; call_once lets several
    // threads arrive here together.
    RegisterAll();
    return g_types[static_cast<int>(message)];
}

const char* RegisteredMessages::Name(Message message) {
    return kNames[static_cast<int>(message)];
}

} // namespace orbisend
