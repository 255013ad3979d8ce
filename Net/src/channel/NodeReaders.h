// Reading typed values from answer documents, and the two reporters that
// only set error information.
#pragma once

#include "lumetra/Guid.h"
#include "lumetra/Money.h"
#include "lumetra/Status.h"
#include "xml/XmlDocument.h"

#include <optional>
#include <string>

namespace lumetra::net {

// Text of the first node that `path` selects under `node`. An absent node
// gives S_FALSE and empty text when optional; when required, it sets error
// information naming the path and gives E_FAIL.
HRESULT ReadNodeText(const XmlNode& node, const std::string& path, bool required,
                     std::string* text);
// As ReadNodeText, converted as the C library's atol (clamped to 32 bits),
// atoll and atof do; 0 when absent.
HRESULT ReadNodeLong(const XmlNode& node, const std::string& path, bool required, LONG* value);
HRESULT ReadNodeInt64(const XmlNode& node, const std::string& path, bool required,
                      std::int64_t* value);
HRESULT ReadNodeDouble(const XmlNode& node, const std::string& path, bool required, double* value);
// A count of hundredths as money; E_ARITHMETIC_OVERFLOW when it does not fit.
HRESULT ReadNodeCurrency(const XmlNode& node, const std::string& path, bool required, Money* value);
// A service text means yes when it holds "Y", "y" or "1" anywhere.
bool IsYes(const std::string& text);

// Error information only: message 16384 with the path.
void ReportMissingNode(const std::string& path);
// Error information only: a catalogue text, the versioned ProgID of the
// reporting class (empty for none) and an interface id.
void SetErrorInfoFromResource(int messageId, const std::string& sourceProgId = {},
                              std::optional<IID> iid = std::nullopt);

} // namespace lumetra::net
