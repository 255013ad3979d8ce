// The price summary: one row per line of the priced order, then delivery,
// discount, tax and total. Next skips the payment page for a free order,
// which it starts on the service itself.
#pragma once

#include "checkout/CWizPage.h"

#include <lumetra/Money.h>

class QTreeWidget;

namespace orbisend {

class CWizSummaryPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizSummaryPage(CCheckoutWizard* wizard);
    void Activate() override;
    int nextId() const override;
    bool validatePage() override;

    QTreeWidget* List() const { return list_; }

private:
    void AddRow(const QString& name, const QString& unit, const QString& quantity,
                const QString& amount);

    QTreeWidget* list_;
    lumetra::Money total_{};
};

} // namespace orbisend
