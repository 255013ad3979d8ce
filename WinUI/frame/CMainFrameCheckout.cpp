// The main window's Checkout command: the workspace's items become the
// order's items and the checkout wizard runs modally over the window. A
// checkout that follows one which reached the service runs in a new session,
// so that a new order object is used.
#include "checkout/CCheckoutWizard.h"
#include "checkout/CheckoutOrderItems.h"
#include "common/RegisteredMessages.h"
#include "frame/CMainFrame.h"
#include "settings/PasswordProtector.h"
#include "view/CWinUIView.h"

#include <QCoreApplication>

namespace orbisend {

void CMainFrame::OnCheckout() {
    QCoreApplication::postEvent(this, new MessageEvent(Message::DeactivateBottomTab, 0, 0));
    items_->DeselectAll();
    if (renewSession_) {
        renewSession_ = false;
        checkoutAfterSession_ = true;
        emit SessionRestartRequested();
        return;
    }
    lumetra::net::ILumetraOrder* order = session_.order.Get();
    if (!order || !session_.connection)
        return;
    std::size_t added = 0;
    if (lumetra::Failed(FillOrderItems(order, items_->CheckoutItems(), &added)))
        return;

    CheckoutContext context;
    context.module = &module_;
    context.order = session_.order;
    context.mainWindow = this;
    context.keyFolder = location_.KeyFolder();
    context.appSettings = appSettings_;
    context.languageCode = languageCode_;
    context.storeCredentials = [this](const std::string& userName, const std::string& password) {
        return StoreCredentials(userName, password);
    };
    context.softwareId = session_.softwareId;
    context.clientVersion = session_.clientVersion;
    context.secondsBetweenRetries = uploadRetryPause_;
    CCheckoutWizard wizard(std::move(context), this);
    wizard.exec();

    if (wizard.OrderState() != CheckoutOrderState::NotStarted)
        renewSession_ = true;
    if (wizard.ClearWorkspaceRequested()) {
        items_->RemoveAllWithoutQuestion();
        ScheduleRecalculation();
    }
    if (wizard.ReviewPicturesRequested())
        view_->SelectLowResolution();
    UpdateCommandStates();
}

lumetra::HRESULT CMainFrame::StoreCredentials(const std::string& userName,
                                              const std::string& password) {
    const lumetra::HRESULT hr = PasswordProtector(PasswordProtector::DefaultKeyFile())
                                    .Protect(password, &settings_.userPassword);
    if (lumetra::Failed(hr))
        return hr;
    settings_.userName = userName;
    SettingsTable table = settings_.Table();
    const lumetra::HRESULT saved = table.Save(location_.KeyFolder(), settings_.userPassword.data());
    return lumetra::Failed(saved) ? saved : table.Save(location_.KeyFolder(), &settings_.userName);
}

} // namespace orbisend
