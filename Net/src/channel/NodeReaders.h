// Reading typed values from answer documents, and the two reporters that
// only set error information.
#pragma once

#include "lumetra/Guid.h"
#include "lumetra/Money.h"
#include "lumetra/Status.h"
#include "xml/XmlDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::net {

// Text of the first node that `path` selects under `node`. An absent node
// gives S_FALSE and empty text when optional; when required, it sets error
// information naming the path and gives E_FAIL.
HRESULT ReadNodeText(const XmlNode& node, const std::string& path, bool required,
                     std::string* text);

// The typed readers take the whole field or nothing: white space around it
// is allowed, anything else that is not the value (a trailing letter, an
// exponent, a value out of range) fails the read with E_FAIL and error
// information that the answer cannot be read. A price read the way atol
// reads it would turn "-335" or "1e999" into an amount the user confirms.
// 0 when absent or unreadable.
//
// A decimal integer in 32 or 64 bits, optionally negative.
HRESULT ReadNodeLong(const XmlNode& node, const std::string& path, bool required, LONG* value);
HRESULT ReadNodeInt64(const XmlNode& node, const std::string& path, bool required,
                      std::int64_t* value);
// A decimal integer of 0 or more in 32 bits: quantities, sizes.
HRESULT ReadNodeCount(const XmlNode& node, const std::string& path, bool required, LONG* value);
// A finite decimal number in the C locale's form ("1.5", "2e3").
HRESULT ReadNodeDouble(const XmlNode& node, const std::string& path, bool required, double* value);
// A count of hundredths of 0 or more as money; E_ARITHMETIC_OVERFLOW when its
// digits do not fit the money type.
HRESULT ReadNodeCurrency(const XmlNode& node, const std::string& path, bool required, Money* value);
// A 32-bit count of hundredths of 0 or more as money.
HRESULT ReadNodeSmallCurrency(const XmlNode& node, const std::string& path, bool required,
                              Money* value);
// An identifier the service gives out and the client sends back in queries
// (session, order, stored image): 1 to kMaxIdentifierLength characters, each
// one that a query carries as it stands, so that no id can be cut or reach
// another field on its way back.
inline constexpr std::size_t kMaxIdentifierLength = 64;
HRESULT ReadNodeIdentifier(const XmlNode& node, const std::string& path, bool required,
                           std::string* text);
bool IsServiceIdentifier(std::string_view text);
// A service text means yes when it holds "Y", "y" or "1" anywhere.
bool IsYes(const std::string& text);

// Error information only: message 16384 with the path.
void ReportMissingNode(const std::string& path);
// Error information only: message 16422 with the path. The value itself is
// never quoted: it came from the peer.
void ReportUnreadableNode(const std::string& path);
// Error information only: a catalogue text, the versioned ProgID of the
// reporting class (empty for none) and an interface id.
void SetErrorInfoFromResource(int messageId, const std::string& sourceProgId = {},
                              std::optional<IID> iid = std::nullopt);

} // namespace lumetra::net
