#include "CProductComboForm.h"

#include "orbisend/ordering/FormatMoney.h"
#include "panes/AccessibleLabel.h"
#include "panes/GroupProducts.h"
#include "panes/PriceListText.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace orbisend {

using lumetra::ComPtr;
using lumetra::LONG;

CProductComboForm::CProductComboForm(int pageId, ComPtr<lumetra::net::ILumetraProductGroup> group,
                                     lumetra::net::ILumetraProductsCollection* products,
                                     std::string currency, const ResourceModule& module,
                                     QWidget* parent)
    : QWidget(parent), pageId_(pageId), currency_(std::move(currency)), list_(new QComboBox(this)),
      price_(new QLabel(this)), priceList_(new QLabel(this)) {
    setObjectName(QStringLiteral("114"));
    std::string name;
    // Without a group the name stays empty, and so does GroupName().
    if (group)
        group->get_Name(&name);
    groupName_ = QString::fromStdString(name);

    products_ = GroupProducts(products, group.Get());
    for (const auto& product : products_) {
        std::string productName;
        // Each product adds one row and one id even when a call fails; skipping one would shift
        // every later id against its row.
        LONG id = 0;
        product->get_Name(&productName);
        product->get_ID(&id);
        list_->addItem(QString::fromStdString(productName));
        ids_.push_back(id);
    }
    list_->setObjectName(QStringLiteral("1070"));
    // Long product names must not widen the pane; the open list shows them whole.
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(12);
    list_->setCurrentIndex(list_->count() > 0 ? 0 : -1);
    price_->setObjectName(QStringLiteral("ProductPrice"));
    priceList_->setObjectName(QStringLiteral("PriceList"));
    priceList_->setTextFormat(Qt::PlainText);
    priceList_->setWordWrap(true);
    priceList_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags: setting those gives the label click focus only, and Tab
    // would pass it by.
    priceList_->setFocusPolicy(Qt::StrongFocus);

    auto* productLabel = new QLabel(module.Text(ids::kStrPaneProduct), this);
    productLabel->setBuddy(list_);
    auto* priceLabel = new QLabel(module.Text(ids::kStrPanePrice), this);
    auto* listLabel = new QLabel(module.Text(ids::kStrPanePriceList), this);
    list_->setAccessibleName(AccessibleLabel(productLabel->text()));
    price_->setAccessibleName(AccessibleLabel(priceLabel->text()));
    priceList_->setAccessibleName(AccessibleLabel(listLabel->text()));

    auto* layout = new QFormLayout(this);
    layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    layout->addRow(productLabel, list_);
    layout->addRow(priceLabel, price_);
    layout->addRow(listLabel);
    layout->addRow(priceList_);

    // activated comes from a person's choice, not from setCurrentIndex, so ShowProduct cannot come
    // back as a new choice.
    connect(list_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(ids_.size()))
            emit ProductChosen(pageId_, ids_[static_cast<std::size_t>(index)]);
    });
}

bool CProductComboForm::HasProduct(std::int32_t productId) const {
    return std::find(ids_.begin(), ids_.end(), productId) != ids_.end();
}

void CProductComboForm::ShowProduct(std::optional<std::int32_t> productId) {
    // With ids 7, 12 and 30, product 12 selects row 1; product 5 or no product gives row -1, which
    // shows an empty choice.
    auto found = productId ? std::find(ids_.begin(), ids_.end(), *productId) : ids_.end();
    list_->setCurrentIndex(found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin()));
}

std::optional<std::int32_t> CProductComboForm::ChosenProductId() const {
    const int index = list_->currentIndex();
    if (index < 0 || index >= static_cast<int>(ids_.size()))
        return std::nullopt;
    return ids_[static_cast<std::size_t>(index)];
}

// The pointer is borrowed: products_ holds the reference, so it lasts as long as the page.
lumetra::net::ILumetraProduct* CProductComboForm::Chosen() const {
    const int index = list_->currentIndex();
    if (index < 0 || index >= static_cast<int>(products_.size()))
        return nullptr;
    return products_[static_cast<std::size_t>(index)].Get();
}

void CProductComboForm::ShowPrices(LONG totalQuantity) {
    // A quantity below 1 is priced as 1. A failed price call empties the unit price only; with no
    // product chosen both texts are emptied.
    lumetra::net::ILumetraProduct* product = Chosen();
    lumetra::Money unit;
    const bool priced = product && lumetra::Succeeded(product->get_IndicativeQuantityPrice(
                                       std::max<LONG>(totalQuantity, 1), &unit));
    price_->setText(priced ? FormatMoney(unit, currency_) : QString());
    priceList_->setText(product ? PriceListText(product, currency_) : QString());
}

} // namespace orbisend
