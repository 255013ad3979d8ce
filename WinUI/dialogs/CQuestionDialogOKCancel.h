// The question window with OK and Cancel.
#pragma once

#include "dialogs/CQuestionDialogBase.h"

namespace orbisend {

// Adds only the kind to the base class, which supplies buttons, texts and remembering.
class CQuestionDialogOKCancel : public CQuestionDialogBase {
    Q_OBJECT
public:
    // Run answers 1 for OK and 2 for Cancel, Escape or closing the window.
    CQuestionDialogOKCancel(int captionId, int textId, std::filesystem::path confirmationFolder,
                            const ResourceModule& module, QWidget* parent = nullptr)
        : CQuestionDialogBase(QuestionKind::OKCancel, captionId, textId,
                              std::move(confirmationFolder), module, parent) {}
};

} // namespace orbisend
