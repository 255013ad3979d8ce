// The bar above the work area that names an unfinished order of this
// computer at start and offers to resume it, to be asked again at the next
// start (Later), or never again for this order.
#pragma once

#include "chrome/CNoticeBar.h"

namespace orbisend {

class CUnfinishedOrderNotice : public CNoticeBar {
    Q_OBJECT
public:
    CUnfinishedOrderNotice(const QString& resumeText, const QString& laterText,
                           const QString& dismissText, QWidget* parent = nullptr);

    void Offer(const QString& text) { Say(text); }
    QPushButton* ResumeButton() const { return resume_; }
    QPushButton* LaterButton() const { return later_; }
    QPushButton* DismissButton() const { return dismiss_; }

signals:
    void ResumeRequested();
    void LaterRequested();
    void DismissRequested();

private:
    QPushButton* resume_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

} // namespace orbisend
