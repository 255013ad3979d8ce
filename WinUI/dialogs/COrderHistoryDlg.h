// The order history window: the orders placed from this computer, newest first, with their
// state, prints and total. For an unfinished order it offers Resume; for any order, Order
// again (its photos back into the work area), after a question for an order that may have
// been placed. The choice is the caller's to carry out.
#pragma once

#include "orbisend/ordering/OrderRecord.h"

#include <QDialog>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orbisend {

class ResourceModule;

class COrderHistoryDlg : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Resume, OrderAgain };

    // `notice`: what the history had to say on opening (a damaged file set aside), shown above
    // the list when not empty.
    COrderHistoryDlg(const ResourceModule& module, std::vector<OrderRecord> orders,
                     const std::string& notice, QWidget* parent);

    Choice Chosen() const { return choice_; }
    // The order the choice is about.
    const OrderRecord* ChosenOrder() const;

private:
    void UpdateButtons();
    void Choose(Choice choice);
    void OrderAgain();
    const OrderRecord* Current() const;

    const ResourceModule& module_;
    std::vector<OrderRecord> orders_;
    QTreeWidget* list_;
    QPushButton* resume_;
    QPushButton* again_;
    Choice choice_ = Choice::None;
    int chosenRow_ = -1;
};

} // namespace orbisend
