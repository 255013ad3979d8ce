/*
 * Builds a help link by appending a percent-encoded query to the service's FAQ address.
 * HelpAddressFor collects the values from the connection and hands them to HelpAddress, which only
 * works on text. Without a connection or current service the result is empty; a missing language
 * merely leaves its value blank.
 */
#include "HelpAddress.h"

#include <cstdio>
#include <lumetra/ComPtr.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr std::size_t kMaxQuery = 255;

std::string Encoded(const std::string& text) {
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so that 0xE9 becomes "%E9" and not a
    // sign-extended number.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the closing null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace

std::string HelpAddress(const std::string& faqUrl, const HelpQuery& query) {
    std::string text = "?seid=" + std::to_string(query.serviceId) +
                       "&swid=" + std::to_string(query.softwareId) +
                       "&ver=" + Encoded(query.version) + "&lng=" + Encoded(query.language) +
                       "&topic=" + std::to_string(query.topic);
    // The limit counts the query with its "?", but not faqUrl, which is put in front uncut.
    if (text.size() > kMaxQuery)
        text.resize(kMaxQuery);
    return faqUrl + text;
}

std::string HelpAddressFor(ILumetraConnection* connection, std::uint32_t softwareId,
                           const std::string& version, std::uint32_t topic) {
    if (!connection)
        return {};
    ComPtr<ILumetraService> service;
    if (Failed(connection->get_CurrentService(service.GetAddressOf())) || !service)
        return {};
    HelpQuery query;
    query.softwareId = softwareId;
    query.version = version;
    query.topic = topic;
    LONG id = 0;
    service->get_ID(&id);
    query.serviceId = static_cast<std::uint32_t>(id);
    std::string faq;
    service->get_FAQURL(&faq);
    ComPtr<ILumetraServiceLanguage> language;
    if (Succeeded(connection->get_CurrentServiceLanguage(language.GetAddressOf())) && language)
        language->get_Code(&query.language);
    return HelpAddress(faq, query);
}

} // namespace orbisend
