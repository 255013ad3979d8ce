#include "PhotoPlan.h"

#include "Failure.h"
#include "FileProblem.h"
#include "PhotoCheck.h"
#include "Walk.h"
#include "lumetra/Module.h"
#include "lumetra/Text.h"
#include "lumetra/image/LumetraImage.h"
#include "orbisend/ordering/ProductGeometryRead.h"
#include "orbisend/ordering/QualityIndicator.h"

#include <filesystem>

namespace lumetra::cli {

using namespace lumetra::net;

std::vector<OptionSpec> PhotoOptionSpecs() {
    return {
        {"product", true, "ID",
         "product of every photo (default: the first group's default product)"},
        {"quantity", true, "N", "prints of every photo (default 1)"},
        {"white-borders", false, "",
         "print the whole photo with white borders instead of filling the paper"},
        {"color-correction", false, "", "ask the lab for automatic colour correction"},
        {"variable-width", false, "", "follow the photo's shape on variable-width products"},
    };
}

namespace {

void ApplyOption(PhotoSpec& photo, const std::string& key, const std::string& value,
                 const std::string& word) {
    if (key == "product") {
        photo.productId = ParseNumber(value, "product in " + word);
    } else if (key == "quantity" || key == "qty") {
        photo.quantity = ParseNumber(value, "quantity in " + word);
    } else if (key == "white-borders") {
        photo.whiteBorders = value.empty() || value == "1" || value == "yes";
    } else if (key == "color-correction") {
        photo.colorCorrection = value.empty() || value == "1" || value == "yes";
    } else if (key == "variable-width") {
        photo.variableWidth = value.empty() || value == "1" || value == "yes";
    } else if (key == "rotate") {
        const LONG degrees = ParseNumber(value, "rotate in " + word);
        if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
            throw CliError("rotate in " + word + " must be 90, 180 or 270 (degrees clockwise)");
        photo.rotation = degrees;
    } else {
        throw CliError("unknown photo option '" + key + "' in " + word);
    }
}

} // namespace

PhotoSpec ParsePhotoSpec(const std::string& word, const PhotoSpec& defaults) {
    PhotoSpec photo = defaults;
    auto question = word.rfind('?');
    std::error_code ignored;
    // The file test comes first so that a file whose real name contains '?' is not cut apart. The
    // error_code overload keeps a failing lookup from throwing; the word is then parsed as a name
    // with options.
    if (question == std::string::npos || std::filesystem::exists(word, ignored)) {
        photo.path = word;
        return photo;
    }
    photo.path = word.substr(0, question);
    std::string rest = word.substr(question + 1);
    std::size_t start = 0;
    // Walks the pairs between '&' signs. For "a.jpg?quantity=2&white-borders" the first pass takes
    // "quantity=2" and moves start to 11, and the second takes the rest and stops. Start may equal
    // the size after a trailing '&', where substr still gives an empty string.
    while (start <= rest.size()) {
        std::size_t end = rest.find('&', start);
        std::string pair =
            rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty pairs, as from "&&" or a final '?', are passed over.
        if (!pair.empty()) {
            auto eq = pair.find('=');
            ApplyOption(photo, pair.substr(0, eq),
                        eq == std::string::npos ? "" : pair.substr(eq + 1), word);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return photo;
}

std::vector<PhotoSpec> ReadPhotoSpecs(const Arguments& args) {
    PhotoSpec defaults;
    if (auto p = args.value("product"))
        defaults.productId = ParseNumber(*p, "--product");
    defaults.quantity = args.number("quantity", 1);
    defaults.whiteBorders = args.has("white-borders");
    defaults.colorCorrection = args.has("color-correction");
    defaults.variableWidth = args.has("variable-width");
    std::vector<PhotoSpec> specs;
    for (const std::string& word : args.positional())
        specs.push_back(ParsePhotoSpec(word, defaults));
    if (specs.empty())
        throw CliError("no photos given");
    // Checked after parsing, so a quantity from the flag and one written on the photo meet the
    // same lower limit.
    for (const PhotoSpec& s : specs)
        if (s.quantity < 1)
            throw CliError(s.path + ": the quantity must be at least 1");
    return specs;
}

orbisend::ProductGeometry ProductGeometryOf(ILumetraProduct* p) {
    orbisend::ProductGeometry g;
    Check(orbisend::ReadProductGeometry(p, &g), "a product's print size");
    return g;
}

std::vector<PhotoPlan> PlanPhotos(const std::vector<PhotoSpec>& specs,
                                  ILumetraConnection* connection) {
    ComPtr<ILumetraProductsCollection> products;
    Check(connection->get_Products(products.GetAddressOf()), "no products");
    ComPtr<ILumetraProduct> fallback;

    std::vector<PhotoPlan> plans;
    for (const PhotoSpec& photo : specs) {
        PhotoPlan plan;
        plan.photo = photo;
        if (std::string problem = FileProblem(photo.path, "a photo"); !problem.empty())
            throw CliError(photo.path + ": " + problem);

        if (photo.productId) {
            HRESULT hr = products->Find(*photo.productId, plan.product.GetAddressOf());
            if (Failed(hr))
                throw CliError(photo.path + ": unknown product " +
                               std::to_string(*photo.productId));
        } else {
            if (!fallback) {
                ComPtr<ILumetraProductGroupsCollection> groups;
                Check(connection->get_ProductGroups(groups.GetAddressOf()), "no product groups");
                ComPtr<ILumetraProductGroup> first;
                Check(groups->get_First(first.GetAddressOf()), "no product groups");
                if (!first)
                    throw CliError("the service has no products");
                Check(first->get_DefaultProduct(fallback.GetAddressOf()), "no default product");
            }
            plan.product = fallback;
        }
        plan.productId = Get(plan.product.Get(), &ILumetraProduct::get_ID, "a product id");
        plan.productName = Get(plan.product.Get(), &ILumetraProduct::get_Name, "a product name");

        ComPtr<image::ILumetraImage> picture;
        Check(CreateInstance(image::kImageVersionIndependentProgId, &picture),
              "cannot create the imaging object");
        HRESULT hr = picture->put_PathName(photo.path);
        if (Failed(hr))
            throw CliError(photo.path + ": not an image we can read (" + FailureReason(hr) + ")");
        CheckPhotoDecodes(picture.Get(), photo.path);
        // The print is laid out on the turned photo, as the print file is made.
        ComPtr<image::ILumetraImageRotation> turn;
        Check(picture.As(&turn), "the imaging object cannot turn photos");
        Check(turn->put_Rotation(photo.rotation), photo.path);
        plan.width = Get(picture.Get(), &image::ILumetraImage::get_Width, "the image width");
        plan.height = Get(picture.Get(), &image::ILumetraImage::get_Height, "the image height");

        orbisend::PrintOptions options{photo.whiteBorders, photo.variableWidth};
        orbisend::IntSize size{static_cast<std::int32_t>(plan.width),
                               static_cast<std::int32_t>(plan.height)};
        orbisend::GeometryStatus status = orbisend::PrintGeometry::Compute(
            size, ProductGeometryOf(plan.product.Get()), options, &plan.geometry);
        if (status != orbisend::GeometryStatus::Ok)
            throw CliError(photo.path + ": " + orbisend::GeometryStatusText(status));
        std::int32_t quality = 0;
        orbisend::QualityIndicator::Compute(plan.geometry, &quality);
        plan.quality = quality;
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace lumetra::cli
