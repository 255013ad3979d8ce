/*
 * Lets the user choose the picture box ratio and six display flags, and copies them to and from
 * FrameSettings. Ratios supplies both the combo's rows and the values Load and Store look up by
 * row number. Flags supplies pointers to the six settings fields, which both methods walk in step
 * with the check boxes in flags_. A new flag therefore has to be added at the same position in
 * Flags and in the constructor's list, and both array sizes have to grow.
 */
#include "dialogs/CPrefDisplayPage.h"

#include "dialogs/PreferenceLayout.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/FrameSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace orbisend {

namespace {

// The six display values, in the order of their boxes.
template <class Settings> auto Flags(Settings& values) {
    // A template so that Load gets pointers to const fields and Store gets writable ones from the
    // same list. The six fields must share one type for std::array to deduce its own.
    return std::array{&values.displayQuantity,    &values.displayProductName,
                      &values.displayPaperSize,   &values.displayIndicators,
                      &values.displayTrimMargins, &values.displayCropOutZone};
}

} // namespace

const std::array<CPrefDisplayPage::Ratio, 7>& CPrefDisplayPage::Ratios() {
    // The first entry doubles as the fallback in Load. Inserting or moving entries is harmless to
    // stored settings, because the ratio itself is stored and not its row.
    static const std::array<Ratio, 7> ratios = {{{380, 1.0},
                                                 {381, 4.0 / 3.0},
                                                 {385, 0.75},
                                                 {382, 1.5},
                                                 {386, 2.0 / 3.0},
                                                 {383, 16.0 / 9.0},
                                                 {384, 3.0}}};
    return ratios;
}

CPrefDisplayPage::CPrefDisplayPage(const ResourceModule& module, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CPrefDisplayPage"));
    ratio_ = new QComboBox(this);
    for (const Ratio& ratio : Ratios())
        ratio_->addItem(module.Text(ratio.stringId), ratio.value);
    auto* form = new QFormLayout(this);
    AddLabelled(form, module.Text(ids::kStrPrefAspectRatio), ratio_, 1077);
    form->addRow(new QLabel(module.Text(ids::kStrPrefDisplayShow), this));
    // Pairs of text id and control id; position i here must describe field i in Flags.
    const std::array<std::pair<int, int>, 6> boxes = {{{ids::kStrPrefDisplayQuantity, 1081},
                                                       {ids::kStrPrefDisplayProductName, 1082},
                                                       {ids::kStrPrefDisplayPaperSize, 1083},
                                                       {ids::kStrPrefDisplayIndicators, 1084},
                                                       {ids::kStrPrefDisplayTrimMargins, 1106},
                                                       {ids::kStrPrefDisplayCropOutZone, 1107}}};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        flags_[i] = AddCheckBox(form, module.Text(boxes[i].first), boxes[i].second);
        connect(flags_[i], &QCheckBox::toggled, this, &CPrefDisplayPage::Changed);
    }
    connect(ratio_, &QComboBox::currentIndexChanged, this, &CPrefDisplayPage::Changed);
}

void CPrefDisplayPage::Load(const FrameSettings& values) {
    int selected = 0;
    // The comparison is exact, which works for values Store took from this same table. A stored
    // 1.5 selects row 3; a stored 1.7 matches nothing and leaves row 0.
    for (std::size_t i = 0; i < Ratios().size(); ++i)
        if (Ratios()[i].value == values.mainViewCanevasAspectRatio)
            selected = int(i);
    ratio_->setCurrentIndex(selected);
    auto fields = Flags(values);
    for (std::size_t i = 0; i < fields.size(); ++i)
        flags_[i]->setChecked(*fields[i] != 0);
}

void CPrefDisplayPage::Store(FrameSettings& values) const {
    // The index needs no test for -1, because the constructor adds seven rows and nothing removes
    // them.
    values.mainViewCanevasAspectRatio = Ratios()[std::size_t(ratio_->currentIndex())].value;
    auto fields = Flags(values);
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = flags_[i]->isChecked() ? 1 : 0;
}

} // namespace orbisend
