/*
 * Builds benchmark photo folders from a small set of generated JPEGs. The distinct pictures go
 * into a sibling "-sources" folder, then each wanted name is hard-linked to one of them in
 * rotation. Both steps skip paths that already exist, so a later run with the same folder only
 * fills gaps.
 */
#include "LinkedPhotoFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <filesystem>

namespace orbisend::bench {

namespace fs = std::filesystem;

namespace {

void WritePicture(const QString& path, QSize size, int seed, bool sideways) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // Bands a few hundredths of the width apart, whatever the size.
    const int step = std::max(1, size.width() / 250);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(32));
            // The mask wraps each channel at 256; at 4000 pixels wide step is 16, so x / step
            // reaches 249 before noise and seed shift it.
            line[x] = qRgb((x / step + noise + seed * 20) & 255, (y * 4 / (3 * step) + noise) & 255,
                           ((x + y) / (2 * step) + noise) & 255);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (sideways)
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.write(image);
}

} // namespace

std::vector<std::string> MakeLinkedPhotoFolder(const LinkedPhotoFolder& wanted) {
    const QString sources = wanted.folder + QStringLiteral("-sources");
    QDir().mkpath(sources);
    QDir().mkpath(wanted.folder);
    for (int i = 0; i < wanted.distinct; ++i) {
        const QString source = sources + QStringLiteral("/%1.jpg").arg(i);
        // Only existence is checked, so another size or sidewaysEvery needs another folder name.
        // With sidewaysEvery 4, pictures 3, 7, 11 and so on are turned.
        if (!QFileInfo::exists(source))
            WritePicture(source, wanted.size, i,
                         wanted.sidewaysEvery > 0 &&
                             i % wanted.sidewaysEvery == wanted.sidewaysEvery - 1);
    }
    std::vector<std::string> names;
    names.reserve(wanted.files);
    for (int i = 0; i < wanted.files; ++i) {
        const fs::path name =
            (wanted.folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')))
                .toStdString();
        // The modulo needs distinct to be at least 1; with 16, name 17 links to picture 1.
        if (!fs::exists(name))
            fs::create_hard_link(
                (sources + QStringLiteral("/%1.jpg").arg(i % wanted.distinct)).toStdString(), name);
        names.push_back(name.string());
    }
    return names;
}

void UseEmptyThumbnailCache() {
    // Being static, the folder outlives this call, so the exported path stays valid.
    static QTemporaryDir cache; // removed with everything in it at exit
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
}

} // namespace orbisend::bench
