// The last page before the upload: it sums the order up (address, delivery,
// payment, total), lists the pictures too small for their prints with a way
// back to them, and its button places the order, saying so when it costs
// money. Cancel cancels the order that the payment (or summary) page started
// on the service.
#pragma once

#include "checkout/CWizPage.h"

#include <string>

class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace orbisend {

class CWizConfirmPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizConfirmPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kUploadPage; }
    void Activate() override;
    bool CanCancel() override;

    // What the summary shows, for tests and screen readers alike.
    QString AddressText() const;
    QString DeliveryText() const;
    QString PaymentText() const;
    // The promotion and what it takes off; empty without one.
    QString DiscountText() const;
    QString TotalText() const;
    // The names of the pictures listed as too small for their prints.
    QStringList LowResolutionNames() const;
    QPushButton* ReviewButton() const { return review_; }

private:
    void ShowSummary();
    void ShowDiscount(const std::string& currency);
    void ShowLowResolution();

    QLabel* text_;
    QLabel* address_;
    QLabel* delivery_;
    QLabel* payment_;
    QLabel* discount_;
    QLabel* total_;
    QFormLayout* summary_;
    QWidget* lowBox_;
    QListWidget* lowList_;
    QPushButton* review_;
};

} // namespace orbisend
