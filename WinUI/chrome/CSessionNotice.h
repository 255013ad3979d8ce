// The bar above the work area while the window has no session: it says why
// pictures cannot be ordered and offers the ways on, signing in again or
// choosing another service, so that a failed start is not a dead end.
#pragma once

#include "chrome/CNoticeBar.h"

namespace orbisend {

class CSessionNotice : public CNoticeBar {
    Q_OBJECT
public:
    CSessionNotice(const QString& retryText, const QString& chooseText, QWidget* parent = nullptr);

    // Shows `text`; Sign in again only where `canRetry` (a service is chosen).
    void Offer(const QString& text, bool canRetry);
    QPushButton* RetryButton() const { return retry_; }
    QPushButton* ChooseButton() const { return choose_; }

signals:
    void RetryRequested();
    void ChooseRequested();

private:
    QPushButton* retry_ = nullptr;
    QPushButton* choose_ = nullptr;
};

} // namespace orbisend
