// Names of the stored values, area first.
#pragma once

namespace orbisend::names {

// These strings are the names written to disk. If one changes, a value saved under the old name is
// no longer found: QueryValue returns S_FALSE and a field bound through SettingsTable keeps its
// default. A new name must also pass SettingsFile::IsValidName, or SetValue refuses it and
// SettingsTable::Save stops before flushing.
inline constexpr const char* kDefaultQuantity = "Default.Quantity";
inline constexpr const char* kDefaultColorCorrection = "Default.ColorCorrection";
inline constexpr const char* kDefaultWhiteBorders = "Default.WhiteBorders";
inline constexpr const char* kDefaultUseVariableWidth = "Default.UseVariableWidth";
inline constexpr const char* kDefaultProductID = "Default.ProductID";
inline constexpr const char* kDefaultPaymentMethodID = "Default.PaymentMethodID";
inline constexpr const char* kPnPAutoNavigation = "PnP.AutoNavigation";
inline constexpr const char* kThumbnailsWriteShared = "Thumbnails.WriteShared";

inline constexpr const char* kUserServiceID = "User.ServiceID";
inline constexpr const char* kUserLanguageCode = "User.LanguageCode";
inline constexpr const char* kUserPassword = "User.Password";
inline constexpr const char* kUserName = "User.Name";
inline constexpr const char* kUserCountryCode = "User.CountryCode";

inline constexpr const char* kMainViewMode = "MainView.Mode";
inline constexpr const char* kMainViewZoomFactor = "MainView.ZoomFactor";
// The spelling "Canevas" is part of the stored name, so it has to stay as it is for saved values
// to be found.
inline constexpr const char* kMainViewCanevasAspectRatio = "MainView.CanevasAspectRatio";
inline constexpr const char* kMainViewDisplayQuantity = "MainView.DisplayQuantity";
inline constexpr const char* kMainViewDisplayProductName = "MainView.DisplayProductName";
inline constexpr const char* kMainViewDisplayPaperSize = "MainView.DisplayPaperSize";
inline constexpr const char* kMainViewDisplayIndicators = "MainView.DisplayIndicators";
inline constexpr const char* kMainViewDisplayTrimMargins = "MainView.DisplayTrimMargins";
inline constexpr const char* kMainViewDisplayCropOutZone = "MainView.DisplayCropOutZone";
inline constexpr const char* kMainViewIgnoreFolderDrop = "MainView.IgnoreFolderDrop";
inline constexpr const char* kMainViewColumnCount = "MainView.ColumnCount";
inline constexpr const char* kMainViewColumnWidth = "MainView.ColumnWidth";
inline constexpr const char* kMainViewColumnOrder = "MainView.ColumnOrder";

inline constexpr const char* kFileExplorerDisplayFolders = "FileExplorer.DisplayFolders";
inline constexpr const char* kCheckoutSkipIntro = "Checkout.SkipIntro";
// The dots are plain characters to SettingsKey, which looks a name up as one whole string; they
// create no sub-folders.
inline constexpr const char* kCheckoutUploadBeep = "Checkout.Upload.Beep";
inline constexpr const char* kCheckoutFinishAutoClear = "Checkout.Finish.AutoClear";

// Holds one text of eleven numbers, which LoadWindowPlacement and SaveWindowPlacement read and
// write directly through SettingsKey, without a SettingsTable.
inline constexpr const char* kAppWindow = "App.Window";
// The folder the file chooser of the add commands showed last.
inline constexpr const char* kAddPhotosLastFolder = "AddPhotos.LastFolder";

// The service the program talks to, when it is not the built-in one.
inline constexpr const char* kServiceRootServer = "Service.RootServer";
inline constexpr const char* kServiceOemID = "Service.OemID";
inline constexpr const char* kServiceCAFile = "Service.CAFile";

// Public keys (hex) whose signature lets a downloaded set-up run, and the
// product web site of the FAQ command.
inline constexpr const char* kUpdateTrustedKeys = "Update.TrustedKeys";
// Bound together with Update.TrustedKeys in UpdateSettings::Table; when it is not stored, the
// default compiled into UpdateSettings applies.
inline constexpr const char* kHelpProductWebSite = "Help.ProductWebSite";

// The unfinished orders the start no longer offers to resume, one a line.
inline constexpr const char* kDismissedOrders = "Orders.Dismissed";

// Used as a folder name, not as a value name: SettingsLocation::ConfirmationFolder appends it to
// the key folder, as in ".Default/ENU/ConfirmationDialogs".
inline constexpr const char* kConfirmationDialogs = "ConfirmationDialogs";

} // namespace orbisend::names
