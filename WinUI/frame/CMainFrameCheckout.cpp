// The main window's Checkout command: the workspace's items become the
// order's items and the checkout wizard runs modally over the window. A
// checkout that follows one which reached the service runs in a new session,
// so that a new order object is used. Pictures that cannot be ordered are
// named to the user before anything is sent, and they are never cleared
// away with the ordered ones, nor are pictures added while the checkout ran.
#include "checkout/CCheckoutWizard.h"
#include "common/RegisteredMessages.h"
#include "dialogs/CQuestionDialogOKCancel.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "orbisend/ordering/CheckoutOrderItems.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "view/CWinUIView.h"

#include <QCoreApplication>
#include <QStringList>
#include <set>
#include <utility>

namespace orbisend {

namespace {

// Longer lists are cut: the box must fit on the screen.
constexpr std::size_t kMaxNamesListed = 12;

// `which` holds indices into `items`, so each must be below its size. 15 pictures give 12 names
// and a last line with the ellipsis; exactly 12 give no ellipsis.
QString NameList(const std::vector<CheckoutItem>& items, const std::vector<std::size_t>& which) {
    QStringList names;
    for (std::size_t i = 0; i < which.size() && i < kMaxNamesListed; ++i)
        names << QString::fromStdString(items[which[i]].displayName);
    if (which.size() > kMaxNamesListed)
        names << QStringLiteral("…");
    return names.join(QLatin1Char('\n'));
}

} // namespace

// OnCheckout calls this only when something was left out. With 5 of 5 left out the box just
// informs, with an OK button alone, and the result is false whatever the answer, so the checkout
// ends. With 2 of 5 left out, OK returns true and the other three go on.
bool CMainFrame::AcceptLeftOut(const std::vector<CheckoutItem>& items,
                               const std::vector<std::size_t>& leftOut) {
    const bool nothingLeft = leftOut.size() == items.size();
    MessageBoxRequest box;
    box.text = module_.Text(nothingLeft ? ids::kStrNothingToOrder : ids::kStrLeftOutQuestion)
                   .replace(QStringLiteral("%1"), NameList(items, leftOut));
    box.caption = module_.Text(ids::kStrLeftOutCaption);
    box.icon = MessageBoxRequest::Icon::Warning;
    box.buttons =
        nothingLeft ? MessageBoxRequest::Buttons::OK : MessageBoxRequest::Buttons::OKCancel;
    box.owner = this;
    const int answer = MessageBoxPresenter::Show(box);
    return !nothingLeft && answer == kBoxOK;
}

void CMainFrame::ClearOrderedItems(const std::vector<CheckoutItem>& items,
                                   const std::vector<std::size_t>& leftOut) {
    // An item is known by its record and its image together: the checkout's items hold their
    // images, so a record freed during the checkout and another made at its address never
    // pass for an ordered one.
    std::set<std::pair<const ItemInfo*, const void*>> ordered;
    for (std::size_t i = 0, next = 0; i < items.size(); ++i) {
        if (next < leftOut.size() && leftOut[next] == i)
            ++next;
        else
            ordered.emplace(items[i].source, items[i].image.Get());
    }
    // Pictures added while the checkout ran (handed over by a second launch) were not ordered.
    std::vector<const ItemInfo*> remove;
    bool othersStay = false;
    for (const CheckoutItem& now : items_->CheckoutItems()) {
        if (ordered.contains({now.source, now.image.Get()}))
            remove.push_back(now.source);
        else
            othersStay = true;
    }
    if (!othersStay) {
        // Every picture was ordered: the Remove all command, question included.
        Execute(cmd::kRemoveAll);
        return;
    }
    if (remove.empty())
        return;
    CQuestionDialogOKCancel question(ids::kStrRemoveOrderedCaption, ids::kStrRemoveOrderedQuestion,
                                     location_.ConfirmationFolder(), module_, this);
    if (question.Run() != kBoxOK)
        return;
    items_->RemoveWithoutQuestion(remove);
    ScheduleRecalculation();
}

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
    const std::vector<CheckoutItem> items = items_->CheckoutItems();
    std::vector<std::size_t> leftOut;
    if (lumetra::Failed(FillOrderItems(order, items, &leftOut)))
        return;
    if (!leftOut.empty() && !AcceptLeftOut(items, leftOut))
        return;

    CarryPromoCode();
    CheckoutContext context = MakeCheckoutContext();
    for (const CheckoutItem& item : items)
        if (!item.originalPathName.empty())
            context.originals[item.pathName] = item.originalPathName;
    CCheckoutWizard wizard(std::move(context), this);
    wizard.exec();
    KeepPromoCode(wizard);

    if (wizard.OrderState() != CheckoutOrderState::NotStarted)
        renewSession_ = true;
    if (wizard.ClearWorkspaceRequested())
        ClearOrderedItems(items, leftOut);
    if (wizard.ReviewPicturesRequested()) {
        view_->SelectLowResolution();
        TellWhatBecameOfTheOrder(wizard);
    }
    UpdateCommandStates();
}

namespace {

lumetra::ComPtr<lumetra::net::ILumetraCustomer> CustomerOf(lumetra::net::ILumetraOrder* order) {
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer;
    if (!order || lumetra::Failed(order->get_Customer(customer.GetAddressOf())))
        customer = nullptr;
    return customer;
}

} // namespace

void CMainFrame::KeepPromoCode(const CCheckoutWizard& wizard) {
    promoCode_.clear();
    auto customer = CustomerOf(wizard.Context().order.Get());
    if (customer && wizard.OrderState() != CheckoutOrderState::Confirmed)
        customer->get_PromoCode(&promoCode_);
}

void CMainFrame::CarryPromoCode() {
    auto customer = CustomerOf(session_.order.Get());
    std::string code;
    if (customer && !promoCode_.empty() && lumetra::Succeeded(customer->get_PromoCode(&code)) &&
        code.empty())
        customer->put_PromoCode(promoCode_);
}

void CMainFrame::TellWhatBecameOfTheOrder(const CCheckoutWizard& wizard) {
    if (wizard.OrderState() != CheckoutOrderState::Cancelled)
        return;
    std::string number;
    if (wizard.Context().order)
        wizard.Context().order->get_ID(&number);
    ShowInformation(
        module_.Text(wizard.CancelFailed() ? ids::kStrReviewNotCancelled : ids::kStrReviewCancelled)
            .arg(QString::fromStdString(number)));
}

// Shared with ResumeOrder, which then puts its own order and history id in place of the session's.
// The context holds a pointer to the module and a callback bound to this window, so it must not
// outlive the window.
CheckoutContext CMainFrame::MakeCheckoutContext() {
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
    context.rootServer = session_.rootServer;
    return context;
}

// The password is protected before the user name changes, so a failure there leaves the old name
// in place and saves nothing. The name is saved only once the password has been, and the first
// failure is returned. ResumeOrder relies on the two belonging together.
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
