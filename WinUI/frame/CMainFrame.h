// The main window of one session ("Lumetra_MainFrame"): menus, tool bar with
// the working animation, the work area with the bottom tab bar, the status
// bar with the running price estimate, and every command with its enabling
// rule. It holds the session's connection and order once the session start
// hands them over, and its frame settings group from creation to
// destruction.
#pragma once

#include "checkout/CheckoutContext.h"
#include "chrome/CUpdateNotice.h"
#include "frame/CPriceEstimator.h"
#include "orbisend/ordering/OrderRecord.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsLocation.h"
#include "workspace/IWorkspaceItems.h"
#include "workspace/WorkAreaStore.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <lumetra/net/LumetraOrder.h>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace orbisend {

class CCheckoutWizard;
class CameraImport;
class CFileExplorerForm;
class CLumetraBottomTabBar;
class CLumetraWorkingAnimation;
class CSessionNotice;
class CStartPage;
class CUnfinishedOrderNotice;
class RemovableMediaMonitor;
class SystemRemovableCheck;
class CThumbnailLoader;
class CWinUIView;
class ResourceModule;
struct AppSettings;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 578;
    static constexpr int kRecalculationDelayMs = 750;

    // Working copies of pictures on removable media go to `workingFolder`.
    // `items` may be null: the frame then uses the work area's items.
    CMainFrame(const ResourceModule& module, SettingsLocation location, AppSettings* appSettings,
               std::string languageCode, std::filesystem::path workingFolder = {},
               IWorkspaceItems* items = nullptr);
    ~CMainFrame() override;

    // The session the session start made; an empty connection clears it.
    struct Session {
        lumetra::ComPtr<lumetra::net::ILumetraConnection> connection;
        lumetra::ComPtr<lumetra::net::ILumetraOrder> order;
        std::string currency;
        std::string webPage;
        bool upgradeAnnounced = false;
        bool upgradeForced = false;
        // The program's identity for the help addresses.
        std::uint32_t softwareId = 0;
        std::string clientVersion;
        std::string rootServer; // for the order history
    };
    void SetSession(Session session);
    void ClearSession();
    // The session start ended without a session: the bar above the work
    // area says `text` and offers to choose another service, and to sign
    // in again where `canRetry`. Gone with the next session start.
    void OfferWayOn(const QString& text, bool canRetry);
    CSessionNotice* SessionNotice() const { return sessionNotice_; }
    // Once the start has its session: the bar above the work area names the unfinished orders
    // of this computer one after the other, newest first, each with Resume (as the order
    // history's), Later (offered again at the next start) and Do not offer again. Orders the
    // user dismissed before are left out (CMainFrameResumeOffer.cpp).
    void OfferUnfinishedOrders();
    CUnfinishedOrderNotice* UnfinishedOrderNotice() const { return unfinishedNotice_; }
    const Session& CurrentSession() const { return session_; }
    lumetra::net::ILumetraConnection* Connection() const { return session_.connection.Get(); }
    lumetra::net::ILumetraOrder* Order() const { return session_.order.Get(); }
    const std::string& Currency() const { return session_.currency; }

    FrameSettings& Settings() { return settings_; }
    void LoadFrameSettings();
    void SaveFrameSettings();

    IWorkspaceItems& Items() { return *items_; }
    // Closes at once: the items go without the question.
    void CloseWithoutQuestion();

    // Keeps the work area in the working folder for the next start, after
    // taking back what an ended run left there (`saved`, of which
    // `fromCopies` came from the working copies of a state in `setAside`);
    // the status bar says so when something came back or was set aside.
    void KeepWork(std::vector<SavedItem> saved, std::vector<SetAsideState> setAside = {},
                  int fromCopies = 0);
    // The work area stays kept as it is now for the next start, whatever
    // the close removes: the program ends without the user closing the
    // window, or the user chose to keep the pictures.
    void KeepWorkForNextStart();
    // The work area was kept for the next start: its working folder stays.
    bool WorkKept() const { return workKept_; }
    QString RestoreNoteText() const;

    // Seconds the checkout's upload waits before trying a failed image again.
    void SetUploadRetryPause(int seconds) { uploadRetryPause_ = seconds; }
    // The checkout that follows a started, cancelled or confirmed one runs
    // in a new session.
    bool SessionRenewalPending() const { return renewSession_; }
    // The session start a checkout waits for failed or was replaced: the
    // checkout does not open later by itself.
    void ForgetPendingCheckout() { checkoutAfterSession_ = false; }

    // What item editors do after a change: restart the 750 ms wait.
    void ScheduleRecalculation();

    int BusyCount() const { return busyCount_; }
    QAction* Command(int id) const;
    // Refreshes every command's enabled and checked state.
    void UpdateCommandStates();
    QString ItemPaneText() const;
    QString EstimatePaneText() const;
    const CPriceEstimator& Estimator() const { return estimator_; }
    CLumetraBottomTabBar* BottomTabBar() const { return tabBar_; }
    CLumetraWorkingAnimation* WorkingAnimation() const { return animation_; }
    QWidget* WorkArea() const { return workArea_; }
    CStartPage* StartPage() const { return webPage_; }

    // The session announced a newer client that is not forced: a notice at
    // the bottom tab bar until a pane opens or closes, or the user closes it.
    void ShowUpdateNotice();
    CUpdateNotice* UpdateNotice() const { return updateNotice_; }
    // The FAQ page of the product web site, in the user's browser.
    void OpenFaq();
    CFileExplorerForm* FolderPane() const { return folderPane_; }
    CWinUIView* View() const { return view_; }
    // Puts the work pane left of the work area, the two in a splitter.
    void SetWorkPane(QWidget* pane);
    QWidget* WorkPane() const { return workPane_; }

