// The shared window of the three question kinds: caption and text from the
// resource module, an icon, the kind's buttons and a box for not asking
// again. A question whose answer was remembered is not shown at all.
#pragma once

#include "settings/ConfirmationStore.h"

#include <QDialog>
#include <filesystem>

class QCheckBox;

namespace orbisend {

class ResourceModule;

class CQuestionDialogBase : public QDialog {
    Q_OBJECT
public:
    CQuestionDialogBase(QuestionKind kind, int captionId, int textId,
                        std::filesystem::path confirmationFolder, const ResourceModule& module,
                        QWidget* parent = nullptr);

    // Shows the question modally unless an answer was remembered; returns the
    // button id (OK 1, Cancel 2, Yes 6, No 7).
    int Run();

    // Only `answer` may be remembered: ticking the box leaves that answer
    // and Cancel to choose from, and the box reads string `boxTextId`. For a
    // question whose other answer loses something, which the program must
    // never do unasked. Before Run or Prepare.
    void RememberOnly(int answer, int boxTextId);

    // Builds the window; false when the remembered answer makes it needless.
    bool Prepare();
    int Answer() const { return answer_; }

    void done(int result) override;
    void reject() override;

private:
    void Build();

    QuestionKind kind_;
    int captionId_;
    int textId_;
    ConfirmationStore store_;
    const ResourceModule& module_;
    QCheckBox* dontAsk_ = nullptr;
    int answer_ = 0;
    int onlyRemembered_ = 0;
    int boxTextId_ = 0;
};

} // namespace orbisend
