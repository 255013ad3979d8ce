// What the work area shows in thumbnail mode before the first item arrives:
// an invitation to drop photos, a hint and the module's pictures.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QPalette;
class QRect;
class QSize;

namespace orbisend {

class ResourceModule;

class EmptyWorkArea {
public:
    explicit EmptyWorkArea(const ResourceModule& module);

    // A font description "face,points,bold,italic"; the GUI font, larger
    // and bold, when it cannot be read.
    static QFont ParseFont(const QString& description);
    // `font`, made smaller where needed (not below the GUI font) until
    // `text`, wrapped at words, fits `area`.
    static QFont FittingFont(QFont font, const QRect& area, const QString& text);

    void Paint(QPainter* painter, const QRect& area, const QPalette& palette) const;
    // Where a button of `size` goes: centred, just above the hint.
    static QRect ActionRect(const QRect& area, QSize size);

    const QString& Invitation() const { return invitation_; }

private:
    QString invitation_; // 140
    QString hint_;       // 141
    QFont font_;         // 142
    QPixmap picture_;    // 133
    QIcon icon_;         // 122
};

} // namespace orbisend
