#include "chrome/CSessionNotice.h"

#include <QPushButton>

namespace orbisend {

CSessionNotice::CSessionNotice(const QString& retryText, const QString& chooseText, QWidget* parent)
    : CNoticeBar(QStringLiteral("SessionNotice"), parent),
      retry_(AddButton(retryText, QStringLiteral("SignInAgain"))),
      choose_(AddButton(chooseText, QStringLiteral("ChooseService"))) {
    connect(retry_, &QPushButton::clicked, this, &CSessionNotice::RetryRequested);
    connect(choose_, &QPushButton::clicked, this, &CSessionNotice::ChooseRequested);
}

void CSessionNotice::Offer(const QString& text, bool canRetry) {
    retry_->setVisible(canRetry);
    Say(text);
}

} // namespace orbisend
