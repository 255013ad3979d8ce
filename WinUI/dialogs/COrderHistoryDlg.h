// The order history window: the orders placed from this computer, newest first, with their
// state, prints and total. It shows at once and fills as the pages of the list come (Receive);
// until the last, it says it is loading. For an unfinished order it offers Resume; for any
// order, Order again (its photos back into the work area), after a question for an order that
// may have been placed. The choice is the caller's to carry out.
#pragma once

#include "dialogs/HistoryPage.h"
#include "orbisend/ordering/OrderRecord.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTreeView;

namespace orbisend {

class OrderListModel;
class ResourceModule;

class COrderHistoryDlg : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Resume, OrderAgain };

    COrderHistoryDlg(const ResourceModule& module, QWidget* parent);

    // The next page of the list; `page.notice`, what the history had to say on opening (a
    // damaged file set aside), shows above the list.
    void Receive(HistoryPage page);
    bool Loading() const { return loading_; }

    Choice Chosen() const { return choice_; }
    // The order the choice is about.
    const OrderRecord* ChosenOrder() const { return chosen_ ? &*chosen_ : nullptr; }

private:
    void ShowNotice(const std::string& notice);
    void EndLoading(const std::string& failure);
    void UpdateButtons();
    void Choose(Choice choice);
    void OrderAgain();
    const OrderRecord* Current() const;

    const ResourceModule& module_;
    OrderListModel* model_;
    QLabel* notice_;
    QTreeView* list_;
    QLabel* status_; // loading, then nothing, no order, or why the list is not whole
    QPushButton* resume_;
    QPushButton* again_;
    bool loading_ = true;
    Choice choice_ = Choice::None;
    std::optional<OrderRecord> chosen_;
};

} // namespace orbisend
