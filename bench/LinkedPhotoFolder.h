// A folder of many photo names for the desktop benchmarks, written once under
// /tmp and reused: a few distinct pictures with the detail of a photo
// (gradients and noise, so decoders do real work), shared by the names
// through hard links.
#pragma once

#include <QSize>
#include <QString>
#include <string>
#include <vector>

namespace orbisend::bench {

struct LinkedPhotoFolder {
    QString folder;        // the names IMG_0000.JPG … go here
    int files = 0;         // how many names
    int distinct = 1;      // how many different pictures they share
    QSize size;            // of each picture
    int sidewaysEvery = 0; // every n-th picture is written turned (EXIF), 0 for none
};

// Makes what is missing and returns every name, in order.
std::vector<std::string> MakeLinkedPhotoFolder(const LinkedPhotoFolder& wanted);

// Points the desktop's shared thumbnail cache ($XDG_CACHE_HOME) at an empty
// folder of the run, so that every run starts cold and the user's cache is
// never written. Call before anything makes a thumbnail.
void UseEmptyThumbnailCache();

} // namespace orbisend::bench
