// What every checkout page shares: its title in the wizard's title font, one
// initialisation the first time it is shown, an activation each time it is
// shown, the wizard's Cancel rule, service calls off the GUI thread and the
// error boxes of the checkout (caption 128, error icon, topmost).
#pragma once

#include "checkout/CCheckoutWizard.h"

#include <QWizardPage>
#include <cstdint>
#include <functional>
#include <lumetra/ComPtr.h>
#include <lumetra/Status.h>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace orbisend {

class CLumetraHyperLink;

class CWizPage : public QWizardPage {
    Q_OBJECT
public:
    CWizPage(CCheckoutWizard* wizard, int titleId);

    // Each time the page is shown.
    virtual void Activate() {}
    // Cancel pressed on this page: true lets the wizard close.
    virtual bool CanCancel() { return true; }

    void initializePage() final;

protected:
    // The first time the page is shown.
    virtual void Initialize() {}

    CCheckoutWizard* Wizard() const { return wizard_; }
    lumetra::net::ILumetraOrder* Order() const { return wizard_->Context().order.Get(); }
    QString Text(int id) const { return wizard_->Text(id); }
    // String `id`, a label, as a screen reader names its control: without
    // the mnemonic marker and the colon.
    QString LabelName(int id) const;
    // The order's connection; null when there is none.
    lumetra::ComPtr<lumetra::net::ILumetraConnection> Connection() const;
    QVBoxLayout* Body() const { return body_; }
    // Points `link` at the help page on `topic`: link text `textId`, tool
    // tip titled with string 200 and `tipId` as its text.
    void AttachHelp(CLumetraHyperLink* link, int textId, int tipId, std::uint32_t topic) const;

    // Runs `call` off the GUI thread with the busy indication.
    lumetra::HRESULT Call(const std::function<lumetra::HRESULT()>& call);
    // The checkout's error box for a failed `status`.
    void ShowError(lumetra::HRESULT status, int messageId, bool brief = false);
    // Colours `label`'s text as an error, in a red that reads on the page's
    // background in light and dark palettes alike.
    void ShowAsError(QLabel* label);

    void changeEvent(QEvent* event) override;

private:
    void ColourErrorLabels();

    CCheckoutWizard* wizard_;
    QVBoxLayout* body_;
    bool initialized_ = false;
    std::vector<QLabel*> errorLabels_; // children of the page
};

} // namespace orbisend
