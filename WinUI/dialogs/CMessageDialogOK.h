// The question window with OK alone, a notice.
#pragma once

#include "dialogs/CQuestionDialogBase.h"

namespace orbisend {

class CMessageDialogOK : public CQuestionDialogBase {
    Q_OBJECT
public:
    CMessageDialogOK(int captionId, int textId, std::filesystem::path confirmationFolder,
                     const ResourceModule& module, QWidget* parent = nullptr)
        : CQuestionDialogBase(QuestionKind::OK, captionId, textId, std::move(confirmationFolder),
                              module, parent) {}
};

} // namespace orbisend
