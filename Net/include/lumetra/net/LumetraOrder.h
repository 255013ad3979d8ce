// Lumetra.Net orders: the order with its items and credit card, the price
// breakdown of a calculation, the upload of the items' images and the two
// callback interfaces an uploading caller implements.
//
// Text is UTF-8. Text results are copies owned by the caller; object results
// carry one reference owned by the caller. Truth values are VARIANT_BOOL.
#pragma once

#include "lumetra/Geometry.h"
#include "lumetra/net/LumetraNet.h"

#include <cstdint>
#include <string>

namespace lumetra::net {

inline constexpr CLSID CLSID_LumetraOrder = MakeGuid("0C14285E-4967-402A-B916-4A0B27333C2C");
inline constexpr const char* kOrderProgId = "Lumetra.Net.Order.1";
inline constexpr CLSID CLSID_LumetraItem = MakeGuid("86F2C975-C9D2-4D9B-8E57-22944FD0A14C");
inline constexpr const char* kItemProgId = "Lumetra.Net.Item.1";
inline constexpr CLSID CLSID_LumetraCreditCard = MakeGuid("65F4B02A-7932-48C1-9292-2B4618164EE9");
inline constexpr const char* kCreditCardProgId = "Lumetra.Net.CreditCard.1";

inline constexpr LONG ZORV2_IMAGE_OPTIMIZATION_NONE = 0;
inline constexpr LONG ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION = 1;
inline constexpr LONG ZORV2_CREDIT_CARD_MAX_NUMBER_LEN = 30;
inline constexpr LONG ZORV2_CREDIT_CARD_MAX_NAME_LEN = 250;

// A caller's value handed back unchanged to every upload callback.
using LONG_PTR = std::intptr_t;

enum LUMETRA_UPLOADSTATUS : LONG {
    LUMETRAUPLOADSTATUS_PENDING = 0,
    LUMETRAUPLOADSTATUS_DONE = 1,
};

using lumetra::RECT;

class ILumetraItem;
class ILumetraItemsCollection;
class ILumetraCreditCard;
class ILumetraOrderBreak;
class ILumetraOrderBreakdownCollection;
class ILumetraUploadStatus;
class ILumetraUploadProgressCB;
class ILumetraItemUploadCB;

class ILumetraOrder : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("06F37226-BEAB-4DE0-B42E-5279C7DA9229");

