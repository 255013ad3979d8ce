// Numbers of the checkout's strings in the resource module.
#pragma once

namespace orbisend::ids {

inline constexpr int kStrHelpPaymentTip = 200;
inline constexpr int kStrHelpDeliveryTip = 201;
// The numbers do not follow the table's columns, where the unit price comes before the quantity,
// so the summary page names each heading instead of counting up from the first.
inline constexpr int kStrSummaryItem = 320;
inline constexpr int kStrSummaryQuantity = 321;
inline constexpr int kStrSummaryUnitPrice = 322;
inline constexpr int kStrSummaryAmount = 323;
inline constexpr int kStrSummaryTotal = 324;
inline constexpr int kStrNoPostcodeCountries = 139;
inline constexpr int kStrCardRefusedTitle = 802;
inline constexpr int kStrCardRefusedText = 803;
inline constexpr int kStrCardDeclinedTitle = 804;
inline constexpr int kStrCardDeclinedText = 805;
inline constexpr int kStrCardExpiredTitle = 806;
inline constexpr int kStrCardExpiredText = 807;
inline constexpr int kStrUploadDone = 832;
// Shown for a failed transfer and also when the order's confirmation is refused after a complete
// one.
inline constexpr int kStrUploadFailed = 833;
// Takes two values: the number of the current picture, then the count of pictures.
inline constexpr int kStrUploadingPicture = 835;
inline constexpr int kStrAbortQuestion = 836;
// Stands from the abort request until the upload has ended; the next text then replaces it.
inline constexpr int kStrAborting = 837;
inline constexpr int kStrAborted = 838;
// The four result texts form pairs by whether the service accepted the cancel: 839 or 841 after an
// abort, 840 or 842 after a failed upload.
inline constexpr int kStrAbortedResult = 839;
inline constexpr int kStrFailedResult = 840;
inline constexpr int kStrAbortedNotCancelled = 841;
inline constexpr int kStrFailedNotCancelled = 842;
inline constexpr int kStrGenderMale = 1050;
inline constexpr int kStrGenderFemale = 1051;
inline constexpr int kStrCheckoutCaption = 1100;
inline constexpr int kStrOrderFailed = 1113;
inline constexpr int kStrOrderCancelled = 1114;
inline constexpr int kStrOrderNotCancelled = 1115;
inline constexpr int kStrTitleFontFace = 3000;
// From here the list is not in numeric order, so look through all of it before giving a new text a
// number.
inline constexpr int kStrCustomerNotCreated = 2060;
inline constexpr int kStrCustomerNotUpdated = 2061;
inline constexpr int kStrNewAccountWithoutName = 2062;
inline constexpr int kStrAccountNotKept = 2088;
inline constexpr int kStrNotCalculated = 2064;
inline constexpr int kStrPromoRefused = 2065;
// Passed to ShowError by the summary page when a free order cannot be started.
inline constexpr int kStrNotStarted = 2066;
inline constexpr int kStrNoCreditCard = 2067;
inline constexpr int kStrNoPaymentMethods = 2068;
inline constexpr int kStrPaymentNotSet = 2069;

// Texts of the wizard's pages and buttons.
inline constexpr int kStrIntroTitle = 3100;
inline constexpr int kStrIntroText = 3101;
inline constexpr int kStrIntroSkip = 3102;
inline constexpr int kStrAddressTitle = 3103;
// The range takes twelve numbers, of which only the first has a name here; 3105 to 3115 are in use
// and must not be given to other texts.
inline constexpr int kStrAddressGender = 3104; // labels 3104..3115, in control order
inline constexpr int kStrShippingTitle = 3117;
inline constexpr int kStrShippingMethod = 3118;
inline constexpr int kStrShippingPromo = 3119;
inline constexpr int kStrShippingHelp = 3120;
inline constexpr int kStrSummaryTitle = 3121;
inline constexpr int kStrPaymentTitle = 3122;
inline constexpr int kStrPaymentMethod = 3123;
inline constexpr int kStrPaymentCardNumber = 3124;
inline constexpr int kStrPaymentExpiry = 3125;
inline constexpr int kStrPaymentName = 3126;
inline constexpr int kStrPaymentConsent = 3127;
inline constexpr int kStrPaymentHelp = 3128;
inline constexpr int kStrConfirmTitle = 3129;
inline constexpr int kStrConfirmText = 3130;
inline constexpr int kStrUploadTitle = 3131;
inline constexpr int kStrUploadKeepOpen = 3132;
inline constexpr int kStrUploadBeep = 3133;
// Takes four values in this order: bytes sent, bytes in total, bytes per second and the time left.
inline constexpr int kStrUploadFigures = 3134;
inline constexpr int kStrFinishTitle = 3135;
inline constexpr int kStrFinishConfirmed = 3136;
inline constexpr int kStrFinishNumberText = 3137;
inline constexpr int kStrFinishKeepNumber = 3138;
inline constexpr int kStrFinishClear = 3139;
inline constexpr int kStrPaymentExpiryMonth = 3140;
inline constexpr int kStrPaymentExpiryYear = 3141;
inline constexpr int kStrButtonBack = 3142;
inline constexpr int kStrButtonNext = 3143;
inline constexpr int kStrButtonFinish = 3144;
// The accessible name of the progress bar, which has no visible label of its own; the next one
// does the same for the summary table.
inline constexpr int kStrUploadProgress = 3145;
inline constexpr int kStrSummaryList = 3146;
inline constexpr int kStrOrderNumber = 3147;

} // namespace orbisend::ids