signals:
    // The service selection was confirmed (or there is no connection to
    // choose from): the session must start again.
    void SessionRestartRequested();
    // The user asked to choose another service from the notice of a window
    // without a session: a session start that asks for it.
    void ServiceChoiceRequested();
    // SetSession or ClearSession changed the connection or the currency.
    void SessionChanged();
    void Closed();
    // The preferences changed the work area's display values in Settings().
    void DisplaySettingsChanged();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildCommands();
    void BuildMenus();
    void BuildToolBar();
    void ShowToolbarPictures();
    void BuildCentre();
    void BuildStatusBar();
    QAction* AddCommand(int id, const QKeySequence& shortcut = {});
    void Execute(int id);
    void OnRecalculationTimer();
    void OnEstimateFinished(const PriceEstimate& estimate);
    void OnSelectService();
    // The Checkout command (CMainFrameCheckout.cpp).
    void OnCheckout();
    // Names the pictures the order leaves out; true when the user goes on
    // without them.
    bool AcceptLeftOut(const std::vector<CheckoutItem>& items,
                       const std::vector<std::size_t>& leftOut);
    // After a confirmed order: its pictures go, after the question.
    void ClearOrderedItems(const std::vector<CheckoutItem>& items,
                           const std::vector<std::size_t>& leftOut);
    CheckoutContext MakeCheckoutContext();
    // A checkout that placed no order hands its promotion code on to the next one, which
    // may run in a new session whose customer has none.
    void KeepPromoCode(const CCheckoutWizard& wizard);
    void CarryPromoCode();
    // "Back to the pictures" cancelled the started order, or could not: the user hears which.
    void TellWhatBecameOfTheOrder(const CCheckoutWizard& wizard);
    // The order history (CMainFrameHistory.cpp): its window, resuming an unfinished order
    // through the upload page, and the photos of an order back into the work area.
    void OnOrderHistory();
    void ResumeOrder(const OrderRecord& order);
    std::string KeptCustomerPassword(const OrderRecord& record) const;
    void ConfirmResumed(lumetra::net::ILumetraOrder* order, const OrderRecord& record);
    void OrderAgain(const OrderRecord& order);
    void BuildUnfinishedOrderNotice();
    // The offer's next order, or the bar hidden when none is left; orders finished
    // meanwhile (from the order history) are no longer offered.
    void OfferNextUnfinished();
    void ResumeOffered();
    void DismissOffered();
    lumetra::HRESULT StoreCredentials(const std::string& userName, const std::string& password);
    void OnPreferences();
    // The desktop's file chooser: photos (several at once) or one folder.
    void OnAddPhotos(bool folder);
    // Cameras and phones (CMainFrameCamera.cpp): the tool bar button while
    // one is connected, and the import window.
    void BuildCamera();
    void OnImportCamera();
    // An information box above this window; the caption defaults to the program's.
    void ShowInformation(const QString& text, const QString& caption = {});
    void ShowWorkAreaMenu(const QPoint& globalPosition);
    // The work pane as wide as its content asks, within limits.
    void FitWorkPane();
    bool CanPaste() const;
    void ItemsChanged();
    QString Format(int id, const QString& a, const QString& b = {}) const;
    // What the status bar says of state files set aside; empty without.
    QString SetAsideNote(const std::vector<SetAsideState>& setAside, int fromCopies) const;
    void ShowRestoreNote(const QString& note);

    const ResourceModule& module_;
    SettingsLocation location_;
    AppSettings* appSettings_;
    std::string languageCode_;
    std::string promoCode_; // for the next checkout
    FrameSettings settings_;
    std::filesystem::path workingFolder_;
    std::shared_ptr<SystemRemovableCheck> removable_;
    std::unique_ptr<CThumbnailLoader> loader_;
    IWorkspaceItems* items_;
    Session session_;

    std::map<int, QAction*> commands_;
    QToolBar* toolBar_ = nullptr;
    QMenu* viewDropDown_ = nullptr;
    QWidget* workArea_ = nullptr;
    CWinUIView* view_ = nullptr;
    CStartPage* webPage_ = nullptr;
    CSessionNotice* sessionNotice_ = nullptr;
    CUnfinishedOrderNotice* unfinishedNotice_ = nullptr;
    // The unfinished orders still to be offered at this start, the one shown first.
    std::vector<OrderRecord> offered_;
    QPointer<CUpdateNotice> updateNotice_;
    QWidget* workPane_ = nullptr;
    QWidget* workPaneScroller_ = nullptr;
    CLumetraBottomTabBar* tabBar_ = nullptr;
    RemovableMediaMonitor* media_ = nullptr;
    CFileExplorerForm* folderPane_ = nullptr;
    CameraImport* cameras_ = nullptr;
    QAction* cameraButton_ = nullptr;
    QPointer<QWidget> cameraWindow_;
    CLumetraWorkingAnimation* animation_ = nullptr;
    QLabel* itemPane_ = nullptr;
    QLabel* estimatePane_ = nullptr;
    // What came back from the last session, until the work area is emptied.
    QLabel* restoreNote_ = nullptr;

    bool recalculationEnabled_ = true;
    QTimer recalculationTimer_;
    CPriceEstimator estimator_;
    int busyCount_ = 0;
    bool askOnClose_ = true;
    bool workKept_ = false;
    bool renewSession_ = false;
    bool checkoutAfterSession_ = false;
    int uploadRetryPause_ = 10;
};

} // namespace orbisend
