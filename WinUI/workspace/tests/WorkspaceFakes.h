// Stand-ins for what the work area and the system give the workspace: the
// answers to its questions, the removable-media check and picture files.
#pragma once

#include "DropAnalysis.h"
#include "IRemovableCheck.h"
#include "IWorkspacePrompts.h"
#include "lumetra/image/LumetraImage.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orbisend::test {

// Answers as a test sets them and writes down every question asked.
class FakePrompts : public IWorkspacePrompts {
public:
    FolderQuestionAnswer folderAnswer{PromptAnswer::Yes, false};
    PromptAnswer duplicateAnswer = PromptAnswer::Yes;
    bool goOnAfterPathFailure = true;
    bool removeAnswer = true;
    // Runs while the box is open, as the window's other events do.
    std::function<void()> whilePathFailedShows;

    std::vector<std::string> asked; // "folders", "duplicate <path>", "path <path>", ...
    int busy = 0;                   // begun less ended
    bool busyWentNegative = false;

    FolderQuestionAnswer AskAddFolders() override {
        asked.push_back("folders");
        return folderAnswer;
    }
    PromptAnswer AskAddDuplicate(const std::string& path) override {
        asked.push_back("duplicate " + path);
        return duplicateAnswer;
    }
    void CopiesFailed(const std::vector<std::string>& paths, const std::string& folder) override {
        std::string text = "copies";
        for (const std::string& path : paths)
            text += " " + path;
        asked.push_back(text + " into " + folder);
    }
    void FilesMissing(const std::vector<std::string>& paths) override {
        std::string text = "missing";
        for (const std::string& path : paths)
            text += " " + path;
        asked.push_back(text);
    }
    bool PathFailed(const std::string& path, lumetra::HRESULT status) override {
        asked.push_back((status == lumetra::image::E_PICTURE_TOO_LARGE ? "too large " : "path ") +
                        path);
        if (whilePathFailedShows)
            whilePathFailedShows();
        return goOnAfterPathFailure;
    }
    void CreationFailed() override { asked.push_back("creation"); }
    bool AskRemoveSelected() override {
        asked.push_back("remove selected");
        return removeAnswer;
    }
    bool AskRemoveAll() override {
        asked.push_back("remove all");
        return removeAnswer;
    }
    void BeginBusy() override { ++busy; }
    void EndBusy() override { busyWentNegative |= --busy < 0; }
};

// Everything under `card` counts as removable media.
class FakeRemovable : public IRemovableCheck {
public:
    std::filesystem::path card;
    bool IsRemovable(const std::string& path) const override {
        auto rel = std::filesystem::path(path).lexically_relative(card);
        return !card.empty() && !rel.empty() && *rel.begin() != "..";
    }
};

// Writes a picture of that size; JPEGs may carry an EXIF orientation.
// A PNG that claims `width` x `height` pixels: a valid header and a token of
// image data, enough for a reader to learn the size without decoding.
inline std::string WritePngClaiming(const std::filesystem::path& file, std::uint32_t width,
                                    std::uint32_t height) {
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(std::uint32_t(data.size())) + type + data + be32(crc(type + data));
    };
    const std::string header = be32(width) + be32(height) + std::string{8, 2, 0, 0, 0};
    const std::string emptyZlib = {'\x78', '\x9C', '\x03', '\x00', '\x00', '\x00', '\x00', '\x01'};
    std::filesystem::create_directories(file.parent_path());
    QFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n") + chunk("IHDR", header) +
                              chunk("IDAT", emptyZlib) + chunk("IEND", {});
    out.write(bytes.data(), qint64(bytes.size()));
    return file.string();
}

inline std::string WritePicture(const std::filesystem::path& file, int width, int height,
                                int orientation = 0, QColor colour = QColor(40, 120, 200)) {
    std::filesystem::create_directories(file.parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(QString::fromStdString(file.string())))
        return {};
    if (orientation == 0)
        return file.string();
    // An APP1 segment right after the start marker: a little-endian TIFF
    // header and one directory holding only the orientation.
    const unsigned char app1[] = {0xFF,
                                  0xE1,
                                  0x00,
                                  0x22,
                                  'E',
                                  'x',
                                  'i',
                                  'f',
                                  0,
                                  0,
                                  'I',
                                  'I',
                                  0x2A,
                                  0,
                                  8,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  0x12,
                                  0x01,
                                  3,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,
                                  static_cast<unsigned char>(orientation),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    static_assert(sizeof(app1) == 0x22 + 2);
    QFile out(QString::fromStdString(file.string()));
    out.open(QIODevice::ReadOnly);
    QByteArray bytes = out.readAll();
    out.close();
    bytes.insert(2, reinterpret_cast<const char*>(app1), sizeof(app1));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
    return file.string();
}

} // namespace orbisend::test
