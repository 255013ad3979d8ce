// The main window's order history: its window, finishing an unfinished order through the
// checkout's upload page, and ordering the photos of an order again.
#include "checkout/CCheckoutWizard.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/ServiceCall.h"
#include "dialogs/COrderHistoryDlg.h"
#include "dialogs/HistoryPageLoader.h"
#include "frame/CMainFrame.h"
#include "orbisend/ordering/CarryOutOrderEnd.h"
#include "orbisend/ordering/CustomerSecret.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "orbisend/ordering/ResumedOrder.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "view/CWinUIView.h"
#include "workspace/CWorkspace.h"
#include "workspace/WorkAreaStore.h"

#include <QDebug>
#include <algorithm>
#include <filesystem>
#include <lumetra/Module.h>
#include <optional>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// What a resumed order whose images had all arrived became once it was confirmed.
int ConfirmedNowText(EndMessage message) {
    switch (message) {
    case EndMessage::Confirmed:
        return ids::kStrHistoryConfirmedNow;
    case EndMessage::Refused:
        return ids::kStrRefusedResult;
    case EndMessage::MayHaveBeenPlaced:
        return ids::kStrMayHaveBeenPlacedResult;
    case EndMessage::CancelFailed:
        return ids::kStrFailedNotCancelled;
    case EndMessage::Cancelled:
    case EndMessage::Unfinished:
        break;
    }
    return ids::kStrHistoryNotConfirmed;
}

} // namespace

void CMainFrame::OnOrderHistory() {
    std::optional<OrderRecord> order;
    COrderHistoryDlg::Choice chosen = COrderHistoryDlg::Choice::None;
    {
        // The window shows at once; the history is opened and read beside it, and the
        // reading stops with the window, before the choice is carried out.
        COrderHistoryDlg dialog(module_, this);
        HistoryPageLoader loader(OrderHistory::DefaultFile(),
                                 [&dialog](HistoryPage page) { dialog.Receive(std::move(page)); });
        if (dialog.exec() != QDialog::Accepted || !dialog.ChosenOrder())
            return;
        order = *dialog.ChosenOrder();
        chosen = dialog.Chosen();
    }
    if (chosen == COrderHistoryDlg::Choice::Resume)
        ResumeOrder(*order);
    else if (chosen == COrderHistoryDlg::Choice::OrderAgain)
        OrderAgain(*order);
    // The offer at start names no order that was finished here meanwhile.
    if (!offered_.empty())
        OfferNextUnfinished();
}

void CMainFrame::ResumeOrder(const OrderRecord& record) {
    ILumetraConnection* connection = session_.connection.Get();
    if (!connection)
        return;
    const QString number = QString::fromStdString(record.number);
    ComPtr<ILumetraService> service;
    LONG serviceId = 0;
    if (Failed(connection->get_CurrentService(service.GetAddressOf())) || !service ||
        Failed(service->get_ID(&serviceId)) || serviceId != record.serviceId) {
        ShowInformation(module_.Text(ids::kStrHistoryOtherService)
                            .arg(number, QString::fromStdString(record.serviceName)));
        return;
    }
    // The order can be reached from this session only through its customer's account.
    ComPtr<ILumetraCustomer> customer;
    if (!record.customerUser.empty()) {
        std::string password = KeptCustomerPassword(record);
        if (password.empty()) {
            ShowInformation(module_.Text(ids::kStrHistoryNotSignedIn)
                                .arg(number, QString::fromStdString(record.customerUser)));
            return;
        }
        const std::string user = record.customerUser;
        HRESULT hr = RunServiceCall(this, this, [connection, user, password, &customer] {
            return connection->FindCustomer(user, password, customer.GetAddressOf());
        });
        if (Failed(hr))
            return; // the connection has shown its error box
    }
    ComPtr<ILumetraOrder> order;
    std::string problem;
    HRESULT hr = CreateInstance("Lumetra.Net.Order", &order);
    if (Succeeded(hr))
        hr = order->put_Connection(connection);
    if (Succeeded(hr) && customer)
        hr = order->put_Customer(customer.Get());
    if (Succeeded(hr))
        hr = TakeUpOrder(connection, order.Get(), record, &problem);
    if (Failed(hr)) {
        ShowInformation(module_.Text(ids::kStrHistoryCannotResume)
                            .arg(number, QString::fromStdString(problem)));
        return;
    }
    if (PendingPhotos(record).empty()) {
        ConfirmResumed(order.Get(), record);
        return;
    }
    CheckoutContext context = MakeCheckoutContext();
    context.order = order;
    context.resumedHistoryId = record.id;
    CCheckoutWizard wizard(std::move(context), this);
    wizard.exec();
    // The session's own order is untouched, but the service has seen a checkout.
    renewSession_ = true;
    UpdateCommandStates();
}

