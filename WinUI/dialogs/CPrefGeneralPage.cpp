/*
 * Edits the defaults for new order items and copies them between the controls and AppSettings.
 * Load and Store move the values in bulk, while QuantityEdited watches the typed text of the
 * quantity box as the user types. Changes in the controls are passed on as Changed, and unusable
 * quantity text also raises InvalidQuantity. Product rows follow the order of products_, so the
 * row number finds the product id.
 */
#include "dialogs/CPrefGeneralPage.h"

#include "dialogs/PreferenceLayout.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolTip>

namespace orbisend {

// module_ is kept as a reference because QuantityEdited fetches texts later, so the module has to
// outlive the page.
CPrefGeneralPage::CPrefGeneralPage(const ResourceModule& module,
                                   std::vector<ProductChoice> products, QWidget* parent)
    : QWidget(parent), module_(module), products_(std::move(products)) {
    setObjectName(QStringLiteral("CPrefGeneralPage"));
    quantity_ = new QSpinBox(this);
    quantity_->setRange(1, kMaximumQuantity);
    // The spin box's own line edit is reached as a child widget, since its accessor is protected
    // in Qt.
    quantity_->findChild<QLineEdit*>()->setMaxLength(5);
    product_ = new QComboBox(this);
    for (const ProductChoice& product : products_) {
        // A variable width product reads as its name, " -- " and the resource text, on one row.
        QString text = QString::fromStdString(product.name);
        if (product.variableWidth)
            text += QStringLiteral(" -- ") + module_.Text(ids::kStrVariableWidth);
        product_->addItem(text, product.id);
    }
    // With no products the combo stays empty at index -1, and Store writes product id 0.
    product_->setEnabled(!products_.empty());

    auto* form = new QFormLayout(this);
    AddLabelled(form, module_.Text(ids::kStrPrefQuantity), quantity_, 1018);
    colorCorrection_ = AddCheckBox(form, module_.Text(ids::kStrPrefColorCorrection), 1020);
    whiteBorders_ = AddCheckBox(form, module_.Text(ids::kStrPrefWhiteBorders), 1114);
    variableWidth_ = AddCheckBox(form, module_.Text(ids::kStrPrefVariableWidth), 1083);
    AddLabelled(form, module_.Text(ids::kStrPrefProduct), product_, 1097);
    autoNavigation_ = AddCheckBox(form, module_.Text(ids::kStrPrefAutoNavigation), 1081);
    shareThumbnails_ = AddCheckBox(form, module_.Text(ids::kStrPrefShareThumbnails), 1122);

    // textEdited reports typing but not setValue, so Load cannot set off the warning balloon.
    connect(quantity_->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
            &CPrefGeneralPage::QuantityEdited);
    connect(quantity_, &QSpinBox::valueChanged, this, &CPrefGeneralPage::Changed);
    connect(product_, &QComboBox::currentIndexChanged, this, &CPrefGeneralPage::Changed);
    for (QCheckBox* box :
         {colorCorrection_, whiteBorders_, variableWidth_, autoNavigation_, shareThumbnails_})
        connect(box, &QCheckBox::toggled, this, &CPrefGeneralPage::Changed);
}

void CPrefGeneralPage::Load(const AppSettings& values) {
    // The spin box clamps to its range: a stored 0 shows as 1, and 20000 shows as 9999.
    quantity_->setValue(values.defaultQuantity);
    colorCorrection_->setChecked(values.defaultColorCorrection != 0);
    whiteBorders_->setChecked(values.defaultWhiteBorders != 0);
    variableWidth_->setChecked(values.defaultUseVariableWidth != 0);
    autoNavigation_->setChecked(values.pnpAutoNavigation != 0);
    shareThumbnails_->setChecked(values.thumbnailsWriteShared != 0);
    product_->setCurrentIndex(PreferenceChoices::ProductIndex(products_, values.defaultProductID));
}

void CPrefGeneralPage::Store(AppSettings& values) const {
    const int index = product_->currentIndex();
    values.defaultProductID = index >= 0 ? products_[std::size_t(index)].id : 0;
    values.defaultColorCorrection = colorCorrection_->isChecked() ? 1 : 0;
    values.defaultWhiteBorders = whiteBorders_->isChecked() ? 1 : 0;
    values.defaultUseVariableWidth = variableWidth_->isChecked() ? 1 : 0;
    values.pnpAutoNavigation = autoNavigation_->isChecked() ? 1 : 0;
    values.thumbnailsWriteShared = shareThumbnails_->isChecked() ? 1 : 0;
    // Gives the box's last valid number, not its raw text, so the result stays within 1 to 9999
    // even after bad typing.
    values.defaultQuantity = quantity_->value();
}

void CPrefGeneralPage::QuantityEdited(const QString& text) {
    // Emitted before the check, so text that leaves the spin box's value as it was still counts as
    // an edit.
    emit Changed();
    bool ok = false;
    // " 12 " passes as 12. Empty text fails the conversion, while "0" converts and is caught by
    // the test for zero below.
    const uint quantity = text.trimmed().toUInt(&ok);
    if (ok && quantity > 0)
        return;
    // The box keeps its last good number; the balloon says why.
    QApplication::beep();
    // Anchored at the box's lower left corner. The texts are escaped because the balloon is rich
    // text, where a "<" in a resource string would be read as markup.
    QToolTip::showText(quantity_->mapToGlobal(QPoint(0, quantity_->height())),
                       QStringLiteral("<b>%1</b><br>%2")
                           .arg(module_.Text(ids::kStrBadQuantityTitle).toHtmlEscaped(),
                                module_.Text(ids::kStrBadQuantityText).toHtmlEscaped()),
                       quantity_);
    emit InvalidQuantity();
}

} // namespace orbisend
