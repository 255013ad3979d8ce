// Property readers of the catalogue objects: each reads one child of the
// object's element when asked.
#pragma once

#include "channel/NodeReaders.h"
#include "xml/XmlDocument.h"

#include <string>

namespace lumetra::net {

HRESULT TextProperty(const XmlNode& element, const char* path, bool required, std::string* out);
HRESULT LongProperty(const XmlNode& element, const char* path, LONG* out);
// A whole count of hundredths held in 32 bits, as money.
HRESULT MoneyProperty(const XmlNode& element, const char* path, Money* out);
// A whole count of hundredths held in 64 bits, as money; the element must
// be there.
HRESULT ReadHundredths(const XmlNode& element, const char* path, Money* out);
HRESULT YesProperty(const XmlNode& element, const char* path, VARIANT_BOOL* out);

} // namespace lumetra::net
