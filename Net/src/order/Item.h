// One print of an order: an image file on a product in a quantity, with the
// finishing values the service receives and the geometry the program uses
// to prepare the print file.
#pragma once

#include "catalogue/ProductInternal.h"
#include "lumetra/Object.h"
#include "lumetra/net/LumetraOrder.h"
#include "order/OrderInternal.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace lumetra::net {

class CLumetraItem final : public Object<CLumetraItem, ILumetraItem, ILumetraItemInternal> {
public:
    // The longest canonical image path, in UTF-16 code units.
    static constexpr std::size_t kMaxPathUnits = 260;

    // ILumetraItem
    HRESULT get_Product(ILumetraProduct** product) override;
    HRESULT put_Product(ILumetraProduct* product) override;
    HRESULT get_Quantity(LONG* quantity) override;
    HRESULT put_Quantity(LONG quantity) override;
    HRESULT get_OptimizationCode(LONG* code) override;
    HRESULT put_OptimizationCode(LONG code) override;
    HRESULT get_ImagePathName(std::string* path) override;
    HRESULT put_ImagePathName(const std::string& path) override;
    HRESULT get_AlternateImagePathName(std::string* path) override;
    HRESULT put_AlternateImagePathName(const std::string& path) override;
    HRESULT get_ServerImageName(std::string* name) override;
    HRESULT get_ImageFileSizeBytes(std::uint64_t* bytes) override;
    HRESULT get_ImageFileSizeBytesAsDouble(double* bytes) override;
    HRESULT get_AlternateImageFileSizeBytes(std::uint64_t* bytes) override;
    HRESULT get_AlternateImageFileSizeBytesAsDouble(double* bytes) override;
    HRESULT get_UnitPrice(Money* price) override;
    HRESULT get_TotalPrice(Money* price) override;
    HRESULT get_RoundedTotalPrice(LONG nRound1000th, Money* price) override;
    HRESULT get_QuantityPrice(Money* price) override;
    HRESULT put_ImageWidth(ULONG width) override;
    HRESULT get_ImageWidth(ULONG* width) override;
    HRESULT put_ImageHeight(ULONG height) override;
    HRESULT get_ImageHeight(ULONG* height) override;
    HRESULT put_ImageQualityIndex(ULONG index) override;
    HRESULT get_ImageQualityIndex(ULONG* index) override;
    HRESULT put_VariableWidth(LONG value) override;
    HRESULT get_VariableWidth(LONG* value) override;
    HRESULT put_WhiteBorders(LONG value) override;
    HRESULT get_WhiteBorders(LONG* value) override;
    HRESULT put_DisplayName(const std::string& name) override;
    HRESULT get_DisplayName(std::string* name) override;

    // ILumetraItemInternal
    HRESULT SetServerImageName(const std::string& name) override;
    HRESULT SetOrder(ILumetraOrder* order) override;
    HRESULT GetClipRect(RECT* rect) override;
    HRESULT SetClipRect(const RECT* rect) override;
    HRESULT GetClipRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetClipRectXYWH(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetCanvasRect(RECT* rect) override;
    HRESULT SetCanvasRect(const RECT* rect) override;
    HRESULT GetCanvasRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetCanvasRectXYWH(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetClientImageId(std::string* id) override;
    HRESULT SetClientImageId(const std::string& id) override;
    HRESULT GetRotation(LONG* degrees) override;
    HRESULT SetRotation(LONG degrees) override;

private:
    struct ImageFile {
        std::optional<std::string> path;
        std::uint64_t size = 0;
    };

    HRESULT SetPath(const std::string& value, bool alternate, ImageFile* file);
    static HRESULT GetPath(const ImageFile& file, std::string* path);
    // The order the item was added to, or null (never added, or gone).
    ComPtr<ILumetraOrder> Order() const;
    // Product and order for a price, with their errors reported.
    HRESULT PriceSources(ComPtr<ILumetraProductInternal>* product, ComPtr<ILumetraOrder>* order);

    ComPtr<ILumetraProduct> product_;
    LONG quantity_ = 1;
    LONG optimizationCode_ = ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION;
    ULONG imageWidth_ = 0;
    ULONG imageHeight_ = 0;
    ULONG imageQualityIndex_ = 0;
    LONG variableWidth_ = 0;
    LONG whiteBorders_ = 0;
    ImageFile image_;
    ImageFile alternate_;
    std::string displayName_;
    RECT clip_;
    RECT canvas_;
    LONG rotation_ = 0;

    // Order: a link to one of this module's orders, or a reference to a
    // foreign one (which cannot hold us in a cycle of ours).
    bool inOrder_ = false;
    OrderRef orderLink_;
    ComPtr<ILumetraOrder> foreignOrder_;

    // Read and written by upload threads as well.
    mutable std::mutex mutex_;
    std::string clientImageId_;
    std::optional<std::string> serverImageName_;
};

// The class factory of the module.
HRESULT CreateItemObject(const IID& iid, void** object);

} // namespace lumetra::net
