// A fresh folder under the system's temporary folder, removed with everything in it when the
// owner goes.
#pragma once

#include <string>
#include <string_view>

namespace lumetra::lab {

class TempFolder {
public:
    TempFolder() = default;
    // Throws std::runtime_error when the folder cannot be made.
    explicit TempFolder(std::string_view prefix);
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }

private:
    void remove() noexcept;

    std::string path_;
};

} // namespace lumetra::lab
