// The card number's edit shows the digits in groups of four as they are
// typed, so that a typo can be seen and compared with the card. The edit
// takes the grouped text from validate() in its own buffer: no second copy of
// the number is made by rewriting the text from outside. Separators the user
// types or pastes (spaces, dashes) are regrouped; anything else is refused.
#pragma once

#include <QValidator>

namespace orbisend {

class CardNumberValidator : public QValidator {
    Q_OBJECT
public:
    static constexpr int kGroup = 4;

    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;

    // The digits of a grouped number, for the service.
    static std::string Digits(const QString& grouped);
};

} // namespace orbisend
