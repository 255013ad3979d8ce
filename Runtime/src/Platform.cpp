#include "lumetra/Platform.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace lumetra {

namespace {
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};
std::mutex g_settingsMutex;
bool g_caFileSet = false;
std::string g_caFile;
NetTimeouts g_timeouts;
std::function<void()> g_repaint;
} // namespace

void SetRepaintActiveWindowHandler(std::function<void()> handler) {
    std::lock_guard lock(g_settingsMutex);
    g_repaint = std::move(handler);
}

void RepaintActiveWindow() {
    std::function<void()> handler;
    {
        std::lock_guard lock(g_settingsMutex);
        handler = g_repaint;
    }
    if (handler) handler();
}

void SetPrimaryScreenSize(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}

void GetPrimaryScreenSize(int* width, int* height) {
    if (width) *width = g_screenWidth;
    if (height) *height = g_screenHeight;
}

SystemVersion GetSystemVersion() {
    utsname u{};
    if (uname(&u) != 0) return {};
    return {u.sysname, u.release};
}

void SetExtraCaFile(const std::string& path) {
    std::lock_guard lock(g_settingsMutex);
    g_caFile = path;
    g_caFileSet = true;
}

std::string GetExtraCaFile() {
    std::lock_guard lock(g_settingsMutex);
    if (!g_caFileSet) {
        const char* env = std::getenv("LUMETRA_CA_FILE");
        return env ? env : "";
    }
    return g_caFile;
}

void SetNetTimeouts(NetTimeouts timeouts) {
    std::lock_guard lock(g_settingsMutex);
    g_timeouts = timeouts;
}

NetTimeouts GetNetTimeouts() {
    std::lock_guard lock(g_settingsMutex);
    return g_timeouts;
}

} // namespace lumetra
