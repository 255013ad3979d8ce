#include "chrome/CUnfinishedOrderNotice.h"

#include <QPushButton>

namespace orbisend {

CUnfinishedOrderNotice::CUnfinishedOrderNotice(const QString& resumeText, const QString& laterText,
                                               const QString& dismissText, QWidget* parent)
    : CNoticeBar(QStringLiteral("UnfinishedOrderNotice"), parent),
      resume_(AddButton(resumeText, QStringLiteral("ResumeOrder"))),
      later_(AddButton(laterText, QStringLiteral("ResumeLater"))),
      dismiss_(AddButton(dismissText, QStringLiteral("DismissOrder"))) {
    connect(resume_, &QPushButton::clicked, this, &CUnfinishedOrderNotice::ResumeRequested);
    connect(later_, &QPushButton::clicked, this, &CUnfinishedOrderNotice::LaterRequested);
    connect(dismiss_, &QPushButton::clicked, this, &CUnfinishedOrderNotice::DismissRequested);
}

} // namespace orbisend
