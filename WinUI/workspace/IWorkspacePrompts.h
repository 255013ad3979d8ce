// Every question and error box of adding and removing items. The workspace
// asks through this interface so that tests answer the questions and the work
// area shows them with the program's own dialogs.
#pragma once

#include <lumetra/Status.h>
#include <string>
#include <vector>

namespace orbisend {

enum class PromptAnswer { Yes, No, Cancel };

struct FolderQuestionAnswer {
    PromptAnswer answer = PromptAnswer::Cancel;
    // The question was shown and its box for not asking again was ticked.
    bool remember = false;
};

class IWorkspacePrompts {
public:
    virtual ~IWorkspacePrompts() = default;

    // Folders were dropped: add the pictures they hold (caption 2049, text
    // 2050, Yes/No/Cancel with a box for not asking again).
    virtual FolderQuestionAnswer AskAddFolders() = 0;
    // The file is in the order already: add it again (caption 2073, text
    // 2074, Yes/No/Cancel).
    virtual PromptAnswer AskAddDuplicate(const std::string& path) = 0;
    // Working copies could not be made (a card pulled out, a full disk): told
    // once when the add ends, naming every file that was not added (string
    // 2053 with the files and the working folder, caption 128).
    virtual void CopiesFailed(const std::vector<std::string>& paths,
                              const std::string& workingFolder) = 0;
    // Files named to be added (on the command line, by another launch) do
    // not exist: told once, naming them.
    virtual void FilesMissing(const std::vector<std::string>& paths) = 0;
    // The file is no picture that can be read (string 2052 with the path,
    // caption 128, OK/Cancel), or one too large to open (string 2096), as
    // the imaging object's `status` tells; true goes on with the next file.
    virtual bool PathFailed(const std::string& path, lumetra::HRESULT status) = 0;
    // The item or its imaging object could not be made (string 2058, caption
    // 128, above all windows); the add stops.
    virtual void CreationFailed() = 0;
    // Remove the selected items (caption 2079, text 2080); true removes.
    virtual bool AskRemoveSelected() = 0;
    // Remove every item (caption 2075, text 2076); true removes.
    virtual bool AskRemoveAll() = 0;

    // Around long adds: the window shows it is busy.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

} // namespace orbisend
