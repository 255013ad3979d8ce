// The workspace's questions and error boxes, shown with the program's own
// question windows (remembered answers included) and message boxes, in
// front of the work area.
#pragma once

#include "workspace/IWorkspacePrompts.h"

#include <QString>
#include <filesystem>

class QWidget;

namespace orbisend {

class ResourceModule;

class CWorkAreaPrompts : public IWorkspacePrompts {
public:
    CWorkAreaPrompts(const ResourceModule& module, std::filesystem::path confirmationFolder,
                     QWidget* owner);

    FolderQuestionAnswer AskAddFolders() override;
    PromptAnswer AskAddDuplicate(const std::string& path) override;
    void CopiesFailed(const std::vector<std::string>& paths,
                      const std::string& workingFolder) override;
    void FilesMissing(const std::vector<std::string>& paths) override;
    bool PathFailed(const std::string& path, lumetra::HRESULT status) override;
    void CreationFailed() override;
    bool AskRemoveSelected() override;
    bool AskRemoveAll() override;
    void BeginBusy() override;
    void EndBusy() override;

    // String `id` with %1 (and %2) filled in, in one pass.
    QString Format(int id, const std::string& first, const std::string& second = {}) const;
    // An error box under the program's caption; true for OK. A busy
    // indication is ended while it is up, so that the cursor is normal.
    bool ErrorBox(const QString& text, bool withCancel, bool topmost = false);

private:
    const ResourceModule& module_;
    std::filesystem::path confirmationFolder_;
    QWidget* owner_;
    // BeginBusy calls not yet ended.
    int busy_ = 0;
};

} // namespace orbisend
