// Preferences, second page: the work area's picture box shape and what
// each picture shows.
#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;

namespace orbisend {

class ResourceModule;
struct FrameSettings;

class CPrefDisplayPage : public QWidget {
    Q_OBJECT
public:
    struct Ratio {
        int stringId;
        double value;
    };
    // In the order they are offered.
    static const std::array<Ratio, 7>& Ratios();

    explicit CPrefDisplayPage(const ResourceModule& module, QWidget* parent = nullptr);

    // A stored ratio that is none of the offered ones selects the first.
    void Load(const FrameSettings& values);
    void Store(FrameSettings& values) const;

signals:
    void Changed();

private:
    QComboBox* ratio_ = nullptr;
    std::array<QCheckBox*, 6> flags_{};
};

} // namespace orbisend
