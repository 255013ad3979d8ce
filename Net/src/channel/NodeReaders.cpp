#include "channel/NodeReaders.h"

#include "Messages.h"
#include "channel/WholeField.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Text.h"

#include <algorithm>

namespace lumetra::net {

namespace {

HRESULT Unreadable(const std::string& path) {
    ReportUnreadableNode(path);
    return E_FAIL;
}

// An integer of the whole field within [minimum, maximum].
HRESULT ReadRangedInteger(const XmlNode& node, const std::string& path, bool required,
                          std::int64_t minimum, std::int64_t maximum, std::int64_t* value) {
    *value = 0;
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    if (hr != S_OK)
        return hr;
    std::optional<std::int64_t> number = WholeInteger(text);
    if (!number || *number < minimum || *number > maximum)
        return Unreadable(path);
    *value = *number;
    return S_OK;
}

HRESULT ReadLongIn(const XmlNode& node, const std::string& path, bool required, LONG minimum,
                   LONG* value) {
    if (!value)
        return E_INVALIDARG;
    std::int64_t wide = 0;
    HRESULT hr = ReadRangedInteger(node, path, required, minimum, INT32_MAX, &wide);
    *value = static_cast<LONG>(wide);
    return hr;
}

bool IsIdentifierCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

HRESULT ReadNodeText(const XmlNode& node, const std::string& path, bool required,
                     std::string* text) {
    if (!text || path.empty())
        return E_INVALIDARG;
    text->clear();
    std::optional<XmlNode> found = node.selectSingleNode(path);
    if (found) {
        *text = found->text();
        return S_OK;
    }
    if (!required)
        return S_FALSE;
    ReportMissingNode(path);
    return E_FAIL;
}

HRESULT ReadNodeInt64(const XmlNode& node, const std::string& path, bool required,
                      std::int64_t* value) {
    if (!value)
        return E_INVALIDARG;
    return ReadRangedInteger(node, path, required, INT64_MIN, INT64_MAX, value);
}

HRESULT ReadNodeLong(const XmlNode& node, const std::string& path, bool required, LONG* value) {
    return ReadLongIn(node, path, required, INT32_MIN, value);
}

HRESULT ReadNodeCount(const XmlNode& node, const std::string& path, bool required, LONG* value) {
    return ReadLongIn(node, path, required, 0, value);
}

HRESULT ReadNodeDouble(const XmlNode& node, const std::string& path, bool required, double* value) {
    if (!value)
        return E_INVALIDARG;
    *value = 0;
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    if (hr != S_OK)
        return hr;
    std::optional<double> number = WholeDecimal(text);
    if (!number)
        return Unreadable(path);
    *value = *number;
    return S_OK;
}

HRESULT ReadNodeCurrency(const XmlNode& node, const std::string& path, bool required,
                         Money* value) {
    if (!value)
        return E_INVALIDARG;
    *value = Money{};
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    if (hr != S_OK)
        return hr;
    bool tooLarge = false;
    std::optional<std::int64_t> hundredths = WholeInteger(text, &tooLarge);
    if (tooLarge) {
        ReportUnreadableNode(path);
        return E_ARITHMETIC_OVERFLOW;
    }
    if (!hundredths || *hundredths < 0)
        return Unreadable(path);
    hr = MoneyFromHundredths(*hundredths, value);
    if (Failed(hr))
        ReportUnreadableNode(path);
    return hr;
}

HRESULT ReadNodeSmallCurrency(const XmlNode& node, const std::string& path, bool required,
                              Money* value) {
    if (!value)
        return E_INVALIDARG;
    *value = Money{};
    LONG hundredths = 0;
    HRESULT hr = ReadNodeCount(node, path, required, &hundredths);
    if (hr != S_OK)
        return hr;
    return MoneyFromHundredths(hundredths, value);
}

bool IsServiceIdentifier(std::string_view text) {
    return !text.empty() && text.size() <= kMaxIdentifierLength &&
           std::all_of(text.begin(), text.end(), IsIdentifierCharacter);
}

HRESULT ReadNodeIdentifier(const XmlNode& node, const std::string& path, bool required,
                           std::string* text) {
    HRESULT hr = ReadNodeText(node, path, required, text);
    if (hr != S_OK)
        return hr;
    if (IsServiceIdentifier(*text))
        return S_OK;
    text->clear();
    return Unreadable(path);
}

bool IsYes(const std::string& text) {
    return text.find_first_of("Yy1") != std::string::npos;
}

void ReportMissingNode(const std::string& path) {
    std::string description = Format(LoadMessage(MSG_NODE_NOT_FOUND), path.c_str());
    // Bounds the description at 511 UTF-16 units, however long the path is.
    description = std::string(Utf16Prefix(description, 511));
    SetErrorInfo({"", description, std::nullopt});
}

void ReportUnreadableNode(const std::string& path) {
    std::string description = Format(LoadMessage(MSG_UNREADABLE_ANSWER), path.c_str());
    description = std::string(Utf16Prefix(description, 511));
    SetErrorInfo({"", description, std::nullopt});
}

void SetErrorInfoFromResource(int messageId, const std::string& sourceProgId,
                              std::optional<IID> iid) {
    const char* text = LoadMessage(messageId);
    // A std::string must not be built from a null pointer, so an id without a text gets a fixed
    // one.
    SetErrorInfo({sourceProgId, text ? text : "Unknown Error", iid});
}

} // namespace lumetra::net
