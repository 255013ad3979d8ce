// libcurl and OpenSSL copy every request they send: the address with its
// query, the request head, the plain text of a TLS record. Those copies hold
// passwords and card numbers, and the C library hands freed memory on as it
// is. Installed before either library allocates anything, these allocators
// wipe each block as it is freed or moved.
#pragma once

namespace lumetra::net {

// curl_global_init with the wiping allocators; OpenSSL's are installed too
// when nothing in the process has used OpenSSL yet. Once per process.
void InitCurlWithWipingAllocators();
// xmlInitParser with the wiping allocators (answers hold passwords too),
// unless libxml2 was in use before. Once per process.
void InitXmlWithWipingAllocators();

} // namespace lumetra::net
