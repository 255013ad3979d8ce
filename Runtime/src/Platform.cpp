/*
 * Holds process-wide settings and hooks that the host program supplies: screen size, message pump,
 * repaint handler, certificate file and network timeouts. The screen size sits in atomics and
 * reads as 0 until set, while the other settings share one mutex.
 */
#include "lumetra/Platform.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sys/utsname.h>

namespace lumetra {

namespace {
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};
std::mutex g_settingsMutex;
bool g_caFileSet = false;
std::string g_caFile;
NetTimeouts g_timeouts;
std::function<void()> g_repaint;
std::function<void()> g_pump;

// The handler comes in by reference so that the copy is made under the lock. Callers run the copy
// after the lock is gone, which lets a handler install another one without deadlock.
std::function<void()> Handler(const std::function<void()>& handler) {
    std::lock_guard lock(g_settingsMutex);
    return handler;
}
} // namespace

void SetMessagePumpHandler(std::function<void()> pump) {
    std::lock_guard lock(g_settingsMutex);
    g_pump = std::move(pump);
}

void PumpWaitingMessages() {
    // An empty function tests false, so nothing happens until a handler is set.
    if (auto pump = Handler(g_pump))
        pump();
}

void SetRepaintActiveWindowHandler(std::function<void()> handler) {
    std::lock_guard lock(g_settingsMutex);
    g_repaint = std::move(handler);
}

void RepaintActiveWindow() {
    if (auto repaint = Handler(g_repaint))
        repaint();
}

void SetPrimaryScreenSize(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}

void GetPrimaryScreenSize(int* width, int* height) {
    if (width)
        *width = g_screenWidth;
    if (height)
        *height = g_screenHeight;
}

SystemVersion GetSystemVersion() {
    utsname u{};
    if (uname(&u) != 0)
        return {};
    return {u.sysname, u.release};
}

void SetExtraCaFile(const std::string& path) {
    std::lock_guard lock(g_settingsMutex);
    g_caFile = path;
    g_caFileSet = true;
}

std::string GetExtraCaFile() {
    std::lock_guard lock(g_settingsMutex);
    // The flag tells "never set" from "set to an empty path": after any SetExtraCaFile call the
    // environment variable is no longer consulted.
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
