// Points every per-user folder of the process at a fresh temporary folder,
// so that no test reads or writes the real user's files.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>

namespace orbisend::test {

class TestFolders {
public:
    TestFolders() {
        Q_ASSERT(dir_.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                 "XDG_STATE_HOME", "XDG_CACHE_HOME", "HOME"}) {
            QByteArray path = (dir_.path() + "/" + name).toLocal8Bit();
            std::filesystem::create_directories(path.constData());
            std::filesystem::permissions(path.constData(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            qputenv(name, path);
        }
    }

    std::filesystem::path Root() const { return dir_.path().toStdString(); }
    std::filesystem::path Config() const { return Root() / "XDG_CONFIG_HOME"; }
    std::filesystem::path Data() const { return Root() / "XDG_DATA_HOME"; }
    std::filesystem::path Runtime() const { return Root() / "XDG_RUNTIME_DIR"; }

private:
    QTemporaryDir dir_;
};

} // namespace orbisend::test
