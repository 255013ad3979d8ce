// The connection: entry point of the object model. It discovers the
// service's script bases, caches the reference documents, and runs every
// request of the protocol through one request cycle.
#pragma once

#include "ConnectionInternal.h"
#include "channel/Url.h"
#include "http/HttpRequest.h"
#include "lumetra/Object.h"
#include "lumetra/net/LumetraFormData.h"
#include "session/KeepAliveWorker.h"
#include "upload/UploadStatistics.h"
#include "xml/XmlDocument.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumetra::net {

class CLumetraConnection final
    : public Object<CLumetraConnection, ILumetraConnection, ILumetraConnectionInternal> {
public:
    static constexpr int kProtocolVersion = 20;

    CLumetraConnection();
    ~CLumetraConnection() override;

    // ILumetraConnection
    HRESULT Open(const std::string& bstrRootServer, LONG lOemID, VARIANT_BOOL fUseTestServer,
                 const std::string& bstrUserAgentSuffix) override;
    HRESULT Login(const std::string& accountName, const std::string& password,
                  ILumetraService* service, LONG softwareId, const std::string& clientVersion,
                  ILumetraServiceLanguage* language) override;
    HRESULT Logout() override;
    HRESULT FindCustomer(const std::string& userName, const std::string& password,
                         ILumetraCustomer** customer) override;
    HRESULT CheckPromoCode(ILumetraCustomer* customer, std::string* result) override;
    HRESULT get_LastZORVStatus(LONG* status) override;
    HRESULT get_Countries(ILumetraCountriesCollection** countries) override;
    HRESULT get_Services(ILumetraServicesCollection** services) override;
    HRESULT get_ProductGroups(ILumetraProductGroupsCollection** groups) override;
    HRESULT get_Products(ILumetraProductsCollection** products) override;
    HRESULT get_PaymentMethods(ILumetraPaymentMethodsCollection** methods) override;
    HRESULT get_DeliveryMethods(ILumetraDeliveryMethodsCollection** methods) override;
    HRESULT get_SessionID(std::string* id) override;
    HRESULT get_ClientSoftwareVersion(std::string* version) override;
    HRESULT get_ServerInfoText(std::string* text) override;
    HRESULT get_ServerInfoTextAction(LONG* action) override;
    HRESULT get_ImageServer(std::string* server) override;
    HRESULT get_CommerceServer(std::string* server) override;
    HRESULT get_Currency(std::string* currency) override;
    HRESULT put_KeepAliveIntervalMinutes(LONG minutes) override;
    HRESULT get_KeepAliveIntervalMinutes(LONG* minutes) override;
    HRESULT get_IsOpen(VARIANT_BOOL* open) override;
    HRESULT get_IsLoggedIn(VARIANT_BOOL* loggedIn) override;
    HRESULT get_WebUploadTheme(std::string* theme) override;
    HRESULT get_WhatsNewURL(std::string* url) override;
    HRESULT get_ClientUpgradeURL(std::string* url) override;
    HRESULT get_NewClientSetupURL(std::string* url) override;
    HRESULT get_NewClientPackageSizeBytes(LONG* bytes) override;
    HRESULT get_ForceUpdate(VARIANT_BOOL* force) override;
    HRESULT get_CurrentService(ILumetraService** service) override;
    HRESULT get_CurrentServiceLanguage(ILumetraServiceLanguage** language) override;

    // ILumetraConnectionInternal
    HRESULT CreateCustomer(ILumetraCustomer* customer) override;
    HRESULT UpdateCustomer(ILumetraCustomer* customer) override;
    HRESULT CalculateOrder(ILumetraOrder* order) override;
    HRESULT StartOrder(ILumetraOrder* order) override;
    HRESULT ClearOrder(ILumetraOrder* order) override;
    HRESULT ConfirmOrder(ILumetraOrder* order) override;
    HRESULT CancelOrder(ILumetraOrder* order) override;
    HRESULT SetDeliveryMethod(ILumetraOrder* order) override;
    HRESULT SetPaymentMethod(ILumetraOrder* order) override;
    HRESULT VerifyCC(ILumetraOrder* order) override;
    HRESULT AddOrderItems(ILumetraOrder* order) override;
    HRESULT UploadItemImage(ILumetraItem* item) override;
    HRESULT UploadItemImageEx(ILumetraItem* item, LONG retries,
                              LONG secondsBetweenRetries) override;
    HRESULT ResolveCountryName(const std::string& code, const std::string& language,
                               std::string* name) override;
    HRESULT FindCountry(const std::string& code, ILumetraCountry** country) override;
    HRESULT BeginUploadStatistics() override;
    HRESULT EndUploadStatistics() override;
    HRESULT GetOriginalBytes(std::uint64_t* bytes) override;
    HRESULT GetUploadedBytes(std::uint64_t* bytes) override;
    HRESULT GetUploadDuration(std::uint64_t* duration) override;
    HRESULT UploadItemImageCancellable(ILumetraItem* item, LONG retries, LONG secondsBetweenRetries,
                                       const UploadCancel* cancel,
                                       TransferMeter* meter = nullptr) override;

    // Downloads the logged-in service's catalogue; run by Login.
    HRESULT GetAllOptions();

private:
    enum class Base { Http, Https, Explicit };

    // One request of the protocol, as the request cycle needs it.
    struct Request {
        Request(const char* method, const char* name, std::string query = {},
                std::size_t queryLimit = kMaxUrlLength)
            : method(method), name(name), script(std::string(name) + ".cpl"),
              query(std::move(query)), queryLimit(queryLimit) {}

        const char* method; // reporting operation, "Open" or "GetCountries"
        const char* name;   // request name: root element of the answer
        std::string script; // "GetCountries.cpl"
        std::string query;  // "?oemid=5", inserted as it stands
        // Follows `query`: the part that holds a password or card data.
        SecretText secretQuery;
        std::size_t queryLimit;
        Base base = Base::Http;
        std::string explicitBase; // for Base::Explicit
        bool reportCreationFailure = false;
        bool accept100 = false; // status 100 passes as well as 0
        // A refusal by the service that the caller explains to the user in
        // its own words (a wrong promotion code): logged, without the box.
        bool boxServerStatus = true;
        bool repaintAfterSend = false;
        // A GET that only reads (a lookup, a login): safe to send again.
        bool retriedWhenUnsent = false;
        // A POST carries the encoder's body; a GET has none.
        ILumetraFormDataEncoder* body = nullptr;
        // The root element of the answer, when it is not the request name.
        const char* answerRoot = nullptr;
        // Sent instead of the connection's own, by threads other than the owner's.
        std::string userAgent;
        // Quoted by reports instead of the script, when the script's name
        // holds a secret.
        std::string reportedScript;
        // A script request ends within the configured deadline; an upload
        // has none.
        bool deadline = true;
        // Ends a transfer under way with E_ABORT once it turns true.
        const std::atomic<bool>* abortFlag = nullptr;
        TransferMeter* meter = nullptr;
    };

    // What the image upload reads of the session; taken at Login, dropped at
    // Logout, and held by every upload while it runs.
    struct UploadTarget {
        std::string imageServer;
        std::string sessionId;
        std::string userAgent;
    };

    // The frame of every operation that sends a request in a session: the
    // status of an earlier request is forgotten first, a missing session is
    // reported (16388) under `method`, and no exception leaves.
    HRESULT LoggedInRequest(const char* method, const std::function<HRESULT()>& body);
    // LoggedInRequest for an operation on an order, which must be given.
    HRESULT OrderRequest(const char* method, ILumetraOrder* order,
                         const std::function<HRESULT()>& body);
    // `transportFailed` (optional) tells whether the request failed before
    // any answer arrived: the one failure an upload tries again, since the
    // service cannot have taken the file.
    // A lookup (Request::retriedWhenUnsent) that never reached the service,
    // refused or reset before any answer as a restarting service does, is
    // sent once more after kRetryPause; nothing that changes an order is.
    HRESULT RunRequest(const Request& request, XmlDocument* answer,
                       bool* transportFailed = nullptr);
    HRESULT RunRequestOnce(const Request& request, XmlDocument* answer, bool* transportFailed,
                           bool* unsent);
    // The encoder of a POST body, or 16392 reported.
    HRESULT NewEncoder(const char* method, ComPtr<ILumetraFormDataEncoder>* encoder);
    // Stores a promotion description from an order answer in the customer.
    HRESULT HandOverPromoDescription(ILumetraCustomer* customer, const std::string& description);
    // A GET on the HTTP base with `?sid=..&orderid=..` and `extra` after it.
    HRESULT RunOrderRequest(ILumetraOrder* order, const char* method, const char* name,
                            const std::string& extra, std::size_t queryLimit);
    // SetDeliveryMethod and SetPaymentMethod: the order's chosen method, by
    // its id under `key`.
    template <class Method>
    HRESULT SendOrderMethod(ILumetraOrder* order, const char* name,
                            HRESULT (ILumetraOrder::*get)(Method**), int unavailableMessage,
                            const char* key);
    HRESULT UploadItemImageOnce(const UploadTarget& target, ILumetraItem* item,
                                const UploadCancel& cancel, TransferMeter* meter,
                                bool* transportFailed);
    std::shared_ptr<const UploadTarget> CurrentUploadTarget() const;
    HRESULT GetCountries();
    HRESULT GetServices(LONG oemId);
    HRESULT InternalUpdateCustomer(ILumetraCustomer* customer, bool create);
    void StopKeepAlive();
    // Session getters: a copy of a field, only while logged in.
    template <class T> HRESULT SessionField(const T& field, const char* method, T* out);
    const std::string& UserAgent();

    // Reporting: box, log line and error information.
    void ReportError(const char* method, int site, const std::string& message, bool box = true,
                     LONG serviceStatus = 0);
    void ReportHttpError(long status, const std::string& reason, const std::string& url,
                         const char* method, int site);
    void ReportServerStatus(LONG status, const std::string& requestName, const char* method,
                            int site, bool box = true);
    void ReportMessage(int messageId, const char* method, int site);

    // Getters over the cached documents.
    template <class Collection, class Interface>
    HRESULT MakeCollection(const XmlDocument& document, int missingMessage, const char* method,
                           const char* elementsPath, const char* containerPath, Interface** out);
    HRESULT OptionsText(const char* path, const char* method, std::string* out);

    ConnectionRef link_;
    bool isOpen_ = false;
    bool isLoggedIn_ = false;
    std::string httpBase_;
    std::string httpsBase_;
    std::string userAgentSuffix_;
    std::optional<std::string> userAgent_;
    LONG oemId_ = 0;
    // Written by upload threads as well.
    std::atomic<LONG> lastZorvStatus_{0};
    XmlDocument servicesDocument_;
    XmlDocument countriesDocument_;
    XmlDocument optionsDocument_;

    // Session.
    std::string sessionId_;
    std::string clientSoftwareVersion_;
    LONG softwareVersionAction_ = 0;
    std::string serverInfoText_;
    std::string whatsNewUrl_;
    std::string clientUpgradeUrl_;
    std::string newClientSetupUrl_;
    LONG newClientPackageSizeBytes_ = 0;
    bool forceUpdate_ = false;
    std::string imageServer_;
    ComPtr<ILumetraService> currentService_;
    ComPtr<ILumetraServiceLanguage> currentLanguage_;
    // Shared with the keep-alive worker, which reads it before every wait.
    std::shared_ptr<std::atomic<LONG>> keepAliveInterval_ = std::make_shared<std::atomic<LONG>>(8);
    std::unique_ptr<KeepAliveWorker> keepAlive_;

    mutable std::mutex uploadTargetMutex_;
    std::shared_ptr<const UploadTarget> uploadTarget_;
    UploadStatistics statistics_;
};

} // namespace lumetra::net
