/*
 * Builds an answer as a tree in which each node owns its children, then writes it depth first. add
 * hands back the new child and attribute the node itself, so calls can be chained. Values stay raw
 * in the tree and pass through XmlEscape when written, so escaping them earlier would double it.
 * Element and attribute names are written as they are and must already be valid XML names.
 */
#include "XmlNode.h"

#include "Utf8.h"

namespace lumetra::lab::demo {

namespace {

bool AllowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

XmlNode::XmlNode(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)) {
}

XmlNode& XmlNode::add(std::string name, std::string text) {
    // Children are held by pointer, so a reference returned earlier survives the growth of this
    // vector.
    children_.push_back(std::make_unique<XmlNode>(std::move(name), std::move(text)));
    return *children_.back();
}

XmlNode& XmlNode::add(std::string name, std::int64_t number) {
    return add(std::move(name), std::to_string(number));
}

XmlNode& XmlNode::attribute(std::string name, std::string value) {
    attributes_.emplace_back(std::move(name), std::move(value));
    return *this;
}

const XmlNode* XmlNode::child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

bool XmlNode::remove(std::string_view path) {
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    std::size_t slash = path.find('/');
    if (slash == std::string_view::npos || path.substr(0, slash) != name_) {
        return false;
    }
    std::string_view rest = path.substr(slash + 1);
    std::size_t next = rest.find('/');
    std::string_view childName = rest.substr(0, next);
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->name_ != childName) {
            continue;
        }
        if (next == std::string_view::npos) {
            children_.erase(it);
            return true;
        }
        // rest begins with the child's own name, as its remove expects: "/A/B/C" on A calls B with
        // "B/C". When this B has no C, the search goes on to the next B.
        if ((*it)->remove(rest)) {
            return true;
        }
    }
    return false;
}

std::string XmlNode::document() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    write(&out);
    out += '\n';
    return out;
}

void XmlNode::write(std::string* out) const {
    *out += '<';
    *out += name_;
    for (const auto& [key, value] : attributes_) {
        *out += ' ';
        *out += key;
        *out += "=\"";
        *out += XmlEscape(value);
        *out += '"';
    }
    if (text_.empty() && children_.empty()) {
        *out += "/>";
        return;
    }
    *out += '>';
    *out += XmlEscape(text_);
    for (const auto& c : children_) {
        c->write(out);
    }
    *out += "</";
    *out += name_;
    *out += '>';
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = Utf8::Next(text, &pos);
        if (!c || !AllowedInXml(*c)) {
            // Set before the switch, which reads *c. A cut-off E2 82 yields two substitutes, as
            // Next moves one byte on each failure.
            c = 0xFFFD;
        }
        switch (*c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\r':
            // XML parsers turn a literal carriage return into a line feed; the character reference
            // keeps it.
            out += "&#13;";
            break;
        default:
            Utf8::Append(*c, &out);
        }
    }
    return out;
}

} // namespace lumetra::lab::demo
