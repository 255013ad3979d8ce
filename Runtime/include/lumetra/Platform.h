// Facts about the platform and process-wide settings the components read.
#pragma once

#include <functional>
#include <string>

namespace lumetra {

// The primary screen size, set by the UI once it knows it; 0 x 0 until then.
void SetPrimaryScreenSize(int width, int height);
void GetPrimaryScreenSize(int* width, int* height);

// The UI redraws its active window when asked: a blocking call that kept the
// GUI thread busy asks for it once the call has its answer.
void SetRepaintActiveWindowHandler(std::function<void()> handler);
void RepaintActiveWindow();

// A thread that blocks while the work it waits for runs elsewhere (an upload
// run on the caller's thread) keeps its window alive by dispatching the
// thread's waiting messages now and then. The UI installs what dispatches
// them (its event loop's "process pending events"); without it nothing is
// pumped.
void SetMessagePumpHandler(std::function<void()> pump);
void PumpWaitingMessages();

// Kernel name and release ("Linux", "6.1.0-18-amd64"), from uname.
struct SystemVersion {
    std::string name;
    std::string release;
};
SystemVersion GetSystemVersion();

// An extra certificate authority file that TLS peers may chain to, besides
// the system's (the demo lab's CA). Initially the value of LUMETRA_CA_FILE.
void SetExtraCaFile(const std::string& path);
std::string GetExtraCaFile();

// Network time-outs: a connection must be made within `connectSeconds`, and
// a transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedSeconds` is
// abandoned, so that a peer that drips its answer cannot hold a window. A
// script request (a small answer) must end within `requestSeconds`; an
// upload has no total time-out, since a large file on a slow line is long.
struct NetTimeouts {
    long connectSeconds = 30;
    long lowSpeedSeconds = 60;
    long lowSpeedBytesPerSecond = 1024;
    long requestSeconds = 180;
};
void SetNetTimeouts(NetTimeouts timeouts);
NetTimeouts GetNetTimeouts();

} // namespace lumetra
