// The user's special folders after the XDG user-directories settings: the
// places the folder browser offers and goes to.
#pragma once

#include <QString>

namespace orbisend {

class UserFolders {
public:
    static QString Desktop();
    static QString Documents();
    static QString Pictures();
    // XDG_PUBLICSHARE_DIR; empty when the user has none set up.
    static QString PublicShare();
    // Where the browser starts and goes when its medium leaves: the pictures
    // folder, else the documents folder, else the home folder.
    static QString Start();

private:
    // The folder when it exists, else empty.
    static QString Existing(const QString& path);
};

} // namespace orbisend
