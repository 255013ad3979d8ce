#include "CWorkPaneForm.h"

#include "common/RegisteredMessages.h"
#include "panes/AccessibleLabel.h"
#include "panes/CBalloonTip.h"
#include "panes/CElidedLabel.h"
#include "panes/CProductComboForm.h"
#include "panes/CQualityBox.h"
#include "panes/CTriStateBox.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "workspace/CWorkspace.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbisend {

using lumetra::ComPtr;
using lumetra::LONG;

CWorkPaneForm::CWorkPaneForm(const ResourceModule& module, CWorkspace* workspace, QWidget* parent)
    : QWidget(parent), module_(module), workspace_(workspace), tabs_(new QTabWidget(this)),
      quantity_(new QLineEdit(this)),
      colorCorrection_(new CTriStateBox(module.Text(ids::kStrPaneColorCorrection), this)),
      whiteBorders_(new CTriStateBox(module.Text(ids::kStrPaneWhiteBorders), this)),
      variableWidth_(new CTriStateBox(module.Text(ids::kStrPaneVariableWidth), this)),
      quality_(new CQualityBox(module.Text(ids::kStrQualityLabel), this)),
      balloon_(new CBalloonTip(this)) {
    RegisteredMessages::RegisterAll();
    setObjectName(QStringLiteral("103"));
    setAccessibleName(module.Text(ids::kStrWorkPane));
    setMinimumWidth(200);

    tabs_->setObjectName(QStringLiteral("1017"));
    tabs_->setAccessibleName(module.Text(ids::kStrPaneGroups));
    tabs_->tabBar()->setAccessibleName(module.Text(ids::kStrPaneGroups));
    // Group names show whole: when the pane is too narrow for all of them
    // the bar scrolls rather than cutting a name short.
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setDocumentMode(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(BuildOptions());
    layout->addWidget(quality_);
    layout->addWidget(BuildSelectedOnlyHint());
    layout->addWidget(BuildSummary());
    layout->addStretch(1);

    // Each start() begins the wait anew, so a burst of model changes, such as many rows changing
    // one after another, ends in a single ShowSummary.
    summaryTimer_.setSingleShot(true);
    summaryTimer_.setInterval(kSummaryDelayMs);
    connect(&summaryTimer_, &QTimer::timeout, this, &CWorkPaneForm::ShowSummary);
    quantityTimer_.setSingleShot(true);
    quantityTimer_.setInterval(kQuantityDelayMs);
    connect(&quantityTimer_, &QTimer::timeout, this, &CWorkPaneForm::OnQuantityPause);

    // textChanged also fires for setText, which is why OnQuantityEdited has to test filling_.
    connect(quantity_, &QLineEdit::textChanged, this, &CWorkPaneForm::OnQuantityEdited);
    // clicked, unlike a state change signal, is not emitted when ShowSummary calls SetState, so a
    // reload never writes options to the items. The null flag means that colour correction applies
    // to every selected item.
    connect(colorCorrection_, &QAbstractButton::clicked, this,
            [this] { ApplyOption(colorCorrection_, &ItemInfo::colorCorrection, nullptr); });
    connect(whiteBorders_, &QAbstractButton::clicked, this, [this] {
        ApplyOption(whiteBorders_, &ItemInfo::whiteBorders, &PrintGeometry::whiteBordersMatter);
    });
    connect(variableWidth_, &QAbstractButton::clicked, this, [this] {
        ApplyOption(variableWidth_, &ItemInfo::useVariableWidth,
                    &PrintGeometry::variableWidthMatters);
    });

    // The workspace must exist at this point: its model and selection are connected to straight
    // away.
    CItemListModel* model = workspace_->Model();
    auto restart = [this] { summaryTimer_.start(); };
    connect(model, &QAbstractItemModel::dataChanged, this, restart);
    connect(model, &QAbstractItemModel::rowsInserted, this, restart);
    connect(model, &QAbstractItemModel::rowsRemoved, this, restart);
    connect(model, &QAbstractItemModel::modelReset, this, restart);
    connect(model, &QAbstractItemModel::layoutChanged, this, restart);
    connect(workspace_->Selection(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Another selection: what was typed for the old one no longer counts.
        quantity_->setModified(false);
        summaryTimer_.start();
    });
    // Comes last because it fills the labels and the hint that BuildSummary and
    // BuildSelectedOnlyHint have created.
    ShowSummary();
}

CWorkPaneForm::~CWorkPaneForm() = default;

QWidget* CWorkPaneForm::BuildOptions() {
    // The controls were created as children of the pane; adding them to this box's layout makes
    // them children of the box.
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(module_.Text(ids::kStrPaneQuantity), box);
    label->setBuddy(quantity_);
    quantity_->setObjectName(QStringLiteral("Quantity"));
    quantity_->setAccessibleName(AccessibleLabel(label->text()));
    // Only the length is limited. Letters can still be typed and reach OnQuantityEdited, which
    // answers them with the balloon.
    quantity_->setMaxLength(kQuantityMaxDigits);
    quantity_->setAlignment(Qt::AlignRight);
    form->addRow(label, quantity_);
    colorCorrection_->setObjectName(QStringLiteral("ColorCorrection"));
    whiteBorders_->setObjectName(QStringLiteral("WhiteBorders"));
    variableWidth_->setObjectName(QStringLiteral("VariableWidth"));
    form->addRow(colorCorrection_);
    form->addRow(whiteBorders_);
    form->addRow(variableWidth_);
    return box;
}

// Stands below the controls it concerns for as long as they reach only part
// of the order; below, so that they stay in place when it comes and goes. A
// window that came up after each edit took the focus from the quantity
// being typed; this hint never takes the focus.
QWidget* CWorkPaneForm::BuildSelectedOnlyHint() {
    selectedOnlyHint_ = new QFrame(this);
    selectedOnlyHint_->setObjectName(QStringLiteral("SelectedOnlyHint"));
    selectedOnlyHint_->setFrameShape(QFrame::StyledPanel);
    selectedOnlyHint_->setAutoFillBackground(true);
    selectedOnlyHint_->setBackgroundRole(QPalette::ToolTipBase);
    selectedOnlyHint_->setForegroundRole(QPalette::ToolTipText);
    auto* icon = new QLabel(selectedOnlyHint_);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
    icon->setAccessibleName(module_.Text(ids::kStrSelectedOnlyCaption));
    selectedOnlyText_ = new QLabel(selectedOnlyHint_);
    selectedOnlyText_->setObjectName(QStringLiteral("SelectedOnlyText"));
    selectedOnlyText_->setWordWrap(true);
    selectedOnlyText_->setTextFormat(Qt::PlainText);
    selectedOnlyText_->setForegroundRole(QPalette::ToolTipText);
    // The ignored width keeps a long hint from widening the pane; the text wraps to whatever width
    // there is.
    selectedOnlyText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(selectedOnlyHint_);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(selectedOnlyText_, 1);
    // Starts hidden; ShowSelectedOnlyHint alone decides when it shows.
    selectedOnlyHint_->setVisible(false);
    return selectedOnlyHint_;
}

void CWorkPaneForm::ShowSelectedOnlyHint() {
    const std::size_t selected = workspace_ ? workspace_->SelectedCount() : 0;
    const std::size_t count = workspace_ ? workspace_->Count() : 0;
    // With 3 of 10 items selected the hint shows both numbers; with none or all 10 it is hidden
    // and keeps its old text.
    const bool part = selected > 0 && selected < count;
    if (part) {
        const QString text = module_.Text(ids::kStrSelectedOnlyHint).arg(selected).arg(count);
        selectedOnlyText_->setText(text);
        selectedOnlyText_->setAccessibleName(text);
    }
    selectedOnlyHint_->setVisible(part);
}

// Screen readers hear that the edit reached only the selected pictures,
// as a person who sees the pane reads it in the hint.
void CWorkPaneForm::AnnounceSelectedOnly() {
    // Reads the hint as the last ShowSummary left it, so a hint that is hidden, or a pane that is
    // not on screen, stays silent.
    if (AllSelected() || !selectedOnlyHint_->isVisible())
        return;
    QAccessibleEvent alert(selectedOnlyText_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QWidget* CWorkPaneForm::BuildSummary() {
    auto* box = new QGroupBox(module_.Text(ids::kStrPaneSelection), this);
    box->setObjectName(QStringLiteral("Selection"));
    auto* form = new QFormLayout(box);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The order must match values[] in ShowSummary, which pairs the labels with their texts by
    // position alone.
    const ItemColumn columns[] = {ItemColumn::Name, ItemColumn::Dimensions, ItemColumn::Size,
                                  ItemColumn::Camera, ItemColumn::DateTaken};
    for (ItemColumn column : columns) {
        // The caption's id is the first column's id plus the column's number, so the column texts
        // must have consecutive ids in the order of ItemColumn.
        const QString name = module_.Text(ids::kStrColumnName + static_cast<int>(column));
        // A long value is cut at the pane's edge (its tool tip holds it
        // whole) instead of widening the pane; the name keeps its start, the
        // picture's size that follows it has a row of its own.
        auto* value = new CElidedLabel(Qt::ElideRight, box);
        value->setObjectName(QStringLiteral("Summary%1").arg(static_cast<int>(column)));
        value->setAccessibleName(name);
        form->addRow(new QLabel(name, box), value);
        summaryValues_.push_back(value);
        summaryCaptions_.push_back(name);
    }
    return box;
}

void CWorkPaneForm::ClearPages() {
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        // removeTab only takes the page out of the tab widget and does not delete it, hence the
        // delete that follows. pages_ holds plain pointers and is emptied before anyone can use
        // them again.
        tabs_->removeTab(0);
        delete page;
    }
    pages_.clear();
}

void CWorkPaneForm::SetSession(lumetra::net::ILumetraConnection* connection, std::string currency) {
    // The old pages go first, so a null connection or a failed call leaves the pane with no
    // product pages rather than those of the last session.
    ClearPages();
    products_ = nullptr;
    currency_ = std::move(currency);
    ComPtr<lumetra::net::ILumetraProductGroupsCollection> groups;
    LONG count = 0;
    if (connection && lumetra::Succeeded(connection->get_Products(products_.GetAddressOf())) &&
        lumetra::Succeeded(connection->get_ProductGroups(groups.GetAddressOf())) && groups &&
        lumetra::Succeeded(groups->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<lumetra::net::ILumetraProductGroup> group;
            // A group that cannot be read is left out and uses up no page id. If the second of
            // three groups fails, the others get ids 1 and 2, which OnProductChosen turns back
            // into indexes 0 and 1 of pages_.
            if (lumetra::Failed(groups->get_Item(i, group.GetAddressOf())) || !group)
                continue;
            auto* page = new CProductComboForm(static_cast<int>(pages_.size()) + 1, group,
                                               products_.Get(), currency_, module_);
            connect(page, &CProductComboForm::ProductChosen, this, &CWorkPaneForm::OnProductChosen);
            const int tab = tabs_->addTab(page, page->GroupName());
            tabs_->setTabToolTip(tab, page->GroupName());
            pages_.push_back(page);
        }
    }
    // Needed after every change of pages, since new pages join the focus chain at its end.
    OrderFocusChain();
    ShowSummary();
}

void CWorkPaneForm::OrderFocusChain() {
    // The pages come with the session, after the controls below them: left
    // alone, Tab would reach the product only after the options.
    QWidget* previous = tabs_->tabBar();
    for (CProductComboForm* page : pages_) {
        for (QWidget* next : {static_cast<QWidget*>(page->ProductList()),
                              static_cast<QWidget*>(page->PriceList())}) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    for (QWidget* next :
         {static_cast<QWidget*>(quantity_), static_cast<QWidget*>(colorCorrection_),
          static_cast<QWidget*>(whiteBorders_), static_cast<QWidget*>(variableWidth_)}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

CProductComboForm* CWorkPaneForm::Page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size())
               ? pages_[static_cast<std::size_t>(index)]
               : nullptr;
}

void CWorkPaneForm::RefreshSummary() {
    // This reload covers whatever the pending one would have shown, so the timer is stopped to
    // avoid doing it twice.
    summaryTimer_.stop();
    ShowSummary();
}

void CWorkPaneForm::ShowSummary() {
    const std::vector<ItemInfo*> items =
        workspace_ ? workspace_->SelectedItems() : std::vector<ItemInfo*>();
    summary_ = SelectionSummary::Of(items);
    const bool any = !items.empty();
    // From here until the end of the method a changed quantity text comes from the pane itself.
    // Without the flag, showing a quantity would write it back to all selected items.
    filling_ = true;

    // Same order as `columns` in BuildSummary, one text for each label made there.
    const QString values[] = {summary_.name, summary_.dimensions, summary_.fileSize,
                              summary_.camera, summary_.dateTaken};
    for (std::size_t i = 0; i < summaryValues_.size(); ++i) {
        summaryValues_[i]->SetFullText(values[i]);
        // A screen reader names a label by its accessible name alone: the
        // value goes there with its caption.
        summaryValues_[i]->setAccessibleName(
            values[i].isEmpty() ? summaryCaptions_[i]
                                : QStringLiteral("%1: %2").arg(summaryCaptions_[i], values[i]));
    }
    // What a person is typing stays until the selection changes.
    const bool typing = quantity_->hasFocus() && quantity_->isModified();
    // An equal text is left alone because setText would move the cursor to the end and clear the
    // undo history.
    if (!typing && quantity_->text() != summary_.quantity)
        quantity_->setText(summary_.quantity);
    quantity_->setEnabled(any);
    colorCorrection_->SetState(summary_.colorCorrection);
    colorCorrection_->setEnabled(any);
    // These two boxes follow the summary's own flags rather than `any`, so they can be disabled
    // while items are selected.
    whiteBorders_->SetState(summary_.whiteBorders);
    whiteBorders_->setEnabled(summary_.whiteBordersEnabled);
    variableWidth_->SetState(summary_.variableWidth);
    variableWidth_->setEnabled(summary_.variableWidthEnabled);
    quality_->SetQuality(any ? summary_.quality : std::nullopt);
    ShowSelectedOnlyHint();

    const auto* current = qobject_cast<CProductComboForm*>(tabs_->currentWidget());
    // The tab changes only if the open page lacks the product; a product listed in several groups
    // therefore leaves the person on the page in view.
    if (summary_.productId && !(current && current->HasProduct(*summary_.productId)))
        for (CProductComboForm* page : pages_)
            if (page->HasProduct(*summary_.productId))
                tabs_->setCurrentWidget(page);
    for (CProductComboForm* page : pages_) {
        // The row is set before the prices because ShowPagePrices asks the page for its chosen
        // product. When the items share no product, each page loses its choice and its prices.
        page->ShowProduct(summary_.productId);
        ShowPagePrices(page);
    }
    filling_ = false;
}

void CWorkPaneForm::ShowPagePrices(CProductComboForm* page) {
    const std::optional<std::int32_t> id = page->ChosenProductId();
    // The 1 is only a filler: with nothing chosen, the page shows no price.
    page->ShowPrices(id ? TotalQuantity(*id) : 1);
}

LONG CWorkPaneForm::TotalQuantity(std::int32_t productId) const {
    // Adds up the workspace's quantities for the product, selected or not: with 10 and 20 prints
    // of product 7 and 5 of product 9, product 7 is priced at 30. The sum is kept in 64 bits and
    // then limited to 1 to 2147483647, so it cannot turn negative as a LONG.
    std::uint64_t total = 0;
    for (const ItemQuantity& item :
         workspace_ ? workspace_->Quantities() : std::vector<ItemQuantity>())
        if (item.productId == productId)
            total += item.quantity;
    return static_cast<LONG>(std::clamp<std::uint64_t>(total, 1, 0x7FFFFFFF));
}

bool CWorkPaneForm::AllSelected() const {
    // Equal counts are enough, as the selection is part of the items. An empty or absent workspace
    // counts as all selected, so no notice is given for it.
    return !workspace_ || workspace_->SelectedCount() == workspace_->Count();
}

void CWorkPaneForm::OnQuantityEdited(const QString& text) {
    // Runs at each key: typing 120 writes 1, then 12, then 120 to the selected items.
    if (filling_ || !workspace_)
        return;
    const std::vector<ItemInfo*> items = workspace_->SelectedItems();
    // An empty edit is a number still being typed.
    if (items.empty() || text.trimmed().isEmpty())
        return;
    bool ok = false;
    // toUInt refuses letters, signs, fractions and numbers too large for it. Those and 0 bring the
    // beep and the balloon, and the items keep their last valid quantity; after "12a" that is 12.
    const unsigned value = text.trimmed().toUInt(&ok);
    if (!ok || value == 0) {
        QApplication::beep();
        balloon_->ShowUnder(quantity_, module_.Text(ids::kStrQuantityBalloonTitle),
                            module_.Text(ids::kStrQuantityBalloonText));
        return;
    }
    balloon_->hide();
    for (ItemInfo* item : items) {
        bool changed = false;
        {
            // The price estimate reads quantities from its own thread.
            std::lock_guard lock(item->lock);
            changed = item->quantity != value;
            item->quantity = value;
        }
        // Called once the lock is released, and only for items whose number really changed.
        if (changed)
            workspace_->ItemEdited(item);
    }
    emit PriceRecalculationNeeded();
    // Stays set through further keys until the pause, even if a later edit reaches all items.
    // Restarting the timer puts off the page prices and the announcement until typing stops.
    quantityNoticePending_ = quantityNoticePending_ || !AllSelected();
    quantityTimer_.start();
}

void CWorkPaneForm::OnQuantityPause() {
    // The quantity field is not reloaded here; only the prices depend on the new total.
    for (CProductComboForm* page : pages_)
        ShowPagePrices(page);
    // Once per pause in typing, not once per key.
    if (std::exchange(quantityNoticePending_, false))
        AnnounceSelectedOnly();
}

void CWorkPaneForm::ApplyOption(const CTriStateBox* box, bool ItemInfo::*option,
                                bool PrintGeometry::*matters) {
    if (!workspace_)
        return;
    const bool ticked = box->State() == TriState::Ticked;
    for (ItemInfo* item : workspace_->SelectedItems()) {
        // Where the option changes nothing, the item keeps its own value.
        if (matters && !(item->geometry.*matters))
            continue;
        item->*option = ticked;
        if (matters) {
            item->cropOffset = item->cropShift = QPoint();
            item->savedClip.reset();
        }
        workspace_->ItemEdited(item);
    }
    emit PriceRecalculationNeeded();
    RefreshSummary();
    AnnounceSelectedOnly();
}

void CWorkPaneForm::OnProductChosen(int pageId, std::int32_t productId) {
    if (!workspace_)
        return;
    bool changed = false;
    for (ItemInfo* item : workspace_->SelectedItems()) {
        // Compared before SetProduct, since afterwards the item would no longer tell whether its
        // product was different.
        changed = changed || item->productId != productId;
        workspace_->SetProduct(item, productId);
    }
    // Page ids start at 1 and indexes at 0. Page returns null for an id out of range, and then no
    // price is updated here.
    if (CProductComboForm* page = Page(pageId - 1))
        ShowPagePrices(page);
    emit PriceRecalculationNeeded();
    // Posted rather than called, so the reload of all the lists runs from the event loop, after
    // the list that sent this signal has finished with it. Qt deletes the event after delivery, or
    // drops it if the pane goes first.
    QCoreApplication::postEvent(this, new MessageEvent(Message::WorkPanePageChanged, pageId, 0));
    if (changed)
        AnnounceSelectedOnly();
}

bool CWorkPaneForm::event(QEvent* event) {
    // The type is compared at run time, and all other events go on to QWidget, which the pane
    // needs for its normal work.
    if (event->type() != RegisteredMessages::Type(Message::WorkPanePageChanged))
        return QWidget::event(event);
    // The other pages no longer show the product the items had.
    RefreshSummary();
    return true;
}

} // namespace orbisend
