// A private folder for the print files of one upload, made under $TMPDIR
// (else /tmp) and removed with everything in it when the owner goes, so that
// no print file outlives its upload whatever way the upload ended. A run that is killed
// cannot remove it: the folder's lock tells the next run that its owner is gone.
#pragma once

#include "orbisend/ordering/PrintFolderLock.h"

#include <string>

namespace orbisend {

class PrintFileFolder {
public:
    // Empty Path() when the folder could not be made.
    PrintFileFolder();
    ~PrintFileFolder();
    PrintFileFolder(const PrintFileFolder&) = delete;
    PrintFileFolder& operator=(const PrintFileFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    PrintFolderLock lock_;
};

} // namespace orbisend
