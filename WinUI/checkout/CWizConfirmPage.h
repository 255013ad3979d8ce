// The last page before the upload: Next places the order and starts the
// upload; Cancel cancels the order that the payment (or summary) page
// started on the service.
#pragma once

#include "checkout/CWizPage.h"

namespace orbisend {

class CWizConfirmPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizConfirmPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kUploadPage; }
    bool CanCancel() override;
};

} // namespace orbisend
