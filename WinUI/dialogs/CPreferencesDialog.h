// The preferences (command 40017): three pages for the order defaults, the
// work area's display and the checkout. OK writes every page into the
// settings objects and the settings file; Cancel leaves both alone.
#pragma once

#include "dialogs/PreferenceChoices.h"

#include <QDialog>
#include <filesystem>

class QTabWidget;

namespace orbisend {

class CPrefCheckoutPage;
class CPrefDisplayPage;
class CPrefGeneralPage;
class ResourceModule;
struct AppSettings;
struct FrameSettings;

class CPreferencesDialog : public QDialog {
    Q_OBJECT
public:
    CPreferencesDialog(const ResourceModule& module, std::filesystem::path keyFolder,
                       AppSettings& appSettings, FrameSettings& frameSettings,
                       PreferenceChoices choices, QWidget* parent = nullptr);

    // After OK: whether the picture box shape or any display flag changed.
    bool DisplayChanged() const { return displayChanged_; }

    void accept() override;

private:
    void Save();

    std::filesystem::path keyFolder_;
    AppSettings& appSettings_;
    FrameSettings& frameSettings_;
    CPrefGeneralPage* general_ = nullptr;
    CPrefDisplayPage* display_ = nullptr;
    CPrefCheckoutPage* checkout_ = nullptr;
    bool displayChanged_ = false;
};

} // namespace orbisend
