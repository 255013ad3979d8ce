# The user's private folders and the sealed password: plain C++ without Qt, shared with the
# headless client, which keeps the password of a customer account its checkout made as the
# program keeps its own. Included from the top level, so that it builds without the UI.
pkg_check_modules(PRIVATE_STORE_SODIUM REQUIRED IMPORTED_TARGET libsodium)
add_library(OrbisendPrivateStore STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PrivateFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../settings/PasswordProtector.cpp)
target_include_directories(OrbisendPrivateStore PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(OrbisendPrivateStore PUBLIC LumetraRuntime
  PRIVATE PkgConfig::PRIVATE_STORE_SODIUM)