// The password of the account the history names: the one the checkout kept sealed for an
// account it made, else the program's stored one when it is that account's. Empty when
// neither opens.
std::string CMainFrame::KeptCustomerPassword(const OrderRecord& record) const {
    if (!record.customerSecret.empty())
        if (std::optional<std::string> kept = OpenCustomerPassword(record.customerSecret))
            return *kept;
    std::string password;
    if (record.customerUser != settings_.userName ||
        Failed(PasswordProtector(PasswordProtector::DefaultKeyFile())
                   .Unprotect(settings_.userPassword, &password)))
        password.clear();
    return password;
}

// Every image arrived; only the confirmation is missing. Its end follows the same rule as
// the checkout's.
void CMainFrame::ConfirmResumed(ILumetraOrder* order, const OrderRecord& record) {
    LONG serviceStatus = 0;
    const HRESULT hr = RunOrderStep(this, this, order, &ILumetraOrder::Confirm, &serviceStatus);
    const Confirmation confirmation = ConfirmationFrom(Succeeded(hr), serviceStatus);
    OrderJournal journal([](const std::string& text) { qWarning("%s", text.c_str()); });
    journal.attach(record.id);
    const OrderEnd end = CarryOutOrderEnd(
        OrderRun::Resumed, UploadEnd::Complete, confirmation,
        [this, order] {
            LONG status = 0;
            const HRESULT cancelled =
                RunOrderStep(this, this, order, &ILumetraOrder::Cancel, &status);
            return CancelResultFrom(Succeeded(cancelled), status);
        },
        journal);
    ShowInformation(module_.Text(ConfirmedNowText(end.message))
                        .replace(QStringLiteral("%1"), QString::fromStdString(record.number)));
}

namespace {

// A photo of the order as the work area takes it back: the product, quantity, options and
// crop it was ordered with.
SavedItem AsOrdered(const PhotoRecord& photo) {
    SavedItem item;
    item.path = photo.file();
    if (item.path != photo.path)
        item.originalPath = photo.path; // read through the working copy that is left
    item.productId = photo.productId;
    item.quantity = static_cast<std::uint32_t>(std::max(photo.quantity, 1));
    item.colorCorrection = photo.colorCorrection;
    item.whiteBorders = photo.whiteBorders;
    item.useVariableWidth = photo.variableWidth;
    const RecordRect& clip = photo.clip;
    item.cropMoved = clip.right > clip.left && clip.bottom > clip.top;
    item.clip = {clip.left, clip.top, clip.right, clip.bottom};
    item.rotation = photo.rotation;
    return item;
}

} // namespace

void CMainFrame::OrderAgain(const OrderRecord& record) {
    QStringList missing;
    std::vector<SavedItem> photos;
    for (const PhotoRecord& photo : record.photos) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(photo.file(), ec))
            photos.push_back(AsOrdered(photo));
        else
            missing << QString::fromStdString(photo.path);
    }
    // Read on the adder's workers; the items come as they are ready.
    view_->Workspace().AddOrdered(photos);
    if (!missing.isEmpty())
        ShowInformation(module_.Text(ids::kStrHistoryAgainMissing).arg(missing.join('\n')));
    UpdateCommandStates();
}

} // namespace orbisend
