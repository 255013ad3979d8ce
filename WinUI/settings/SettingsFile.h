// The text form of one settings key: one value a line, "name=kind:data".
//
//   Default.Quantity=dword:1
//   User.Password=hex:00a1ff...
//   User.Name=sz:Anna\tMaria
//
// Texts escape backslash and control characters; UTF-8 passes unchanged.
// Lines that do not parse are dropped on reading, so a damaged line costs one
// value, never the whole key.
#pragma once

#include "settings/SettingsValue.h"

#include <map>
#include <string>
#include <string_view>

namespace orbisend {

using SettingsValues = std::map<std::string, SettingsValue, std::less<>>;

class SettingsFile {
public:
    static SettingsValues Parse(std::string_view content);
    static std::string Serialize(const SettingsValues& values);

    // Names are chosen by the program; these characters would break a line.
    static bool IsValidName(std::string_view name);
};

} // namespace orbisend
