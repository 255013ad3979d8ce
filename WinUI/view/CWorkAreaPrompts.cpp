#include "view/CWorkAreaPrompts.h"

#include "dialogs/CQuestionDialogOKCancel.h"
#include "dialogs/CQuestionDialogYNC.h"
#include "dialogs/ErrorBox.h"
#include "dialogs/ErrorBoxText.h"
#include "dialogs/MessageBoxPresenter.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/ConfirmationStore.h"

#include <lumetra/image/LumetraImage.h>

namespace orbisend {

namespace {

PromptAnswer ToPrompt(int answer) {
    switch (answer) {
    case kAnswerYes:
        return PromptAnswer::Yes;
    case kAnswerNo:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

} // namespace

CWorkAreaPrompts::CWorkAreaPrompts(const ResourceModule& module,
                                   std::filesystem::path confirmationFolder, QWidget* owner)
    : module_(module), confirmationFolder_(std::move(confirmationFolder)), owner_(owner) {
}

FolderQuestionAnswer CWorkAreaPrompts::AskAddFolders() {
    CQuestionDialogYNC question(ids::kStrFolderDropCaption, ids::kStrFolderDropQuestion,
                                confirmationFolder_, module_, owner_);
    const bool shown = question.Prepare();
    if (shown)
        question.exec();
    FolderQuestionAnswer result;
    result.answer = ToPrompt(question.Answer());
    // Ticking the box stored the answer: the workspace keeps it as its
    // folder switch.
    result.remember =
        shown && ConfirmationStore(confirmationFolder_)
                         .Recall(ids::kStrFolderDropCaption, ids::kStrFolderDropQuestion) != 0;
    return result;
}

PromptAnswer CWorkAreaPrompts::AskAddDuplicate(const std::string&) {
    CQuestionDialogYNC question(ids::kStrDuplicateCaption, ids::kStrDuplicateQuestion,
                                confirmationFolder_, module_, owner_);
    return ToPrompt(question.Run());
}

bool CWorkAreaPrompts::CopyFailed(const std::string& path, const std::string& workingFolder) {
    return ErrorBox(Format(ids::kStrCopyFailed, path, workingFolder), true);
}

bool CWorkAreaPrompts::PathFailed(const std::string& path, lumetra::HRESULT status) {
    const int text = status == lumetra::image::E_PICTURE_TOO_LARGE ? ids::kStrPictureTooLarge
                                                                   : ids::kStrPictureUnreadable;
    return ErrorBox(Format(text, path), true);
}

void CWorkAreaPrompts::CreationFailed() {
    ErrorBox(module_.Text(ids::kStrItemNotAdded), false, true);
}

bool CWorkAreaPrompts::AskRemoveSelected() {
    CQuestionDialogOKCancel question(ids::kStrRemoveSelectedCaption,
                                     ids::kStrRemoveSelectedQuestion, confirmationFolder_, module_,
                                     owner_);
    return question.Run() == kAnswerOK;
}

bool CWorkAreaPrompts::AskRemoveAll() {
    CQuestionDialogOKCancel question(ids::kStrRemoveAllCaption, ids::kStrRemoveAllQuestion,
                                     confirmationFolder_, module_, owner_);
    return question.Run() == kAnswerOK;
}

void CWorkAreaPrompts::BeginBusy() {
    orbisend::BeginBusy(owner_);
}

void CWorkAreaPrompts::EndBusy() {
    orbisend::EndBusy(owner_);
}

QString CWorkAreaPrompts::Format(int id, const std::string& first,
                                 const std::string& second) const {
    const std::string args[] = {first, second};
    return QString::fromStdString(
        FormatPositional(module_.String(id).value_or(std::string()), args, 2));
}

bool CWorkAreaPrompts::ErrorBox(const QString& text, bool withCancel, bool topmost) const {
    MessageBoxRequest box;
    box.text = text;
    box.caption = module_.Text(ids::kStrAppCaption);
    box.icon = MessageBoxRequest::Icon::Error;
    box.buttons =
        withCancel ? MessageBoxRequest::Buttons::OKCancel : MessageBoxRequest::Buttons::OK;
    box.topmost = topmost;
    box.owner = owner_;
    return MessageBoxPresenter::Show(box) == kBoxOK;
}

} // namespace orbisend
