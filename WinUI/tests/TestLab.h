// The window tests' own demo lab: its data under the test's folder, quick
// password hashing, and its certificate authority trusted by the connection.
#pragma once

#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>

#include <filesystem>
#include <memory>

namespace orbisend::test {

inline std::unique_ptr<lumetra::lab::DemoLab>
StartTestLab(const std::filesystem::path& root, lumetra::lab::DemoLabOptions options = {}) {
    options.dataFolder = (root / "lab").string();
    options.fastPasswordHashing = true;
    auto lab = std::make_unique<lumetra::lab::DemoLab>(options);
    lumetra::SetExtraCaFile(lab->caFile());
    return lab;
}

} // namespace orbisend::test
