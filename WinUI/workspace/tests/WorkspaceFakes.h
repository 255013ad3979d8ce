// Stand-ins for what the work area and the system give the workspace: the
// answers to its questions, the removable-media check and picture files.
#pragma once

#include "DropAnalysis.h"
#include "IRemovableCheck.h"
#include "IWorkspacePrompts.h"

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
    bool PathFailed(const std::string& path) override {
        asked.push_back("path " + path);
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
