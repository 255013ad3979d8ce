/*
 * Keeps one number per question in a settings key, opened afresh by each call that needs it. A
 * caller passes the button through AnswerToRemember first, since Remember writes whatever number
 * it gets. Zero means "no answer" throughout, so Recall can use it for a missing key, a missing
 * value and a value of the wrong type alike.
 */
#include "settings/ConfirmationStore.h"

#include "settings/SettingsKey.h"

#include <memory>

namespace orbisend {

// Caption 12 with text 34 gives "12:34:0".
std::string ConfirmationStore::ValueName(int captionId, int textId) {
    return std::to_string(captionId) + ":" + std::to_string(textId) + ":0";
}

// For YesNoCancel, 7 stays 7 because No is a real choice there, while 2 becomes 0, so the question
// is asked again.
int ConfirmationStore::AnswerToRemember(QuestionKind kind, int answer) {
    switch (kind) {
    case QuestionKind::OK:
    case QuestionKind::OKCancel:
        return answer == kAnswerOK ? kAnswerOK : 0;
    case QuestionKind::YesNoCancel:
        return answer == kAnswerYes || answer == kAnswerNo ? answer : 0;
    }
    return 0;
}

int ConfirmationStore::Recall(int captionId, int textId) const {
    std::unique_ptr<SettingsKey> key;
    if (SettingsKey::Open(folder_, &key) != lumetra::S_OK)
        return 0;
    SettingsValue value;
    if (key->QueryValue(ValueName(captionId, textId), &value) != lumetra::S_OK ||
        value.type != SettingsValueType::Number) {
        return 0;
    }
    return static_cast<int>(value.number);
}

HRESULT ConfirmationStore::Remember(int captionId, int textId, int answer) {
    std::unique_ptr<SettingsKey> key;
    HRESULT hr = SettingsKey::Create(folder_, &key);
    if (lumetra::Failed(hr))
        return hr;
    key->SetValue(ValueName(captionId, textId),
                  SettingsValue::FromNumber(static_cast<std::uint32_t>(answer)));
    return key->Flush();
}

bool ConfirmationStore::HasAny() const {
    std::unique_ptr<SettingsKey> key;
    return SettingsKey::Open(folder_, &key) == lumetra::S_OK && key->ValueCount() > 0;
}

HRESULT ConfirmationStore::Reset() {
    std::unique_ptr<SettingsKey> key;
    HRESULT hr = SettingsKey::Create(folder_, &key);
    if (lumetra::Failed(hr))
        return hr;
    key->DeleteAllValues();
    return key->Flush();
}

} // namespace orbisend
