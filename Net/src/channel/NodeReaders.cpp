/*
 * Reads XML nodes as typed values and sets error information for the failures. The typed readers
 * go through ReadNodeText, which settles whether the node is there, and they convert the text only
 * on S_OK. Outputs are zeroed or emptied before the search, so an absent node leaves a defined
 * value. S_FALSE is a success code: a caller that must tell an absent node from a zero has to
 * compare with S_OK.
 */
#include "channel/NodeReaders.h"

#include "Messages.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Text.h"

#include <climits>

namespace lumetra::net {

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
    *value = 0;
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    if (hr == S_OK)
        *value = ParseInt64(text);
    return hr;
}

HRESULT ReadNodeLong(const XmlNode& node, const std::string& path, bool required, LONG* value) {
    if (!value)
        return E_INVALIDARG;
    *value = 0;
    std::int64_t wide = 0;
    HRESULT hr = ReadNodeInt64(node, path, required, &wide);
    // A text of "3000000000" ends at 2147483647 here; the cast alone would turn it into a negative
    // number. For an absent node the value is still 0.
    if (wide > INT32_MAX)
        wide = INT32_MAX;
    if (wide < INT32_MIN)
        wide = INT32_MIN;
    *value = static_cast<LONG>(wide);
    return hr;
}

HRESULT ReadNodeDouble(const XmlNode& node, const std::string& path, bool required, double* value) {
    if (!value)
        return E_INVALIDARG;
    *value = 0;
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    if (hr == S_OK)
        *value = ParseDouble(text);
    return hr;
}

HRESULT ReadNodeCurrency(const XmlNode& node, const std::string& path, bool required,
                         Money* value) {
    if (!value)
        return E_INVALIDARG;
    *value = Money{};
    std::string text;
    HRESULT hr = ReadNodeText(node, path, required, &text);
    // An absent optional node leaves here too, with S_FALSE and zero money.
    if (hr != S_OK)
        return hr;
    // strtoll saturates: a count at the limit can only be one that did not fit.
    long long hundredths = ParseInt64(text);
    if (hundredths == LLONG_MAX || hundredths == LLONG_MIN)
        return E_ARITHMETIC_OVERFLOW;
    // A text of "1250" stands for 12.50.
    return MoneyFromHundredths(hundredths, value);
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

void SetErrorInfoFromResource(int messageId, const std::string& sourceProgId,
                              std::optional<IID> iid) {
    const char* text = LoadMessage(messageId);
    // A std::string must not be built from a null pointer, so an id without a text gets a fixed
    // one.
    SetErrorInfo({sourceProgId, text ? text : "Unknown Error", iid});
}

} // namespace lumetra::net
