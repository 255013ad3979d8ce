// Preferences, first page: what a new order item starts with (quantity,
// colour correction, white borders, variable width, product) and whether
// the folder browser follows new media.
#pragma once

#include "dialogs/PreferenceChoices.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orbisend {

class ResourceModule;
struct AppSettings;

class CPrefGeneralPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumQuantity = 9999;

    CPrefGeneralPage(const ResourceModule& module, std::vector<ProductChoice> products,
                     QWidget* parent = nullptr);

    void Load(const AppSettings& values);
    void Store(AppSettings& values) const;

signals:
    void Changed();
    // The quantity typed is no whole number above zero.
    void InvalidQuantity();

private:
    void QuantityEdited(const QString& text);

    const ResourceModule& module_;
    std::vector<ProductChoice> products_;
    QSpinBox* quantity_ = nullptr;
    QCheckBox* colorCorrection_ = nullptr;
    QCheckBox* whiteBorders_ = nullptr;
    QCheckBox* variableWidth_ = nullptr;
    QCheckBox* autoNavigation_ = nullptr;
    QCheckBox* shareThumbnails_ = nullptr;
    QComboBox* product_ = nullptr;
};

} // namespace orbisend
