/*
 * Turns a window placement into text and back, stores it in a settings key, and decides how a
 * window opens. LoadWindowPlacement gives nothing when the key, the value or a readable text is
 * lacking, and DecidePlacement accepts that empty result and falls back to the requested command.
 */
#include "settings/WindowPlacement.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsNames.h"

#include <array>
#include <charconv>
#include <lumetra/Text.h>
#include <memory>

namespace orbisend {

bool IsMinimizedShowCommand(int show) {
    return show == kShowMinimized || show == kShowMinimize || show == kShowMinNoActive ||
           show == kShowForceMinimize;
}

std::optional<WindowPlacement> WindowPlacement::Parse(std::string_view text) {
    text = text.substr(0, kMaxTextLength);
    std::array<int, 11> n{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (auto& value : n) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        // from_chars accepts a minus sign but not a plus, so a plus is stepped over first.
        if (p < end && *p == '+')
            ++p;
        auto [next, ec] = std::from_chars(p, end, value);
        // A missing number or one too large for an int rejects the whole text; whatever follows
        // the eleventh number is not looked at.
        if (ec != std::errc())
            return std::nullopt;
        p = next;
    }
    if (n[0] != kLength)
        return std::nullopt;
    WindowPlacement w;
    w.length = n[0];
    w.flags = n[1];
    w.showCmd = n[2];
    w.minX = n[3];
    w.minY = n[4];
    w.maxX = n[5];
    w.maxY = n[6];
    w.left = n[7];
    w.top = n[8];
    w.right = n[9];
    w.bottom = n[10];
    return w;
}

std::string WindowPlacement::Format() const {
    return lumetra::Format("%d %d %d %d %d %d %d %d %d %d %d", length, flags, showCmd, minX, minY,
                           maxX, maxY, left, top, right, bottom);
}

PlacementDecision DecidePlacement(const std::optional<WindowPlacement>& saved, int requested) {
    PlacementDecision d;
    if (requested < 0)
        requested = kShowNormal;
    // A placement with another length counts as not saved.
    if (!saved || saved->length != WindowPlacement::kLength) {
        d.showCmd = requested;
        return d;
    }
    d.applied = true;
    d.placement = *saved;
    // With a normal request (1), a saved maximised state (3) stays 3 and a saved minimised one (2)
    // becomes 1. With a request of 3, the result is 3 whatever was saved.
    if (requested != kShowNormal) {
        d.showCmd = requested;
    } else if (IsMinimizedShowCommand(saved->showCmd)) {
        d.showCmd = kShowNormal;
    } else {
        d.showCmd = saved->showCmd;
    }
    // Keeps the placement in step with the decision, so that applying it does not bring back the
    // saved state.
    d.placement.showCmd = d.showCmd;
    return d;
}

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& keyFolder) {
    std::unique_ptr<SettingsKey> key;
    if (SettingsKey::Open(keyFolder, &key) != lumetra::S_OK)
        return std::nullopt;
    SettingsValue value;
    if (key->QueryValue(names::kAppWindow, &value) != lumetra::S_OK)
        return std::nullopt;
    if (value.type != SettingsValueType::Text && value.type != SettingsValueType::ExpandText) {
        return std::nullopt;
    }
    return WindowPlacement::Parse(value.text);
}

bool SaveWindowPlacement(const std::filesystem::path& keyFolder, const WindowPlacement& placement) {
    std::unique_ptr<SettingsKey> key;
    if (lumetra::Failed(SettingsKey::Create(keyFolder, &key)))
        return false;
    // Only this value is queued, so the flush keeps the other values in the file.
    key->SetValue(names::kAppWindow, SettingsValue::FromText(placement.Format()));
    return lumetra::Succeeded(key->Flush());
}

} // namespace orbisend
