// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails, as file
// managers and image viewers keep it): a photo they have already seen shows
// without being decoded, and thumbnails this program makes are left there for
// them. Entries are PNG files named after the MD5 of the file's URI, in one
// folder per size; an entry counts only when its Thumb::URI and Thumb::MTime
// match the file as it is now. Plain functions of paths, safe on any thread.
#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <string>

namespace orbisend {

class SharedThumbnails {
public:
    // The sizes of the cache: the longest side of an entry in each folder.
    struct Flavour {
        const char* folder;
        int side;
    };
    static constexpr Flavour kFlavours[] = {
        {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

    // $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails.
    static QString Root();

    // The file's URI as the desktop's file managers write it: "file://" and
    // the absolute path, bytes outside a small safe set escaped as %XX.
    static QByteArray FileUri(const std::string& path);

    // The smallest flavour whose entries hold `longSide` pixels; nullptr when
    // no flavour is that large.
    static const Flavour* FlavourFor(int longSide);

    // An upright thumbnail of the picture at `path` (pictureWidth x
    // pictureHeight upright) whose longer side has at least `longSide`
    // pixels, or the whole picture when it is smaller; null when the cache
    // has no valid entry (none, stale, damaged, another picture's shape).
    // A picture size of 0 x 0 stands for one not known.
    static QImage Find(const std::string& path, int longSide, int pictureWidth,
                       int pictureHeight);

    // Stores `thumbnail` (upright, its longer side at most the flavour's)
    // as the entry of `flavour` for the file at `path`, unless writing is
    // off. Written to a temporary file of mode 0600 and renamed into place.
    static bool Store(const std::string& path, const Flavour& flavour, const QImage& thumbnail);

    // Whether this program writes entries; reading is always on. The user's
    // preference sets it at start.
    static void SetWriting(bool enabled);
    static bool Writing();
};

} // namespace orbisend
