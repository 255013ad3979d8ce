#include "checkout/CWizPage.h"

#include "checkout/ServiceCall.h"
#include "dialogs/ErrorBox.h"
#include "resources/ResourceIds.h"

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
    if (initialized_)
        return;
    initialized_ = true;
    Initialize();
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

} // namespace orbisend
