// One page of the work pane's group tabs: the products of one product group
// in a drop-down, the unit price that applies to the prints already ordered
// on the chosen product, and its quantity price list.
#pragma once

#include <QWidget>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace orbisend {

class ResourceModule;

class CProductComboForm : public QWidget {
    Q_OBJECT
public:
    // Lists the products of `group` (the group filter of `products`).
    CProductComboForm(int pageId, lumetra::ComPtr<lumetra::net::ILumetraProductGroup> group,
                      lumetra::net::ILumetraProductsCollection* products, std::string currency,
                      const ResourceModule& module, QWidget* parent = nullptr);

    int PageId() const { return pageId_; }
    QString GroupName() const { return groupName_; }
    QComboBox* ProductList() const { return list_; }
    QLabel* PriceLabel() const { return price_; }
    QLabel* PriceList() const { return priceList_; }

    bool HasProduct(std::int32_t productId) const;
    // Shows the product as chosen when it is one of this page's, else none.
    // Does not count as a choice.
    void ShowProduct(std::optional<std::int32_t> productId);
    // The chosen product's id, none when nothing is chosen.
    std::optional<std::int32_t> ChosenProductId() const;
    // The unit price at `totalQuantity` prints of the chosen product, and its
    // price list.
    void ShowPrices(lumetra::LONG totalQuantity);

signals:
    // A person chose a product in the list.
    void ProductChosen(int pageId, std::int32_t productId);

private:
    lumetra::net::ILumetraProduct* Chosen() const;

    int pageId_;
    QString groupName_;
    std::string currency_;
    std::vector<lumetra::ComPtr<lumetra::net::ILumetraProduct>> products_;
    std::vector<std::int32_t> ids_;
    QComboBox* list_;
    QLabel* price_;
    QLabel* priceList_;
};

} // namespace orbisend
