// A thin owning layer over libxml2: parsed documents, nodes that keep their
// document alive, node lists with their own cursor, and XPath 1.0 selection.
#pragma once

#include <cstdint>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::net {

struct ParseError {
    std::int32_t errorCode = 0; // 0 when the body parsed
    std::string reason;
    int line = 0;    // 1-based
    int linepos = 0; // 1-based column
    std::string url; // source address, may be empty
};

class XmlNode;
class XmlNodeList;

class XmlDocument {
public:
    XmlDocument() = default;

    // Parses a response body. Always yields a document; check parseError().
    static XmlDocument Parse(std::string_view body, const std::string& url = {});
    // A new document holding only the processing instruction <?xml version="1.0"?>.
    static XmlDocument CreateEmpty();

    bool isNull() const { return !state_; }
    const ParseError& parseError() const;
    XmlNode root() const;
    XmlNode asNode() const; // the document node, for selections from the top

    std::optional<XmlNode> selectSingleNode(const std::string& xpath) const;
    XmlNodeList selectNodes(const std::string& xpath) const;

    // Building: a new element, appended to the root or to another element.
    XmlNode createRoot(const std::string& name);
    std::string serialize() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    friend class XmlNode;
};

// A node and a shared reference to its document.
class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return node_ == nullptr; }
    std::optional<XmlNode> selectSingleNode(const std::string& xpath) const;
    XmlNodeList selectNodes(const std::string& xpath) const;

    std::string name() const;
    // The concatenated text of the node and all its descendants.
    std::string text() const;

    XmlNode appendElement(const std::string& name, const std::string& text = {});
    void setAttribute(const std::string& name, const std::string& value);

private:
    friend class XmlDocument;
    friend class XmlNodeList;
    XmlNode(std::shared_ptr<void> owner, xmlNode* node) : owner_(std::move(owner)), node_(node) {}

    std::shared_ptr<void> owner_;
    xmlNode* node_ = nullptr;
};

// Selected nodes in document order, with a cursor owned by the list.
class XmlNodeList {
public:
    XmlNodeList() = default;

    long length() const { return static_cast<long>(nodes_.size()); }
    std::optional<XmlNode> item(long index) const;
    std::optional<XmlNode> nextNode();
    void reset() { cursor_ = 0; }

private:
    friend class XmlNode;
    std::shared_ptr<void> owner_;
    std::vector<xmlNode*> nodes_;
    std::size_t cursor_ = 0;
};

} // namespace lumetra::net

namespace lumetra::net {

// `value` as an XPath string literal that matches it exactly, whatever quotes
// it holds: a key from outside can never change what an expression selects.
std::string XPathLiteral(std::string_view value);

} // namespace lumetra::net
