#include "chrome/CSessionNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace orbisend {

CSessionNotice::CSessionNotice(const QString& retryText, const QString& chooseText, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("SessionNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("SessionNoticeText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setForegroundRole(QPalette::ToolTipText);
    retry_ = new QPushButton(retryText, this);
    retry_->setObjectName(QStringLiteral("SignInAgain"));
    choose_ = new QPushButton(chooseText, this);
    choose_->setObjectName(QStringLiteral("ChooseService"));
    for (QPushButton* button : {retry_, choose_})
        button->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    layout->addWidget(retry_);
    layout->addWidget(choose_);
    connect(retry_, &QPushButton::clicked, this, &CSessionNotice::RetryRequested);
    connect(choose_, &QPushButton::clicked, this, &CSessionNotice::ChooseRequested);
    hide();
}

void CSessionNotice::Offer(const QString& text, bool canRetry) {
    text_->setText(text);
    setAccessibleName(text);
    retry_->setVisible(canRetry);
    show();
}

QString CSessionNotice::Text() const {
    return isHidden() ? QString() : text_->text();
}

} // namespace orbisend
