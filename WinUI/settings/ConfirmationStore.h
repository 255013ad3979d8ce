// Remembered answers of the questions whose "do not ask again" box was
// ticked, one number per question in the "ConfirmationDialogs" sub-key,
// named "<caption id>:<text id>:0".
#pragma once

#include <filesystem>
#include <lumetra/Status.h>
#include <string>

namespace orbisend {

using lumetra::HRESULT;

enum class QuestionKind { OK, OKCancel, YesNoCancel };

// Button ids a question returns.
enum QuestionAnswer : int { kAnswerOK = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class ConfirmationStore {
public:
    explicit ConfirmationStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static std::string ValueName(int captionId, int textId);
    // The answer to remember for a ticked box, or 0 when this one is never
    // remembered (Cancel, or No on an OK/Cancel question).
    static int AnswerToRemember(QuestionKind kind, int answer);

    // The remembered answer, 0 when there is none.
    int Recall(int captionId, int textId) const;
    HRESULT Remember(int captionId, int textId, int answer);
    bool HasAny() const;
    // Forgets every answer: the sub-key is emptied (and exists afterwards).
    HRESULT Reset();

private:
    std::filesystem::path folder_;
};

} // namespace orbisend
