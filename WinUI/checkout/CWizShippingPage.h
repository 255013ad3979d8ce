// The delivery page: the delivery method and a promotion code, which the
// service checks; Next has the order priced.
#pragma once

#include "checkout/CWizPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orbisend {

class CLumetraHyperLink;

class CWizShippingPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizShippingPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kSummaryPage; }
    bool validatePage() override;
    // The refusal shown beside the promotion code; empty when none is.
    QString PromoMessage() const;

protected:
    void Initialize() override;

private:
    void OnMethodChosen();

    QComboBox* methods_;
    QLineEdit* promo_;
    // Why the service refused the code, under the field.
    QLabel* promoMessage_;
    CLumetraHyperLink* help_;
    // The first Next always prices the order.
    bool modified_ = true;
    bool filling_ = false;
};

} // namespace orbisend
