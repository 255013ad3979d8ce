// The order: assembled on the client, priced and placed by the service
// through its connection, and the owner of its items' upload.
#pragma once

#include "ConnectionInternal.h"
#include "lumetra/Object.h"
#include "lumetra/net/LumetraOrder.h"
#include "order/OrderInternal.h"
#include "upload/UploadRun.h"
#include "xml/XmlDocument.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumetra::net {

class CLumetraOrder final
    : public Object<CLumetraOrder, ILumetraOrder, ILumetraUploadStatus, ILumetraOrderInternal> {
public:
    CLumetraOrder();
    ~CLumetraOrder() override;

    // ILumetraOrder
    HRESULT Calculate() override;
    HRESULT Start() override;
    HRESULT VerifyCC() override;
    HRESULT UploadImages(LONG* lpUploadCount) override;
    HRESULT UploadImagesEx(LONG* lpUploadCount, ILumetraUploadProgressCB* pProgressCallBack,
                           ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                           LONG nSecondsBetweenRetries, LONG_PTR lParam) override;
    HRESULT UploadImagesAsync(LONG* lpUploadCount, ILumetraUploadProgressCB* pProgressCallBack,
                              ILumetraItemUploadCB* pUploadCallback, LONG nRetries,
                              LONG nSecondsBetweenRetries, LONG_PTR lParam,
                              ILumetraUploadStatus** ppStatus) override;
    HRESULT Confirm() override;
    HRESULT Clear() override;
    HRESULT Cancel() override;
    HRESULT get_Connection(ILumetraConnection** connection) override;
    HRESULT put_Connection(ILumetraConnection* connection) override;
    HRESULT get_DeliveryMethod(ILumetraDeliveryMethod** method) override;
    HRESULT put_DeliveryMethod(ILumetraDeliveryMethod* method) override;
    HRESULT get_PaymentMethod(ILumetraPaymentMethod** method) override;
    HRESULT put_PaymentMethod(ILumetraPaymentMethod* method) override;
    HRESULT get_Customer(ILumetraCustomer** customer) override;
    HRESULT put_Customer(ILumetraCustomer* customer) override;
    HRESULT get_ID(std::string* id) override;
    HRESULT get_Currency(std::string* currency) override;
    HRESULT get_TotalPrice(Money* price) override;
    HRESULT get_TaxDescription(std::string* text) override;
    HRESULT get_TaxRate(Money* rate) override;
    HRESULT get_TaxAmount(Money* amount) override;
    HRESULT get_DeliveryPrice(Money* price) override;
    HRESULT get_DeliveryMethodName(std::string* name) override;
    HRESULT get_PromoDiscountAmount(Money* amount) override;
    HRESULT get_PromoDescription(std::string* text) override;
    HRESULT get_CreditCard(ILumetraCreditCard** card) override;
    HRESULT put_CreditCard(ILumetraCreditCard* card) override;
    HRESULT get_Items(ILumetraItemsCollection** items) override;
    HRESULT get_IsMixed(VARIANT_BOOL* mixed) override;
    HRESULT get_Breakdown(ILumetraOrderBreakdownCollection** breakdown) override;
    HRESULT CancelUpload() override;
    HRESULT Resume(const std::string& orderId) override;

    // ILumetraUploadStatus
    HRESULT get_Status(LUMETRA_UPLOADSTATUS* status) override;
    HRESULT Wait(LONG nMaxWaitTimeMs, LUMETRA_UPLOADSTATUS* status) override;

    // ILumetraOrderInternal
    HRESULT SetCalculationDocument(const XmlDocument& document) override;
    HRESULT SetStartDocument(const XmlDocument& document) override;
    HRESULT SetItemsDocument(const XmlDocument& document) override;
    HRESULT GetProductQuantity(LONG productId, LONG* quantity) override;
    HRESULT GetLink(OrderRef* link) override;

    // The item list, for its views.
    const std::vector<ComPtr<ILumetraItem>>& items() const { return items_; }
    // Appends an item that has a product and makes this order its order.
    HRESULT AddItem(ILumetraItem* item);
    void ClearItems() { items_.clear(); }

private:
    // What a background run and the order's status getters share.
    struct UploadState {
        std::mutex mutex;
        std::condition_variable ended;
        bool running = false;
        LUMETRA_UPLOADSTATUS status = LUMETRAUPLOADSTATUS_DONE;
        HRESULT result = S_OK;
    };

    // The connection, or 16774 reported.
    HRESULT RequireConnection();
    // A delivery or payment method put: sent at once while started.
    template <class Method>
    HRESULT ChangeMethod(ComPtr<Method>& field, Method* method,
                         HRESULT (ILumetraConnectionInternal::*send)(ILumetraOrder*));
    // Checks shared by the upload entry points, each with its message.
    HRESULT CheckHasId();
    HRESULT CheckHasItems();
    HRESULT CheckNoBackgroundRun();
    UploadRun MakeRun(ILumetraUploadProgressCB* progress, ILumetraItemUploadCB* itemCallback,
                      LONG retries, LONG seconds, LONG_PTR lParam);
    void JoinFinishedRun();

    // Readers of the calculation document: `current` asks for a calculation
    // that no later change has outdated.
    HRESULT CalculatedText(const char* path, bool current, bool required, std::string* out);
    HRESULT CalculatedMoney(const char* path, bool current, Money* out);
    HRESULT RequireCalculation(bool current);
    // The product ids of the listed items, in list order.
    HRESULT ListedProducts(std::vector<std::pair<LONG, LONG>>* productQuantities);

    OrderRef link_;
    ComPtr<ILumetraConnection> connection_;
    ComPtr<ILumetraConnectionInternal> connectionInternal_;
    bool needsCalculation_ = false;
    bool started_ = false;
    ComPtr<ILumetraCustomer> customer_;
    ComPtr<ILumetraPaymentMethod> paymentMethod_;
    ComPtr<ILumetraDeliveryMethod> deliveryMethod_;
    ComPtr<ILumetraCreditCard> creditCard_;
    XmlDocument calculation_;
    XmlDocument start_;
    std::vector<ComPtr<ILumetraItem>> items_;

    std::shared_ptr<UploadState> upload_ = std::make_shared<UploadState>();
    // Shared with the run going on, which may be on other threads.
    std::shared_ptr<UploadCancel> cancel_ = std::make_shared<UploadCancel>();
    std::thread uploadThread_;
};

// The class factory of the module.
HRESULT CreateOrderObject(const IID& iid, void** object);

} // namespace lumetra::net
