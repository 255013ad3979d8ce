// The main window's saved placement ("App.Window"): eleven decimal numbers,
// "length flags show minX minY maxX maxY left top right bottom", and the rule
// that combines it with the show command a window is asked to open with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbisend {

// Show commands, numbered as the placement stores them.
enum ShowCommand : int {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowNoActivate = 4,
    kShowShow = 5,
    kShowMinimize = 6,
    kShowMinNoActive = 7,
    kShowNA = 8,
    kShowRestore = 9,
    kShowDefault = 10,
    kShowForceMinimize = 11,
};

bool IsMinimizedShowCommand(int show);

struct WindowPlacement {
    static constexpr int kLength = 44;
    static constexpr std::size_t kMaxTextLength = 64;

    int length = kLength;
    int flags = 0;
    int showCmd = kShowNormal;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    // Reads at most the first 64 characters; nothing when the eleven numbers
    // are not all there or the first is not 44.
    static std::optional<WindowPlacement> Parse(std::string_view text);
    std::string Format() const;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct PlacementDecision {
    bool applied = false;      // a saved placement was used
    int showCmd = kShowNormal; // the command to show the window with
    WindowPlacement placement; // valid when applied
};

// A missing placement shows with the requested command (negative = normal).
// A saved one takes the requested command unless that is the normal one: then
// the saved state stays, except that minimised comes back as normal.
PlacementDecision DecidePlacement(const std::optional<WindowPlacement>& saved, int requested);

// "App.Window" in the settings key at `keyFolder`.
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& keyFolder);
bool SaveWindowPlacement(const std::filesystem::path& keyFolder, const WindowPlacement& placement);

} // namespace orbisend
