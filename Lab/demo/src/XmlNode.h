// A small element tree for answer documents: built by the scripts, trimmed by a fault when
// one asks for a missing node, then written out as text with every value escaped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::lab::demo {

class XmlNode {
public:
    explicit XmlNode(std::string name, std::string text = {});
    XmlNode(XmlNode&&) noexcept = default;
    XmlNode& operator=(XmlNode&&) noexcept = default;

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }

    // Appends a child and returns it (valid until the parent goes).
    XmlNode& add(std::string name, std::string text = {});
    XmlNode& add(std::string name, std::int64_t number);
    XmlNode& attribute(std::string name, std::string value);
    // The first child with this name, or none.
    const XmlNode* child(std::string_view name) const;

    // Removes the first element at a path of element names from this node's own name on
    // ("/GetServer/HTTPPath"); false when there is none (or the path names this node).
    bool remove(std::string_view path);

    // The whole document: XML declaration and this node as its root element.
    std::string document() const;

private:
    void write(std::string* out) const;

    std::string name_;
    std::string text_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<std::unique_ptr<XmlNode>> children_;
};

// Escapes text for element content and attribute values. Bytes that are not valid UTF-8, and
// characters XML 1.0 does not allow, become U+FFFD, so the document always parses.
std::string XmlEscape(std::string_view text);

} // namespace lumetra::lab::demo