    // Prices the order on the service.
    virtual HRESULT Calculate() = 0;
    // Creates the order on the service and sends its items.
    virtual HRESULT Start() = 0;
    virtual HRESULT VerifyCC() = 0;
    // Uploads every item's image on the calling thread, without callbacks.
    virtual HRESULT UploadImages(LONG* lpUploadCount) = 0;
    // Uploads on the calling thread with callbacks; the thread's messages keep
    // flowing. The outcome comes through the callbacks and the count: the
    // call itself succeeds once the run could begin.
    virtual HRESULT UploadImagesEx(LONG* lpUploadCount, ILumetraUploadProgressCB* pProgressCallBack,
                                   ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                                   LONG nSecondsBetweenRetries, LONG_PTR lParam) = 0;
    // As UploadImagesEx on a background thread; follow it through the
    // callbacks or the status object.
    virtual HRESULT UploadImagesAsync(LONG* lpUploadCount,
                                      ILumetraUploadProgressCB* pProgressCallBack,
                                      ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                                      LONG nSecondsBetweenRetries, LONG_PTR lParam,
                                      ILumetraUploadStatus** ppStatus) = 0;
    virtual HRESULT Confirm() = 0;
    // Empties the order on the service and here.
    virtual HRESULT Clear() = 0;
    virtual HRESULT Cancel() = 0;
    virtual HRESULT get_Connection(ILumetraConnection** connection) = 0;
    virtual HRESULT put_Connection(ILumetraConnection* connection) = 0;
    virtual HRESULT get_DeliveryMethod(ILumetraDeliveryMethod** method) = 0;
    virtual HRESULT put_DeliveryMethod(ILumetraDeliveryMethod* method) = 0;
    virtual HRESULT get_PaymentMethod(ILumetraPaymentMethod** method) = 0;
    virtual HRESULT put_PaymentMethod(ILumetraPaymentMethod* method) = 0;
    virtual HRESULT get_Customer(ILumetraCustomer** customer) = 0;
    virtual HRESULT put_Customer(ILumetraCustomer* customer) = 0;
    virtual HRESULT get_ID(std::string* id) = 0;
    virtual HRESULT get_Currency(std::string* currency) = 0;
    virtual HRESULT get_TotalPrice(Money* price) = 0;
    virtual HRESULT get_TaxDescription(std::string* text) = 0;
    // A percentage: 7.6 for 7.6 %.
    virtual HRESULT get_TaxRate(Money* rate) = 0;
    virtual HRESULT get_TaxAmount(Money* amount) = 0;
    virtual HRESULT get_DeliveryPrice(Money* price) = 0;
    virtual HRESULT get_DeliveryMethodName(std::string* name) = 0;
    virtual HRESULT get_PromoDiscountAmount(Money* amount) = 0;
    virtual HRESULT get_PromoDescription(std::string* text) = 0;
    virtual HRESULT get_CreditCard(ILumetraCreditCard** card) = 0;
    // None clears the card.
    virtual HRESULT put_CreditCard(ILumetraCreditCard* card) = 0;
    virtual HRESULT get_Items(ILumetraItemsCollection** items) = 0;
    // More than one product among the items.
    virtual HRESULT get_IsMixed(VARIANT_BOOL* mixed) = 0;
    virtual HRESULT get_Breakdown(ILumetraOrderBreakdownCollection** breakdown) = 0;
    // Ends the upload run going on (UploadImagesAsync, UploadImagesEx or
    // UploadImages, whatever thread it is on) within about a second: the
    // transfer under way or the pause before a retry stops, no further item
    // starts, and the run ends with E_ABORT through OnPostItemUpload and
    // OnEndUpload. Follow the end with the status's Wait. S_OK also when no
    // run is going on. Releasing the order's last reference does the same
    // and waits for the end.
    virtual HRESULT CancelUpload() = 0;
    // Takes up an order the service started earlier, perhaps in another session of the same
    // customer: `ID` then answers `orderId` and the order counts as started, so that the
    // images of the items added to it are uploaded and it is confirmed or cancelled. Those
    // items are not sent to the service again (they are already part of its order).
    // E_INVALIDARG for an empty identifier or one of other characters than letters, digits
    // and '-'; 16405 while an upload runs.
    virtual HRESULT Resume(const std::string& orderId) = 0;
};

// The state of a background upload (UploadImagesAsync), on the order object.
class ILumetraUploadStatus : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("60E7A898-9951-420C-AE21-6FC7BCF274D6");

    virtual HRESULT get_Status(LUMETRA_UPLOADSTATUS* status) = 0;
    // Waits while a background run goes on, at most `nMaxWaitTimeMs`, and
    // gives the status then.
    virtual HRESULT Wait(LONG nMaxWaitTimeMs, LUMETRA_UPLOADSTATUS* status) = 0;
};

