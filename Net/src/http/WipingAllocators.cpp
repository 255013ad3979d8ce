#include "http/WipingAllocators.h"

#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>
#include <openssl/crypto.h>
#include <string.h>

namespace lumetra::net {

namespace {

void WipingFree(void* block) {
    if (!block)
        return;
    explicit_bzero(block, malloc_usable_size(block));
    std::free(block);
}

// realloc may move a block and leave the old one unwiped: the move is ours.
void* WipingRealloc(void* block, std::size_t size) {
    if (!block)
        return std::malloc(size);
    std::size_t had = malloc_usable_size(block);
    if (size != 0 && size <= had)
        return block;
    void* moved = size ? std::malloc(size) : nullptr;
    if (size && !moved)
        return nullptr;
    if (moved)
        std::memcpy(moved, block, had);
    WipingFree(block);
    return moved;
}

char* WipingStrdup(const char* text) {
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void* CryptoMalloc(std::size_t size, const char*, int) {
    return std::malloc(size);
}
void* CryptoRealloc(void* block, std::size_t size, const char*, int) {
    return WipingRealloc(block, size);
}
void CryptoFree(void* block, const char*, int) {
    WipingFree(block);
}

void* PlainMalloc(std::size_t size) {
    return std::malloc(size);
}

} // namespace

void InitXmlWithWipingAllocators() {
    xmlMemSetup(WipingFree, PlainMalloc, WipingRealloc, WipingStrdup);
    xmlInitParser();
}

void InitCurlWithWipingAllocators() {
    // Refused once OpenSSL has allocated (another library came first); its
    // own copies then stay as they are, curl's are still wiped.
    CRYPTO_set_mem_functions(CryptoMalloc, CryptoRealloc, CryptoFree);
    curl_global_init_mem(CURL_GLOBAL_DEFAULT, std::malloc, WipingFree, WipingRealloc, WipingStrdup,
                         std::calloc);
}

} // namespace lumetra::net
