// The main frame's command ids, shared by its menus, tool bar, accelerators
// and the work area's context menu.
#pragma once

namespace orbisend::cmd {

inline constexpr int kWebPageTab = 40002;
inline constexpr int kFolderTab = 40005;
inline constexpr int kResetConfirmations = 40012;
inline constexpr int kThumbnailMode = 40014;
inline constexpr int kDetailsMode = 40015;
inline constexpr int kRemoveSelected = 40016;
inline constexpr int kPreferences = 40017;
inline constexpr int kRemoveAll = 40019;
inline constexpr int kDeselectAll = 40022;
inline constexpr int kInvertSelection = 40027;
inline constexpr int kCheckout = 40031;
inline constexpr int kSelectService = 40035;
inline constexpr int kViewDropDown = 40039;
inline constexpr int kTrimMargins = 40042;
inline constexpr int kCropOutZone = 40044;
inline constexpr int kDuplicate = 40048;
inline constexpr int kAddPhotos = 40050;
inline constexpr int kAddFolder = 40051;
inline constexpr int kZoomIn = 40052;
inline constexpr int kZoomOut = 40053;
inline constexpr int kOrderHistory = 40054;
inline constexpr int kImportCamera = 40060;
inline constexpr int kTurnLeft = 40061;
inline constexpr int kTurnRight = 40062;
inline constexpr int kCropView = 40063;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kToolBar = 59392;
inline constexpr int kStatusBar = 59393;
inline constexpr int kHelpFaq = 60008;

} // namespace orbisend::cmd
