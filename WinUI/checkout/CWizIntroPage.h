// The welcome page: what the checkout does, and a switch to skip this page
// in later checkouts (stored at once).
#pragma once

#include "checkout/CWizPage.h"

class QCheckBox;

namespace orbisend {

class CWizIntroPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizIntroPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kAddressPage; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void FollowPalette();

    QCheckBox* skip_;
    bool following_ = false;
};

} // namespace orbisend
