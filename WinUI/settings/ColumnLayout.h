// The details list's column layout: nine 16-bit widths and nine 32-bit
// positions, stored only for the details mode and used only when the stored
// column count is nine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace orbisend {

struct ColumnLayout {
    static constexpr int kColumnCount = 9;

    std::array<std::uint16_t, kColumnCount> widths{};
    std::array<std::int32_t, kColumnCount> order{};

    static std::optional<ColumnLayout> Load(const std::filesystem::path& keyFolder);
    bool Save(const std::filesystem::path& keyFolder) const;

    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

} // namespace orbisend