// One print: an image file on one product in a quantity.
class ILumetraItem : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("12D821F0-DCF3-413E-BA6A-6FB6D3BF5DE1");

    virtual HRESULT get_Product(ILumetraProduct** product) = 0;
    virtual HRESULT put_Product(ILumetraProduct* product) = 0;
    virtual HRESULT get_Quantity(LONG* quantity) = 0;
    virtual HRESULT put_Quantity(LONG quantity) = 0;
    virtual HRESULT get_OptimizationCode(LONG* code) = 0;
    virtual HRESULT put_OptimizationCode(LONG code) = 0;
    // S_FALSE and empty text when none is set.
    virtual HRESULT get_ImagePathName(std::string* path) = 0;
    // The file must exist; its size is taken now.
    virtual HRESULT put_ImagePathName(const std::string& path) = 0;
    virtual HRESULT get_AlternateImagePathName(std::string* path) = 0;
    // A prepared file to send instead of the original; empty text clears it.
    virtual HRESULT put_AlternateImagePathName(const std::string& path) = 0;
    // The image server's name for the uploaded file; S_FALSE before the upload.
    virtual HRESULT get_ServerImageName(std::string* name) = 0;
    virtual HRESULT get_ImageFileSizeBytes(std::uint64_t* bytes) = 0;
    virtual HRESULT get_ImageFileSizeBytesAsDouble(double* bytes) = 0;
    virtual HRESULT get_AlternateImageFileSizeBytes(std::uint64_t* bytes) = 0;
    virtual HRESULT get_AlternateImageFileSizeBytesAsDouble(double* bytes) = 0;
    // The product's base unit price.
    virtual HRESULT get_UnitPrice(Money* price) = 0;
    // Quantity times QuantityPrice.
    virtual HRESULT get_TotalPrice(Money* price) = 0;
    // TotalPrice rounded to steps of `nRound1000th` thousandths, halves up.
    virtual HRESULT get_RoundedTotalPrice(LONG nRound1000th, Money* price) = 0;
    // The unit price at the quantity of this product over the whole order.
    virtual HRESULT get_QuantityPrice(Money* price) = 0;
    virtual HRESULT put_ImageWidth(ULONG width) = 0;
    virtual HRESULT get_ImageWidth(ULONG* width) = 0;
    virtual HRESULT put_ImageHeight(ULONG height) = 0;
    virtual HRESULT get_ImageHeight(ULONG* height) = 0;
    virtual HRESULT put_ImageQualityIndex(ULONG index) = 0;
    virtual HRESULT get_ImageQualityIndex(ULONG* index) = 0;
    virtual HRESULT put_VariableWidth(LONG value) = 0;
    virtual HRESULT get_VariableWidth(LONG* value) = 0;
    virtual HRESULT put_WhiteBorders(LONG value) = 0;
    virtual HRESULT get_WhiteBorders(LONG* value) = 0;
    virtual HRESULT put_DisplayName(const std::string& name) = 0;
    virtual HRESULT get_DisplayName(std::string* name) = 0;
};

// The item's geometry and identity, for the program's upload preparation.
class ILumetraItemInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("99D5973C-4F9B-4140-ABFB-D2E52EE9F14E");

    virtual HRESULT SetServerImageName(const std::string& name) = 0;
    virtual HRESULT SetOrder(ILumetraOrder* order) = 0;
    virtual HRESULT GetClipRect(RECT* rect) = 0;
    virtual HRESULT SetClipRect(const RECT* rect) = 0;
    virtual HRESULT GetClipRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT SetClipRectXYWH(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetCanvasRect(RECT* rect) = 0;
    virtual HRESULT SetCanvasRect(const RECT* rect) = 0;
    virtual HRESULT GetCanvasRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT SetCanvasRectXYWH(LONG left, LONG top, LONG width, LONG height) = 0;
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", made on first use and kept.
    virtual HRESULT GetClientImageId(std::string* id) = 0;
    // Gives the item the name its image had when its order was started (a resumed order),
    // so that its upload reaches the same print. E_INVALIDARG unless `id` has the form
    // GetClientImageId gives.
    virtual HRESULT SetClientImageId(const std::string& id) = 0;
    // How far the user turned the photo clockwise (0, 90, 180 or 270): its print file is
    // made from the turned photo, and the clip and canvas are of the turned photo. Any
    // other value is E_INVALIDARG and keeps the turn.
    virtual HRESULT GetRotation(LONG* degrees) = 0;
    virtual HRESULT SetRotation(LONG degrees) = 0;
};

