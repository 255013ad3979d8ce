// A dark palette as desktops with a dark theme give it, set on the whole
// application for the life of the object and taken back after.
#pragma once

#include <QApplication>
#include <QPalette>
#include <utility>

namespace orbisend::test {

// Sets the colours for all states first and then greys the texts of disabled controls.
inline QPalette DarkPalette() {
    const QColor text(230, 230, 230), grey(127, 127, 127);
    const std::pair<QPalette::ColorRole, QColor> colours[] = {
        {QPalette::Window, QColor(53, 53, 53)},
        {QPalette::WindowText, text},
        {QPalette::Base, QColor(35, 35, 35)},
        {QPalette::AlternateBase, QColor(53, 53, 53)},
        {QPalette::Text, text},
        {QPalette::Button, QColor(53, 53, 53)},
        {QPalette::ButtonText, text},
        {QPalette::Light, QColor(90, 90, 90)},
        {QPalette::Midlight, QColor(70, 70, 70)},
        {QPalette::Mid, QColor(40, 40, 40)},
        {QPalette::Dark, QColor(25, 25, 25)},
        {QPalette::Highlight, QColor(42, 130, 218)},
        {QPalette::HighlightedText, Qt::black},
        {QPalette::ToolTipBase, QColor(60, 60, 60)},
        {QPalette::ToolTipText, text},
    };
    QPalette dark;
    // Without a group, setColor() writes the active, inactive and disabled colours alike. The grey
    // below has to come after this loop or it would be overwritten.
    for (const auto& [role, colour] : colours)
        dark.setColor(role, colour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, grey);
    return dark;
}

// Must be created and destroyed while the QApplication exists. Nested objects unwind in reverse
// order, each restoring the palette it found.
class ApplicationPalette {
public:
    // saved_ is initialised before the body runs, so it holds the palette from before the change.
    explicit ApplicationPalette(const QPalette& palette) : saved_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(saved_); }
    // A copy would put the old palette back a second time, at the end of its own life.
    ApplicationPalette(const ApplicationPalette&) = delete;
    ApplicationPalette& operator=(const ApplicationPalette&) = delete;

private:
    QPalette saved_;
};

} // namespace orbisend::test
