# The checkout wizard (Qt): included from WinUI/, where Qt is found; its plain
# units are LumetraPrintPreparation.
add_library(OrbisendCheckout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CCheckoutWizard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLumetraHyperLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CUploadCallbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizAddressPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizConfirmPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizFinishPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizIntroPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizPaymentPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizShippingPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizSummaryPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWizUploadPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckoutOrderItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderEndForUploadRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceCall.cpp
)
set_target_properties(OrbisendCheckout PROPERTIES AUTOMOC ON)
target_include_directories(OrbisendCheckout PUBLIC ${ORBISEND_UI_ROOT})
target_link_libraries(OrbisendCheckout PUBLIC OrbisendDialogs OrbisendMoney LumetraPrintPreparation
  LumetraPrintGeometry Qt6::Widgets)
