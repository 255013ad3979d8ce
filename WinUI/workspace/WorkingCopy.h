// Copies of pictures on removable media in the window's working folder, so
// that the order does not depend on the card staying in. The copy's name is
// a digest of the file's start and its path: the same file dropped again
// finds its copy, while another file never does.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbisend {

struct WorkingCopyResult {
    bool ok = false;
    bool aborted = false; // stopped by the abort flag; nothing was left behind
    bool made = false;    // false: an earlier copy was found and is used
    std::filesystem::path copy;
};

class WorkingCopy {
public:
    static constexpr std::size_t kPieceSize = 512 * 1024;
    static constexpr std::size_t kDigestSize = 256 * 1024;

    // The braced GUID text and the file's extension; none when the file
    // cannot be read.
    static std::optional<std::string> Name(const std::filesystem::path& file);

    // The same from the file's first bytes (at least the first kDigestSize,
    // or all of a smaller file) and its absolute path.
    static std::string NameOf(std::string_view start, const std::filesystem::path& absolutePath);

    // Whether `name` is that of a finished copy (never of one still being
    // written).
    static bool IsCopyName(const std::string& name);

    // Finds or makes the copy of `file` in `folder`. A copy is written under
    // a temporary name and renamed when complete, so a half-written copy is
    // never taken for a finished one, and a failed or aborted one goes.
    // `abort`, set by another thread, ends a copy between two pieces.
    static WorkingCopyResult Make(const std::filesystem::path& file,
                                  const std::filesystem::path& folder,
                                  const std::atomic<bool>* abort = nullptr);
};

} // namespace orbisend
