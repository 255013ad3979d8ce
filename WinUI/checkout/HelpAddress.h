// Addresses of the help pages: the current service's FAQ address with a query
// that names the service, the program, its version, the language and the
// topic, so the service can answer in context.
#pragma once

#include <cstdint>
#include <lumetra/net/LumetraNet.h>
#include <string>

namespace orbisend {

inline constexpr std::uint32_t kHelpTopicPayment = 200;
inline constexpr std::uint32_t kHelpTopicDelivery = 201;
inline constexpr std::uint32_t kHelpTopicFixedCountry = 203;

struct HelpQuery {
    std::uint32_t serviceId = 0;
    std::uint32_t softwareId = 0;
    std::string version;  // "major.minor2.build"
    std::string language; // the service language's code, may be empty
    std::uint32_t topic = 0;
};

// `faqUrl` followed by "?seid=..&swid=..&ver=..&lng=..&topic=..". The query
// is cut at 255 characters; its texts are percent-encoded so that a service
// language code cannot add parameters of its own.
std::string HelpAddress(const std::string& faqUrl, const HelpQuery& query);

// The same from the connection's current service and language; an empty
// text when there is no current service.
std::string HelpAddressFor(lumetra::net::ILumetraConnection* connection, std::uint32_t softwareId,
                           const std::string& version, std::uint32_t topic);

} // namespace orbisend
