#include "dialogs/COrderHistoryDlg.h"

#include "dialogs/MessageBoxPresenter.h"
#include "orbisend/ordering/FormatMoney.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orbisend {

namespace {

int StateText(OrderState state) {
    switch (state) {
    case OrderState::Confirmed:
        return ids::kStrHistoryConfirmed;
    case OrderState::Cancelled:
        return ids::kStrHistoryCancelled;
    case OrderState::Unknown:
        return ids::kStrHistoryUnknown;
    case OrderState::Unfinished:
        break;
    }
    return ids::kStrHistoryUnfinished;
}

QString ButtonText(const ResourceModule& module, int id) {
    return module.Text(id);
}

} // namespace

COrderHistoryDlg::COrderHistoryDlg(const ResourceModule& module, std::vector<OrderRecord> orders,
                                   const std::string& notice, QWidget* parent)
    : QDialog(parent), module_(module), orders_(std::move(orders)), list_(new QTreeWidget(this)),
      resume_(new QPushButton(ButtonText(module, ids::kStrHistoryResume), this)),
      again_(new QPushButton(ButtonText(module, ids::kStrHistoryOrderAgain), this)) {
    setObjectName(QStringLiteral("OrderHistory"));
    setWindowTitle(module.Text(ids::kStrHistoryTitle));
    auto* layout = new QVBoxLayout(this);
    if (!notice.empty()) {
        auto* note = new QLabel(QString::fromStdString(notice), this);
        note->setObjectName(QStringLiteral("notice"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* caption = new QLabel(module.Text(ids::kStrHistoryList), this);
    caption->setBuddy(list_);
    layout->addWidget(caption);

    list_->setObjectName(QStringLiteral("orders"));
    list_->setAccessibleName(module.Text(ids::kStrHistoryList).remove(QLatin1Char('&')));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels(module.Text(ids::kStrHistoryColumns).split(QLatin1Char('\n')));
    for (int column : {4, 5})
        list_->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    for (const OrderRecord& o : orders_) {
        const QString number = QString::fromStdString(o.number);
        const QString state = module.Text(StateText(o.state));
        const QString placed = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(o.placedMs).toLocalTime(), QLocale::ShortFormat);
        auto* row = new QTreeWidgetItem(
            list_, {number, state, placed, QString::fromStdString(o.serviceName),
                    QString::number(o.prints()), FormatMoney(lumetra::Money{o.total}, o.currency)});
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        // A screen reader reads the number first, then what the other columns say.
        row->setData(0, Qt::AccessibleTextRole,
                     module.Text(ids::kStrHistoryRow).arg(number, state, placed));
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!orders_.empty())
        list_->setCurrentItem(list_->topLevelItem(0));
    layout->addWidget(list_, 1);
    if (orders_.empty())
        layout->addWidget(new QLabel(module.Text(ids::kStrHistoryEmpty), this));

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
    connect(list_, &QTreeWidget::currentItemChanged, this, &COrderHistoryDlg::UpdateButtons);
    connect(list_, &QTreeWidget::itemActivated, this, [this] {
        if (resume_->isEnabled())
            Choose(Choice::Resume);
    });
    UpdateButtons();
    resize(720, 380);
}

const OrderRecord* COrderHistoryDlg::Current() const {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    return row >= 0 && row < static_cast<int>(orders_.size()) ? &orders_[row] : nullptr;
}

const OrderRecord* COrderHistoryDlg::ChosenOrder() const {
    return chosenRow_ >= 0 ? &orders_[chosenRow_] : nullptr;
}

void COrderHistoryDlg::UpdateButtons() {
    const OrderRecord* o = Current();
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
    if (!Current())
        return;
    choice_ = choice;
    chosenRow_ = list_->indexOfTopLevelItem(list_->currentItem());
    accept();
}

} // namespace orbisend
