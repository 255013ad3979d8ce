// The payment page: payment method, the card (number, expiry, name) and the
// e-mail consent. Next starts the order on the service and has the card
// verified; a refused card keeps the user here with the reason shown at the
// card number. The card number stays in its edit only, shown in groups of
// four, and goes nowhere but into the order's card object, as its digits.
#pragma once

#include "checkout/CWizPage.h"

#include <lumetra/net/LumetraNet.h>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orbisend {

class CLumetraHyperLink;

class CWizPaymentPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizPaymentPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kConfirmPage; }
    void Activate() override;
    bool isComplete() const override;
    bool validatePage() override;
    bool CanCancel() override;

    // What the card message shows now; empty when there is none.
    QString CardMessage() const;

protected:
    void Initialize() override;

private:
    lumetra::ComPtr<lumetra::net::ILumetraPaymentMethod> SelectedMethod() const;
    lumetra::LONG SelectedType() const;
    void Refresh(bool userChoice);
    // What the card still needs before Next, in the words of the labels;
    // empty when nothing is missing or no card is paid with.
    QString MissingText() const;
    void ShowCardMessage(int titleId, int textId);
    bool PayByCard(lumetra::net::ILumetraConnection* connection);
    bool StartOrder();
    // Nothing is ordered while the order history cannot record the order.
    void TellHistoryNotWritable(const std::string& problem);

    QComboBox* methods_;
    QLineEdit* number_;
    QComboBox* month_;
    QComboBox* year_;
    QLineEdit* name_;
    QCheckBox* consent_;
    QLabel* missing_;
    QLabel* cardMessage_;
    CLumetraHyperLink* help_;
    bool consentSent_ = true;
    bool startedHere_ = false;
    bool filling_ = false;
};

} // namespace orbisend
