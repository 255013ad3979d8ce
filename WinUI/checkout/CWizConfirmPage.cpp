#include "checkout/CWizConfirmPage.h"

#include "checkout/CheckoutStrings.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

CWizConfirmPage::CWizConfirmPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrConfirmTitle) {
    // Nothing before the upload can be gone back to once it starts.
    setCommitPage(true);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(Text(ids::kStrConfirmText), this);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    Body()->addLayout(row);
    Body()->addStretch();
}

bool CWizConfirmPage::CanCancel() {
    // The order state is Cancelled whatever the service answers, so the next
    // checkout starts a new session.
    Wizard()->SetOrderState(CheckoutOrderState::Cancelled);
    lumetra::net::ILumetraOrder* order = Order();
    if (order)
        Call([order] { return order->Cancel(); });
    return true;
}

} // namespace orbisend
