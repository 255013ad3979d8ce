/*
 * Puts the workspace's questions and failures before the user and turns the answers into
 * PromptAnswer or bool values. Questions go through the question dialogs, which receive the
 * confirmation folder; failures all end in ErrorBox. The busy cursor is counted in `busy_`, so
 * that ErrorBox can lift it completely while a box is open and then restore the same depth.
 */
#include "view/CWorkAreaPrompts.h"

#include "dialogs/CQuestionDialogOKCancel.h"
#include "dialogs/CQuestionDialogYNC.h"
#include "dialogs/ErrorBox.h"
#include "dialogs/ErrorBoxText.h"
#include "dialogs/MessageBoxPresenter.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/ConfirmationStore.h"

#include <QFile>
#include <lumetra/image/LumetraImage.h>

namespace orbisend {

namespace {

// Any value other than yes or no counts as Cancel, so an unexpected answer never adds anything by
// itself.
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
    // Prepare and exec are called separately to learn whether the dialog was really shown. If it
    // was not, Answer() still supplies the result, but `remember` stays false, because the user
    // ticked nothing this time.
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

// The path is not used: the question is the same for every duplicate.
PromptAnswer CWorkAreaPrompts::AskAddDuplicate(const std::string&) {
    CQuestionDialogYNC question(ids::kStrDuplicateCaption, ids::kStrDuplicateQuestion,
                                confirmationFolder_, module_, owner_);
    return ToPrompt(question.Run());
}

namespace {

// File names one a line; a long list ends with how many more there are, so
// that the box stays on the screen.
std::string NameList(const std::vector<std::string>& paths) {
    // With 25 paths the box shows 20 names and then (+5); with exactly 20 there is no closing
    // line. Each name brings its own line break in front, so the list can directly follow the text
    // it is put into.
    constexpr std::size_t kShown = 20;
    std::string list;
    for (std::size_t i = 0; i < paths.size() && i < kShown; ++i)
        list += "\n" + QFile::decodeName(QByteArray::fromStdString(paths[i])).toStdString();
    if (paths.size() > kShown)
        list += "\n… (+" + std::to_string(paths.size() - kShown) + ")";
    return list;
}

} // namespace

void CWorkAreaPrompts::CopiesFailed(const std::vector<std::string>& paths,
                                    const std::string& workingFolder) {
    // A single file is named within the sentence; two or more use the text made for a list.
    if (paths.size() == 1) {
        ErrorBox(Format(ids::kStrCopyFailed, paths.front(), workingFolder), false);
        return;
    }
    ErrorBox(Format(ids::kStrCopiesFailed, NameList(paths), workingFolder), false);
}

void CWorkAreaPrompts::FilesMissing(const std::vector<std::string>& paths) {
    ErrorBox(Format(ids::kStrFilesMissing, NameList(paths)), false);
}

// Returns true for OK and false when the user cancels. Only the too-large status has a text of its
// own, and every other one is reported as an unreadable picture.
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
    // Anything but OK means that the items stay.
    return question.Run() == kAnswerOK;
}

bool CWorkAreaPrompts::AskRemoveAll() {
    CQuestionDialogOKCancel question(ids::kStrRemoveAllCaption, ids::kStrRemoveAllQuestion,
                                     confirmationFolder_, module_, owner_);
    return question.Run() == kAnswerOK;
}

void CWorkAreaPrompts::BeginBusy() {
    // Calls may nest: each one is counted and passed on, and needs its own EndBusy.
    ++busy_;
    // Pictures are added in the background: the window stays usable.
    orbisend::BeginBusy(owner_, Qt::BusyCursor);
}

void CWorkAreaPrompts::EndBusy() {
    // A surplus call is ignored. It would otherwise take the count below zero and end a busy state
    // that this object did not begin.
    if (busy_ == 0)
        return;
    --busy_;
    orbisend::EndBusy(owner_);
}

QString CWorkAreaPrompts::Format(int id, const std::string& first,
                                 const std::string& second) const {
    // Both arguments are always passed, also for texts that use only the first. An id without a
    // string gives an empty text instead of a failure.
    const std::string args[] = {first, second};
    return QString::fromStdString(
        FormatPositional(module_.String(id).value_or(std::string()), args, 2));
}

bool CWorkAreaPrompts::ErrorBox(const QString& text, bool withCancel, bool topmost) {
    MessageBoxRequest box;
    box.text = text;
    box.caption = module_.Text(ids::kStrAppCaption);
    box.icon = MessageBoxRequest::Icon::Error;
    box.buttons =
        withCancel ? MessageBoxRequest::Buttons::OKCancel : MessageBoxRequest::Buttons::OK;
    box.topmost = topmost;
    box.owner = owner_;
    // The count is copied because EndBusy lowers `busy_` while the loop runs. At a depth of 2, a
    // loop up to `busy_` itself would stop after one call and leave the busy cursor over the box.
    const int suspended = busy_;
    for (int i = 0; i < suspended; ++i)
        EndBusy();
    const int answer = MessageBoxPresenter::Show(box);
    // Restores the depth from before the box, so that the EndBusy calls still to come find their
    // counterparts.
    for (int i = 0; i < suspended; ++i)
        BeginBusy();
    // Closing the box in any way other than OK gives false; this matters only to callers that
    // asked for a Cancel button.
    return answer == kBoxOK;
}

} // namespace orbisend
