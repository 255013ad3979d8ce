// The question window with Yes, No and Cancel.
#pragma once

#include "dialogs/CQuestionDialogBase.h"

namespace orbisend {

class CQuestionDialogYNC : public CQuestionDialogBase {
    Q_OBJECT
public:
    CQuestionDialogYNC(int captionId, int textId, std::filesystem::path confirmationFolder,
                       const ResourceModule& module, QWidget* parent = nullptr)
        : CQuestionDialogBase(QuestionKind::YesNoCancel, captionId, textId,
                              std::move(confirmationFolder), module, parent) {}
};

} // namespace orbisend
