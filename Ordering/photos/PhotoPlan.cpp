#include "orbisend/ordering/PhotoPlan.h"

#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"
#include "orbisend/ordering/FileProblem.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/PhotoCheck.h"
#include "orbisend/ordering/PhotoProbe.h"
#include "orbisend/ordering/ProductGeometryRead.h"
#include "orbisend/ordering/QualityIndicator.h"
#include "orbisend/ordering/Walk.h"

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// A photo opened, checked and measured on this thread: its failure says why.
void MeasurePhoto(const PhotoChoice& photo, ULONG* width, ULONG* height) {
    ComPtr<image::ILumetraImage> picture;
    Check(CreateInstance(image::kImageVersionIndependentProgId, &picture),
          "cannot create the imaging object");
    HRESULT hr = picture->put_PathName(photo.path);
    if (Failed(hr))
        FailPhoto(photo.path, "not an image we can read (" + FailureReason(hr) + ")");
    CheckPhotoDecodes(picture.Get(), photo.path);
    // The print is laid out on the turned photo, as the print file is made.
    ComPtr<image::ILumetraImageRotation> turn;
    Check(picture.As(&turn), "the imaging object cannot turn photos");
    Check(turn->put_Rotation(photo.rotation), photo.path);
    *width = Get(picture.Get(), &image::ILumetraImage::get_Width, "the image width");
    *height = Get(picture.Get(), &image::ILumetraImage::get_Height, "the image height");
}

} // namespace

ProductGeometry ProductGeometryOf(ILumetraProduct* p) {
    ProductGeometry g;
    Check(ReadProductGeometry(p, &g), "a product's print size");
    return g;
}

std::vector<PhotoPlan> PlanPhotos(const std::vector<PhotoChoice>& choices,
                                  ILumetraConnection* connection) {
    ComPtr<ILumetraProductsCollection> products;
    Check(connection->get_Products(products.GetAddressOf()), "no products");
    ComPtr<ILumetraProduct> fallback;

    const std::vector<PhotoProbe> probes = ProbePhotos(choices);

    std::vector<PhotoPlan> plans;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const PhotoChoice& photo = choices[index];
        PhotoPlan plan;
        plan.photo = photo;
        if (std::string problem = FileProblem(photo.path, "a photo"); !problem.empty())
            FailPhoto(photo.path, problem);

        if (photo.productId) {
            HRESULT hr = products->Find(*photo.productId, plan.product.GetAddressOf());
            if (Failed(hr))
                FailPhoto(photo.path, "unknown product " + std::to_string(*photo.productId));
        } else {
            if (!fallback) {
                ComPtr<ILumetraProductGroupsCollection> groups;
                Check(connection->get_ProductGroups(groups.GetAddressOf()), "no product groups");
                ComPtr<ILumetraProductGroup> first;
                Check(groups->get_First(first.GetAddressOf()), "no product groups");
                if (!first)
                    throw OrderFailure("the service has no products");
                Check(first->get_DefaultProduct(fallback.GetAddressOf()), "no default product");
            }
            plan.product = fallback;
        }
        plan.productId = Get(plan.product.Get(), &ILumetraProduct::get_ID, "a product id");
        plan.productName = Get(plan.product.Get(), &ILumetraProduct::get_Name, "a product name");

        const PhotoProbe& probe = probes[index];
        plan.width = probe.width;
        plan.height = probe.height;
        if (!probe.good)
            MeasurePhoto(photo, &plan.width, &plan.height);

        PrintOptions options{photo.whiteBorders, photo.variableWidth};
        IntSize size{static_cast<std::int32_t>(plan.width), static_cast<std::int32_t>(plan.height)};
        GeometryStatus status = PrintGeometry::Compute(size, ProductGeometryOf(plan.product.Get()),
                                                       options, &plan.geometry);
        if (status != GeometryStatus::Ok)
            FailPhoto(photo.path, GeometryStatusText(status));
        plan.geometry.PlaceCrop(photo.cropX, photo.cropY);
        std::int32_t quality = 0;
        QualityIndicator::Compute(plan.geometry, &quality);
        plan.quality = quality;
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace orbisend
