/*
 * Gives the checkout pages a common frame: a title on top of a vertical layout that derived pages
 * extend through Body(), and set-up that runs once through Initialize. Order, texts and context
 * are reached through the wizard on each use, so the page keeps no copy that could go stale.
 * Labels passed to ShowAsError are remembered and recoloured whenever the page's palette changes.
 */
#include "checkout/CWizPage.h"

#include "checkout/CLumetraHyperLink.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/HelpAddress.h"
#include "checkout/ServiceCall.h"
#include "dialogs/ErrorBox.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceIds.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace orbisend {

CWizPage::CWizPage(CCheckoutWizard* wizard, int titleId)
    : QWizardPage(wizard), wizard_(wizard), body_(new QVBoxLayout(this)) {
    auto* title = new QLabel(wizard->Text(titleId), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(wizard->TitleFont());
    title->setWordWrap(true);
    body_->addWidget(title);
    body_->addSpacing(8);
}

void CWizPage::initializePage() {
    // QWizard calls this again when the user goes Back and then Next; without the guard, derived
    // pages would fill their lists twice and overwrite what was entered.
    if (initialized_)
        return;
    initialized_ = true;
    Initialize();
}

QString CWizPage::LabelName(int id) const {
    // For example, "&Name:" becomes "Name".
    return Text(id).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
}

lumetra::ComPtr<lumetra::net::ILumetraConnection> CWizPage::Connection() const {
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection;
    if (lumetra::net::ILumetraOrder* order = Order())
        order->get_Connection(connection.GetAddressOf());
    return connection;
}

void CWizPage::AttachHelp(CLumetraHyperLink* link, int textId, int tipId,
                          std::uint32_t topic) const {
    const CheckoutContext& context = wizard_->Context();
    const std::string address =
        HelpAddressFor(Connection().Get(), context.softwareId, context.clientVersion, topic);
    link->SetLink(Text(textId), QString::fromStdString(address));
    link->SetToolTip(Text(ids::kStrHelpPaymentTip), Text(tipId));
}

lumetra::HRESULT CWizPage::Call(const std::function<lumetra::HRESULT()>& call) {
    return RunServiceCall(wizard_->Context().mainWindow, this, call);
}

void CWizPage::ShowError(lumetra::HRESULT status, int messageId, bool brief) {
    const ResourceModule* module = wizard_->Context().module;
    if (module)
        ShowErrorBox(*module, status, messageId, brief, ids::kStrAppCaption, window(),
                     kErrorBoxTopmost);
    else
        ShowErrorBox(status, messageId, brief, ids::kStrAppCaption, window(), kErrorBoxTopmost);
}

void CWizPage::ShowAsError(QLabel* label) {
    // The list holds plain pointers and drops none, so a label passed here must live as long as
    // the page.
    errorLabels_.push_back(label);
    ColourErrorLabels();
}

void CWizPage::ColourErrorLabels() {
    const QColor colour = ErrorTextColour(palette().color(QPalette::Window));
    for (QLabel* label : errorLabels_) {
        QPalette colours = label->palette();
        // The colour goes into the label's own palette, not the page's, so this does not set off
        // the page's changeEvent again.
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
}

void CWizPage::changeEvent(QEvent* event) {
    QWizardPage::changeEvent(event);
    // The desktop's palette changed, or the page moved into the wizard.
    if (event->type() == QEvent::PaletteChange)
        ColourErrorLabels();
}

} // namespace orbisend
