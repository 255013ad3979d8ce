// The result page: the outcome from the wizard's order state, the order
// number of a confirmed order, and whether Finish clears the workspace.
#pragma once

#include "checkout/CWizPage.h"

#include <lumetra/Money.h>
#include <string>

class QCheckBox;
class QLabel;

namespace orbisend {

class CWizFinishPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizFinishPage(CCheckoutWizard* wizard);
    int nextId() const override { return -1; }
    bool validatePage() override;

protected:
    void Initialize() override;

private:
    void ShowOutcome();
    bool ResumedTotal(lumetra::Money* total, std::string* currency) const;

    QLabel* heading_;
    QLabel* numberText_;
    QLabel* number_;
    QLabel* keepNumber_;
    // The total and what happens next, for a placed order.
    QLabel* outcome_;
    QLabel* icon_;
    QCheckBox* clear_;
};

} // namespace orbisend
