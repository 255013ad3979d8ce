#include "dialogs/COrderHistoryDlg.h"

#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/OrderListModel.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orbisend {

COrderHistoryDlg::COrderHistoryDlg(const ResourceModule& module, QWidget* parent)
    : QDialog(parent), module_(module), model_(new OrderListModel(module, this)),
      notice_(new QLabel(this)), list_(new QTreeView(this)),
      status_(new QLabel(module.Text(ids::kStrHistoryLoading), this)),
      resume_(new QPushButton(module.Text(ids::kStrHistoryResume), this)),
      again_(new QPushButton(module.Text(ids::kStrHistoryOrderAgain), this)) {
    setObjectName(QStringLiteral("OrderHistory"));
    setWindowTitle(module.Text(ids::kStrHistoryTitle));
    auto* layout = new QVBoxLayout(this);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->hide();
    layout->addWidget(notice_);
    auto* caption = new QLabel(module.Text(ids::kStrHistoryList), this);
    caption->setBuddy(list_);
    layout->addWidget(caption);

    list_->setObjectName(QStringLiteral("orders"));
    list_->setAccessibleName(module.Text(ids::kStrHistoryList).remove(QLatin1Char('&')));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setModel(model_);
    layout->addWidget(list_, 1);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* buttons = new QDialogButtonBox(this);
    resume_->setObjectName(QStringLiteral("resume"));
    again_->setObjectName(QStringLiteral("orderAgain"));
    buttons->addButton(resume_, QDialogButtonBox::ActionRole);
    buttons->addButton(again_, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(module.Text(ids::kStrHistoryClose));
    for (QPushButton* b : {resume_, again_, close})
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(resume_, &QPushButton::clicked, this, [this] { Choose(Choice::Resume); });
    connect(again_, &QPushButton::clicked, this, &COrderHistoryDlg::OrderAgain);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &COrderHistoryDlg::UpdateButtons);
    connect(list_, &QTreeView::activated, this, [this] {
        if (resume_->isEnabled())
            Choose(Choice::Resume);
    });
    UpdateButtons();
    resize(720, 380);
}

void COrderHistoryDlg::Receive(HistoryPage page) {
    ShowNotice(page.notice);
    const bool first = model_->rowCount() == 0;
    model_->Append(std::move(page.orders));
    if (first && model_->rowCount() > 0) {
        // The columns fit the newest orders; measuring all would cost the GUI thread a
        // while at tens of thousands.
        list_->header()->resizeSections(QHeaderView::ResizeToContents);
        list_->setCurrentIndex(model_->index(0, 0));
    }
    if (page.last)
        EndLoading(page.failure);
}

void COrderHistoryDlg::ShowNotice(const std::string& notice) {
    if (notice.empty())
        return;
    notice_->setText(QString::fromStdString(notice));
    notice_->show();
}

void COrderHistoryDlg::EndLoading(const std::string& failure) {
    loading_ = false;
    if (!failure.empty())
        status_->setText(
            module_.Text(ids::kStrHistoryNotRead).arg(QString::fromStdString(failure)));
    else if (model_->rowCount() == 0)
        status_->setText(module_.Text(ids::kStrHistoryEmpty));
    else
        status_->hide();
}

const OrderRecord* COrderHistoryDlg::Current() const {
    return model_->Order(list_->currentIndex().row());
}

void COrderHistoryDlg::UpdateButtons() {
    const OrderRecord* o = Current();
    // Resume depends on the state and ordering again on the photos, so an unfinished order with
    // photos offers both. With no current row both are disabled.
    resume_->setEnabled(o && o->state == OrderState::Unfinished);
    again_->setEnabled(o && !o->photos.empty());
}

// An order nobody knows the state of may have been placed: its photos come back only once
// the user has read how to check it and still wants them.
void COrderHistoryDlg::OrderAgain() {
    const OrderRecord* o = Current();
    if (!o || o->state != OrderState::Unknown) {
        Choose(Choice::OrderAgain);
        return;
    }
    MessageBoxRequest question;
    question.text = module_.Text(ids::kStrHistoryAgainUnknown)
                        .replace(QStringLiteral("%1"), QString::fromStdString(o->number));
    question.caption = module_.Text(ids::kStrHistoryTitle);
    question.icon = MessageBoxRequest::Icon::Warning;
    question.buttons = MessageBoxRequest::Buttons::OKCancel;
    question.owner = this;
    MessageBoxPresenter::Ask(question, this, [this](int answer) {
        if (answer == kBoxOK)
            Choose(Choice::OrderAgain);
    });
}

void COrderHistoryDlg::Choose(Choice choice) {
    const OrderRecord* o = Current();
    if (!o)
        return;
    choice_ = choice;
    chosen_ = *o;
    accept();
}

} // namespace orbisend
