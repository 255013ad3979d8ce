// The result page: the outcome by the order's end, the order number of an
// order that is placed or may still be, how to finish or check one that is
// not confirmed, and whether Finish clears the workspace.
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
    void ShowText(const QString& text);
    bool ResumedTotal(lumetra::Money* total, std::string* currency) const;

    QLabel* heading_;
    QLabel* numberText_;
    QLabel* number_;
    QLabel* keepNumber_;
    // The total and what happens next for a placed order; what to do about one that
    // is unfinished or may have been placed.
    QLabel* outcome_;
    QLabel* icon_;
    QCheckBox* clear_;
};

} // namespace orbisend
