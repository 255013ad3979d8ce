// Turns an order item's image into its print file before the upload sends
// it, and removes that file right after: the image is fitted onto the item's
// canvas at the product's optimal resolution, on white, turned when
// portrait, and written as a JPEG in the session folder. Plain C++ shared by
// the upload page and the headless client, through PrintFilePipeline, which
// makes the files on threads of its own.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/PrintJob.h"

#include <string>

namespace orbisend {

// JPEG quality for a print at `dpi`: 75 up to 150 dpi, 90 from 400 dpi, and
// 75 + (dpi - 150) / 16 between.
int PrintJpegQuality(lumetra::LONG dpi);

class PrintFilePreparation {
public:
    // `sessionFolder` holds the temporary print files; it must exist. Once
    // `*abortFlag` (optional; it must outlive the object) is non-zero, a
    // preparation under way stops within a few rows of pixels, and none
    // starts, with E_ABORT.
    explicit PrintFilePreparation(std::string sessionFolder,
                                  const lumetra::LONG* abortFlag = nullptr);

    // Renders the item's print file and makes it the item's alternate image.
    lumetra::HRESULT PrepareItem(lumetra::net::ILumetraItem* item) const;
    // The two halves of PrepareItem, for a file made ahead on another thread:
    // what the item asks for, and its print file made in the session folder
    // (nothing is left there on failure).
    static lumetra::HRESULT ReadJob(lumetra::net::ILumetraItem* item, PrintJob* job);
    lumetra::HRESULT MakePrintFile(const PrintJob& job, std::string* path) const;
    // Deletes the item's print file and clears its alternate image.
    lumetra::HRESULT FinishItem(lumetra::net::ILumetraItem* item) const;

    bool Aborted() const;

private:
    lumetra::HRESULT NewTemporaryFile(std::string* path) const;

    std::string sessionFolder_;
    const lumetra::LONG* abortFlag_;
};

} // namespace orbisend
