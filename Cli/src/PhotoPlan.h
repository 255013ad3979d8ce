// Photos on the command line and how each prints: its product, quantity,
// options, print geometry and quality.
#pragma once

#include "Arguments.h"
#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"
#include "orbisend/ordering/PrintGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace lumetra::cli {

struct PhotoSpec {
    std::string path;
    std::optional<LONG> productId;
    LONG quantity = 1;
    bool whiteBorders = false;
    bool colorCorrection = false;
    bool variableWidth = false;
    LONG rotation = 0; // clockwise: 0, 90, 180 or 270
};

// The options that set the defaults of every photo.
std::vector<OptionSpec> PhotoOptionSpecs();

// "photo.jpg?product=11&quantity=2&white-borders&rotate=90" with the defaults of the
// flags; a word that names an existing file is taken whole as its path.
PhotoSpec ParsePhotoSpec(const std::string& word, const PhotoSpec& defaults);
std::vector<PhotoSpec> ReadPhotoSpecs(const Arguments& args);

struct PhotoPlan {
    PhotoSpec photo;
    ComPtr<net::ILumetraProduct> product;
    LONG productId = 0;
    std::string productName;
    ULONG width = 0, height = 0; // image pixels, of the photo as turned
    orbisend::PrintGeometry geometry;
    int quality = 0; // 0..100
};

// Checks each photo (readable, an image), finds its product (the photo's,
// else the default product of the first product group) and computes its
// print. Throws CliError naming the photo on the first that fails.
std::vector<PhotoPlan> PlanPhotos(const std::vector<PhotoSpec>& specs,
                                  net::ILumetraConnection* connection);

// The product's values in the geometry's terms.
orbisend::ProductGeometry ProductGeometryOf(net::ILumetraProduct* product);

} // namespace lumetra::cli
