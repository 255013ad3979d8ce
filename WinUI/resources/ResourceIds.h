// Numbers of the resources the program names. Strings 100-104 are the
// program's own; everything else comes from the language's resource module.
#pragma once

namespace orbisend::ids {

// The program's own string table.
inline constexpr int kStrCredits = 100;
// Ids 100 to 104 are looked up through ProgramStrings::Text, which needs no module; the other
// strings come from a loaded ResourceModule. Both Text methods give an empty text for an id their
// table lacks, so a constant without an entry shows as a blank, not as an error.
inline constexpr int kStrBadLanguageCode = 101;
inline constexpr int kStrBadLanguageCaption = 102;
inline constexpr int kStrNoResourceModule = 103;
inline constexpr int kStrNoResourceModuleCaption = 104;

// Resource module: menus, icons, bitmaps, tables.
inline constexpr int kMenuToolbarDropDown = 123;
// Numbers are unique only within a kind. 128 is both the frame icon and the caption string, and
// 144 both the tool bar bitmap and a string, because the module keeps bitmaps, icons and strings
// in different places.
inline constexpr int kMenuWorkArea = 127;
inline constexpr int kMenuMain = 129;
inline constexpr int kIconFrame = 128;
inline constexpr int kIconEmptyWorkArea = 122;
// Bitmap(108) reads "bitmaps/108.png" and Icon(128) reads "icons/128.png", so a changed number
// needs the file in the module renamed as well.
inline constexpr int kBitmapSplash = 108;
inline constexpr int kBitmapWorkingAnimation = 107;
inline constexpr int kBitmapServiceList = 116;
inline constexpr int kBitmapToolbar = 144;
// Goes together with kIso639Type: Data("ISO639", 120) opens "ISO639/120" under the module's root.
// The type is a folder name there, and resource paths are case-sensitive, so its capitals matter.
inline constexpr int kIso639Table = 120;
inline constexpr const char* kIso639Type = "ISO639";

// Resource module strings.
inline constexpr int kStrAppCaption = 128;
inline constexpr int kStrOpenCountries = 129;
inline constexpr int kStrNoInformation = 130;
inline constexpr int kStrErrorDetail = 136;
// An error box's message when its caller names none.
inline constexpr int kStrSomethingFailed = 2140;
inline constexpr int kStrUpdateNoticeTitle = 160;
inline constexpr int kStrUpdateNoticeText = 161;
inline constexpr int kStrHardUpgradeCaption = 162;
inline constexpr int kStrHardUpgradeText = 163;
inline constexpr int kStrHardUpgradeInfoLink = 164;
inline constexpr int kStrHardUpgradeDownloadLink = 165;
inline constexpr int kStrHardUpgradeCancelDownload = 166;
inline constexpr int kStrUpdateNoticeClose = 167;
inline constexpr int kStrMenuFile = 170;
inline constexpr int kStrMenuEdit = 171;
inline constexpr int kStrMenuView = 172;
inline constexpr int kStrMenuHelp = 173;
inline constexpr int kStrNotYetAvailable = 174;
inline constexpr int kStrMainToolbar = 175;
inline constexpr int kStrWorkArea = 176;
inline constexpr int kStrWebPane = 177;
inline constexpr int kStrFolderPane = 178;
inline constexpr int kStrEmptyWorkArea = 140;
// The empty work area's tip beside its icon (it names the Ctrl key).
inline constexpr int kStrEmptyHint = 141;
// The file chooser of the commands that add photos or a folder.
inline constexpr int kStrPhotoFilter = 143;
inline constexpr int kStrAddPhotosCaption = 144;
inline constexpr int kStrAddFolderCaption = 145;
// Details-mode column headers, one after the other from name to quantity.
inline constexpr int kStrColumnName = 300;
// An item with too few pixels for its print: the mark's text and its explanation.
inline constexpr int kStrLowResolution = 146;
inline constexpr int kStrLowResolutionHint = 147;
// The crop view.
inline constexpr int kStrCropViewTitle = 2400;
inline constexpr int kStrCropViewHint = 2401;
inline constexpr int kStrCropViewPicture = 2402;
inline constexpr int kStrCropViewPrinted = 2403;
inline constexpr int kStrCropViewTurnLeft = 2404;
inline constexpr int kStrCropViewTurnRight = 2405;
inline constexpr int kStrItemCount = 450;
inline constexpr int kStrPriceEstimate = 451;
inline constexpr int kStrCalculatingPrice = 452;
// The work pane.
inline constexpr int kStrQualityLabel = 395;
inline constexpr int kStrPaneProduct = 710;
inline constexpr int kStrPanePrice = 711;
inline constexpr int kStrPanePriceList = 712;
inline constexpr int kStrPaneQuantity = 713;
inline constexpr int kStrPaneColorCorrection = 714;
inline constexpr int kStrPaneWhiteBorders = 715;
inline constexpr int kStrPaneVariableWidth = 716;
inline constexpr int kStrPaneGroups = 717;
inline constexpr int kStrPaneSelection = 718;
inline constexpr int kStrWorkPane = 719;
inline constexpr int kStrQuantityBalloonTitle = 800;
inline constexpr int kStrQuantityBalloonText = 801;
inline constexpr int kStrSelectedOnlyCaption = 2081;
inline constexpr int kStrSelectedOnlyText = 2082;
inline constexpr int kStrSelectedOnlyHint = 2110;
inline constexpr int kStrCopiesFailed = 2089;
inline constexpr int kStrFilesMissing = 2090;
inline constexpr int kStrAddingProgress = 2091;
inline constexpr int kStrAddingPictures = 2092;
inline constexpr int kStrAddingCounting = 2127;
inline constexpr int kStrNoSessionSignIn = 2128;
inline constexpr int kStrNoSessionUnreachable = 2129;
inline constexpr int kStrNoSessionNoService = 2130;
inline constexpr int kStrSignInAgain = 2131;
inline constexpr int kStrChooseAnotherService = 2132;
inline constexpr int kStrDashArguments = 2093;
inline constexpr int kStrDefaultRootServer = 900;
inline constexpr int kStrDefaultOemId = 901;
inline constexpr int kStrDefaultUserAgentSuffix = 902;
inline constexpr int kStrDefaultAccountName = 903;
inline constexpr int kStrDefaultAccountPassword = 904;
inline constexpr int kStrDefaultSoftwareId = 905;
inline constexpr int kStrDefaultWebPage = 906;
inline constexpr int kStrSplashTextRect = 950;
inline constexpr int kStrSplashFont = 951;
inline constexpr int kStrSplashStarting = 952;
inline constexpr int kStrSplashConnecting = 953;
inline constexpr int kStrSplashSigningIn = 954;
inline constexpr int kStrAnimationRate = 960;
inline constexpr int kStrWorkingAnimation = 961;
inline constexpr int kStrFoldersTab = 1026;
inline constexpr int kStrZoomLabel = 1029;
inline constexpr int kStrButtonYes = 1030;
inline constexpr int kStrButtonNo = 1031;
inline constexpr int kStrButtonCancel = 1032;
inline constexpr int kStrButtonOK = 1033;
inline constexpr int kStrDontAskOKCancel = 1034;
inline constexpr int kStrDontAskYesNoCancel = 1036;
inline constexpr int kStrDontShowAgain = 1037;
inline constexpr int kStrSelectServiceCaption = 1140;
inline constexpr int kStrStepCountry = 1141;
inline constexpr int kStrStepService = 1142;
inline constexpr int kStrStepLanguage = 1143;
inline constexpr int kStrConfirmationsReset = 2048;
inline constexpr int kStrFolderDropCaption = 2049;
inline constexpr int kStrFolderDropQuestion = 2050;
inline constexpr int kStrPictureUnreadable = 2052;
inline constexpr int kStrPictureTooLarge = 2096;
inline constexpr int kStrWorkRestored = 2120;
inline constexpr int kStrWorkMissing = 2121;
inline constexpr int kStrWorkDamaged = 2122;
inline constexpr int kStrWorkNewer = 2123;
inline constexpr int kStrWorkCopiesBack = 2124;
inline constexpr int kStrWorkKeptAs = 2125;
inline constexpr int kStrCopyFailed = 2053;
inline constexpr int kStrItemNotAdded = 2058;
inline constexpr int kStrDuplicateCaption = 2073;
inline constexpr int kStrDuplicateQuestion = 2074;
inline constexpr int kStrRemoveAllCaption = 2075;
inline constexpr int kStrRemoveAllQuestion = 2076;
inline constexpr int kStrRemoveSelectedCaption = 2079;
inline constexpr int kStrRemoveSelectedQuestion = 2080;
inline constexpr int kStrNoConnectionObject = 2054;
inline constexpr int kStrCannotOpen = 2055;
inline constexpr int kStrNoServices = 2056;
inline constexpr int kStrLoginFailed = 2057;
inline constexpr int kStrNoCustomer = 2059;
inline constexpr int kStrNoOrder = 2063;
inline constexpr int kStrStepFailed = 2070;
inline constexpr int kStrServiceGone = 2071;
inline constexpr int kStrNoServiceForCountry = 2072;
inline constexpr int kStrCloseCaption = 2077;
inline constexpr int kStrCloseQuestion = 2078;
inline constexpr int kStrCloseDontAsk = 2126;
inline constexpr int kStrLeftOutCaption = 2083;
inline constexpr int kStrLeftOutQuestion = 2084;
inline constexpr int kStrNothingToOrder = 2085;
inline constexpr int kStrRemoveOrderedCaption = 2086;
inline constexpr int kStrRemoveOrderedQuestion = 2087;
// "Back to the pictures" left an order started on the service: %1 its number.
inline constexpr int kStrReviewCancelled = 2097;
inline constexpr int kStrReviewNotCancelled = 2098;
// The jump from the 2000s to 16403 costs nothing: StringTable keeps its entries in a map, so a
// high number takes no extra room.
inline constexpr int kStrOutOfMemory = 16403;
inline constexpr int kStrNoWorkingFolder = 16404;
inline constexpr int kStrOtherCountries = 16405;

// Folder browser: commands (text, a line break, tool tip) and control names.
inline constexpr int kStrFolderBack = 270;
// One entry holds both parts. In strings.txt the break between them must be written as the two
// characters "\n", since a real line end would close the entry and leave the tool tip to be parsed
// as a line of its own.
inline constexpr int kStrFolderUp = 271;
inline constexpr int kStrFolderTree = 272;
inline constexpr int kStrFolderPlaces = 273;
inline constexpr int kStrFolderAdd = 274;
inline constexpr int kStrFolderGo = 275;
inline constexpr int kStrFolderTreeName = 5100;
inline constexpr int kStrFolderViewName = 5101;
inline constexpr int kStrFolderAddress = 5102;
inline constexpr int kStrFolderComputer = 5103;

// Preferences and about box.
inline constexpr int kStrPreferencesCaption = 134;
// 136 belongs to kStrErrorDetail, so these titles are not an unbroken run: the display title is
// 137, not 135 + 1.
inline constexpr int kStrPrefGeneralTitle = 135;
inline constexpr int kStrPrefDisplayTitle = 137;
inline constexpr int kStrPrefCheckoutTitle = 138;
// Only the first of seven consecutive entries has a name: entry n, counted from 0, is 380 + n, so
// the last is 380 + 6 = 386. 393 below stands outside the run.
inline constexpr int kStrAspectRatioFirst = 380; // 380-386
inline constexpr int kStrVariableWidth = 393;
inline constexpr int kStrBadQuantityTitle = 800;
inline constexpr int kStrBadQuantityText = 801;
inline constexpr int kStrPrefQuantity = 5110;
inline constexpr int kStrPrefColorCorrection = 5111;
inline constexpr int kStrPrefWhiteBorders = 5112;
inline constexpr int kStrPrefVariableWidth = 5113;
inline constexpr int kStrPrefAutoNavigation = 5114;
inline constexpr int kStrPrefProduct = 5115;
// The preference texts come in blocks, 5110 to 5115, 5120 to 5127 and 5130 to 5134. The numbers
// between have no constant here, so use the names instead of counting across.
inline constexpr int kStrPrefAspectRatio = 5120;
inline constexpr int kStrPrefDisplayQuantity = 5121;
inline constexpr int kStrPrefDisplayProductName = 5122;
inline constexpr int kStrPrefDisplayPaperSize = 5123;
inline constexpr int kStrPrefDisplayIndicators = 5124;
inline constexpr int kStrPrefDisplayTrimMargins = 5125;
inline constexpr int kStrPrefDisplayCropOutZone = 5126;
inline constexpr int kStrPrefDisplayShow = 5127;
inline constexpr int kStrPrefPaymentMethod = 5130;
inline constexpr int kStrPrefSkipIntro = 5131;
inline constexpr int kStrPrefUploadBeep = 5132;
inline constexpr int kStrPrefAutoClear = 5133;
inline constexpr int kStrPrefShareThumbnails = 5134;
inline constexpr int kStrAboutVersion = 5140;
inline constexpr int kStrAboutLink = 5141;
inline constexpr int kStrAboutCopyright = 5142;
// The largest id here. It exceeds 32767, so an id passed through a signed 16-bit type would come
// out wrong; StringTable parses and stores ids as int.
inline constexpr int kStrAboutCommand = 57664;

// The order history window.
inline constexpr int kStrHistoryTitle = 5200;
inline constexpr int kStrHistoryList = 5201;
inline constexpr int kStrHistoryColumns = 5202; // the column titles, one a line
inline constexpr int kStrHistoryRow = 5203;     // %1 number, %2 state, %3 time
inline constexpr int kStrHistoryUnfinished = 5204;
inline constexpr int kStrHistoryConfirmed = 5205;
inline constexpr int kStrHistoryCancelled = 5206;
inline constexpr int kStrHistoryResume = 5207;
inline constexpr int kStrHistoryOrderAgain = 5208;
inline constexpr int kStrHistoryClose = 5209;
inline constexpr int kStrHistoryEmpty = 5210;
inline constexpr int kStrHistoryCannotResume = 5211; // %1 number, %2 the reason
inline constexpr int kStrHistoryOtherService = 5212; // %1 number, %2 service name
inline constexpr int kStrHistoryNotSignedIn = 5213;  // %1 number, %2 customer account
inline constexpr int kStrHistoryAgainMissing = 5214; // %1 the photos not found
inline constexpr int kStrHistoryConfirmedNow = 5215; // %1 number
inline constexpr int kStrHistoryUnknown = 5216;
inline constexpr int kStrHistoryAgainUnknown = 5217; // %1 number
inline constexpr int kStrHistoryNotConfirmed = 5218; // %1 number
inline constexpr int kStrHistoryLoading = 5219;
inline constexpr int kStrHistoryNotRead = 5220; // %1 the reason
// The offer at start: %1 number, %2 when placed, %3 pictures arrived, %4 pictures
inline constexpr int kStrUnfinishedOffer = 5221;
inline constexpr int kStrUnfinishedMore = 5222; // %1 orders after this one
inline constexpr int kStrUnfinishedLater = 5223;
inline constexpr int kStrUnfinishedDismiss = 5224;
// Resume on the bar, whose access key must not be the product or colour correction's.
inline constexpr int kStrUnfinishedResume = 5225;

// The window that imports from a camera or a phone; %1 names the device.
inline constexpr int kStrCameraTitle = 5300;
inline constexpr int kStrCameraDevice = 5301;
inline constexpr int kStrCameraRefresh = 5302;
inline constexpr int kStrCameraPhotos = 5303;
inline constexpr int kStrCameraSelectAll = 5304;
inline constexpr int kStrCameraImport = 5305;
inline constexpr int kStrCameraClose = 5306;
inline constexpr int kStrCameraNone = 5307;
inline constexpr int kStrCameraReading = 5308;
inline constexpr int kStrCameraListed = 5309; // %1 the number of photos
inline constexpr int kStrCameraImported = 5310;
inline constexpr int kStrCameraBusy = 5311;
inline constexpr int kStrCameraGoneDuringImport = 5312;
inline constexpr int kStrCameraGone = 5313;
inline constexpr int kStrCameraFailed = 5314;
inline constexpr int kStrCameraEmpty = 5315;

// Controls of the question windows.
inline constexpr int kCtlQuestionText = 1010;
inline constexpr int kCtlQuestionIcon = 1006;
inline constexpr int kCtlDontAsk = 1007;
inline constexpr int kCtlDontShow = 1127;

// Controls of the service selection.
inline constexpr int kCtlStepCountry = 1128;
inline constexpr int kCtlStepService = 1129;
inline constexpr int kCtlStepLanguage = 1130;

} // namespace orbisend::ids