// A view of an order's items with its own cursor.
class ILumetraItemsCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("F9AF029D-92D8-4EE1-A438-7D03CCE2C119");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraItem** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraItem** item) = 0;
    virtual HRESULT get_Next(ILumetraItem** item) = 0;
    virtual HRESULT Reset() = 0;
    // Appends an item that has a product to the order.
    virtual HRESULT Add(ILumetraItem* item) = 0;
    virtual HRESULT Clear() = 0;
};

class ILumetraCreditCard : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("137A2D85-4595-44EA-98B4-85CE3987730C");

    virtual HRESULT get_Number(std::string* number) = 0;
    // Checked with the Luhn rule; only the digits are kept.
    virtual HRESULT put_Number(const std::string& number) = 0;
    virtual HRESULT get_ExpMonth(LONG* month) = 0;
    virtual HRESULT put_ExpMonth(LONG month) = 0;
    virtual HRESULT get_ExpYear(LONG* year) = 0;
    // Two digits; 2009 and 9 alike.
    virtual HRESULT put_ExpYear(LONG year) = 0;
    virtual HRESULT get_NameOnCard(std::string* name) = 0;
    virtual HRESULT put_NameOnCard(const std::string& name) = 0;
};

// The rows of the service's price calculation, as it sent them.
class ILumetraOrderBreakdownCollection : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("1F555722-D219-4DF0-B89E-EBDF93FE1931");

    virtual HRESULT get__NewEnum(IEnumVARIANT** enumerator) = 0;
    virtual HRESULT get_Item(LONG index, ILumetraOrderBreak** row) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_First(ILumetraOrderBreak** row) = 0;
    virtual HRESULT get_Next(ILumetraOrderBreak** row) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Find(ILumetraProduct* product, ILumetraOrderBreak** row) = 0;
    virtual HRESULT FindProductID(LONG productId, ILumetraOrderBreak** row) = 0;
};

class ILumetraOrderBreak : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("63BD485B-491D-474E-BCCA-731EF90F1F02");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_Quantity(LONG* quantity) = 0;
    virtual HRESULT get_UnitPrice(Money* price) = 0;
    virtual HRESULT get_TotalPrice(Money* price) = 0;
    virtual HRESULT get_Product(ILumetraProduct** product) = 0;
    virtual HRESULT get_ProductID(LONG* id) = 0;
};

// Progress of an upload run; called on the thread that runs the item loop
// (the caller's for UploadImagesEx, a background thread for
// UploadImagesAsync). Byte figures count the original images' sizes. A
// failure from OnBeginUpload or OnProgress stops the run with E_ABORT.
class ILumetraUploadProgressCB : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("905F16BE-8A71-41A2-B779-BB672273EB0B");

    virtual HRESULT OnBeginUpload(ULONG nImageCount, std::uint64_t nTotalBytes,
                                  LONG_PTR lParam) = 0;
    virtual HRESULT OnProgress(ULONG nUploadCount, std::uint64_t nBytesUploaded,
                               std::uint64_t nTotalBytes, LONG_PTR lParam) = 0;
    virtual HRESULT OnEndUpload(ULONG nUploadCount, HRESULT hrCompletionStatus,
                                LONG_PTR lParam) = 0;
};

// Called on each item's own upload thread, just before and after its image
// is sent. OnPreItemUpload may prepare a file and set it as the item's
// alternate image; a failure other than E_NOTIMPL skips the item and ends
// the run.
class ILumetraItemUploadCB : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("4A86C26D-5FCB-43B1-AE5F-11F3E106434A");

    virtual HRESULT OnPreItemUpload(ILumetraOrder* pOrder, ILumetraItem* pItem,
                                    LONG_PTR lParam) = 0;
    virtual HRESULT OnPostItemUpload(ILumetraOrder* pOrder, ILumetraItem* pItem,
                                     HRESULT hrUploadResult, LONG_PTR lParam) = 0;
};

} // namespace lumetra::net
