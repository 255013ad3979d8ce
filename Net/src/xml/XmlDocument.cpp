#include "xml/XmlDocument.h"

#include "http/WipingAllocators.h"

#include <climits>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <mutex>
#include <new>
#include <stdexcept>

namespace lumetra::net {

namespace {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct ParserContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
// Frees a node with its whole subtree. The node must already be unlinked, or its document would
// free it again.
struct NodeFree {
    void operator()(xmlNode* n) const { xmlFreeNode(n); }
};
// Text that libxml2 allocates for its caller.
struct XmlCharFree {
    // Must be libxml2's own xmlFree, since the library's allocator can differ from the one behind
    // free or delete.
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharFree>;

// The result points into `s`. A literal such as X("1.0") makes a temporary string that lasts only
// to the end of the full expression, so the callee must copy the text or be done with it by then.
const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// An expression that does not compile selects nothing, as a lookup that
// finds nothing; callers only pass paths they build themselves.
std::vector<xmlNode*> Evaluate(xmlDoc* doc, xmlNode* context, const std::string& xpath) {
    std::vector<xmlNode*> result;
    if (!doc)
        return result;
    std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(doc));
    if (!ctx)
        throw std::bad_alloc();
    // Relative paths start at this node, while a path with a leading slash starts at the top of
    // the document even when a node is given. The cast works because xmlDoc begins with the same
    // fields as xmlNode.
    ctx->node = context ? context : reinterpret_cast<xmlNode*>(doc);
    std::unique_ptr<xmlXPathObject, XPathObjectFree> obj(
        xmlXPathEvalExpression(X(xpath), ctx.get()));
    // An expression that yields a number, string or boolean, such as count(//a), also ends here
    // with an empty result.
    if (!obj || obj->type != XPATH_NODESET || !obj->nodesetval)
        return result;
    // The set is freed with `obj`, but the elements, attributes and text nodes it points to belong
    // to the document, so the copied pointers stay good.
    xmlNodeSet* set = obj->nodesetval;
    result.reserve(static_cast<std::size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i)
        result.push_back(set->nodeTab[i]);
    return result;
}

// libxml2 reports errors through a global handler by default; keep it quiet.
void SilentError(void*, const char*, ...) {
}
void SilentStructuredError(void*, xmlError*) {
}

constexpr const char* kDocumentTypeRefused =
    "A document type declaration is not allowed in a service answer";

// Called when the parser meets <!DOCTYPE, before the declarations in it.
void StopAtDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    // The flag is raised before the parser stops, so Parse can tell this stop from an ordinary
    // syntax error. It points to a local of Parse, which is still running while this callback is.
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

} // namespace

// `doc` is set only after a successful parse or by CreateEmpty; `error` keeps its code of 0 in
// both cases.
struct XmlDocument::State {
    std::unique_ptr<xmlDoc, DocFree> doc;
    ParseError error;
};

XmlDocument XmlDocument::Parse(std::string_view body, const std::string& url) {
    XmlDocument result;
    result.state_ = std::make_shared<State>();
    ParseError& error = result.state_->error;
    error.url = url;
    static std::once_flag once;
    std::call_once(once, InitXmlWithWipingAllocators);
    xmlSetGenericErrorFunc(nullptr, &SilentError);
    xmlSetStructuredErrorFunc(nullptr, &SilentStructuredError);

    if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        error.errorCode = XML_ERR_NO_MEMORY;
        error.reason = "Document too large";
        error.line = error.linepos = 1;
        return result;
    }
    std::unique_ptr<xmlParserCtxt, ParserContextFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw std::bad_alloc();
    // Service answers never carry a document type. One that does could
    // declare entities that expand a small answer into gigabytes when its
    // text is read, or name outside files: the parser stops at the DOCTYPE,
    // before any declaration in it is read.
    bool documentType = false;
    ctxt->_private = &documentType;
    ctxt->sax->internalSubset = &StopAtDocumentType;
    // No network, no external entities, no entity substitution, the default
    // depth and size limits: an answer is data, never instructions.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), body.data(), static_cast<int>(body.size()),
                          url.empty() ? nullptr : url.c_str(), nullptr, options));
    if (documentType || (doc && (doc->intSubset || doc->extSubset))) {
        error.errorCode = XML_ERR_USER_STOP;
        error.reason = kDocumentTypeRefused;
        error.line = ctxt->input && ctxt->input->line > 0 ? ctxt->input->line : 1;
        error.linepos = ctxt->input && ctxt->input->col > 0 ? ctxt->input->col : 1;
        return result;
    }
    xmlError* last = xmlCtxtGetLastError(ctxt.get());
    if (!doc || (last && last->code != XML_ERR_OK && last->level >= XML_ERR_ERROR)) {
        error.errorCode = last && last->code != XML_ERR_OK ? last->code : XML_ERR_INTERNAL_ERROR;
        error.reason = last && last->message ? last->message : "The document could not be parsed";
        error.line = last && last->line > 0 ? last->line : 1;
        error.linepos = last && last->int2 > 0 ? last->int2 : 1;
        return result;
    }
    result.state_->doc = std::move(doc);
    return result;
}

XmlDocument XmlDocument::CreateEmpty() {
    XmlDocument result;
    result.state_ = std::make_shared<State>();
    xmlDoc* doc = xmlNewDoc(X("1.0"));
    if (!doc)
        throw std::bad_alloc();
    result.state_->doc.reset(doc);
    return result;
}

// A default-constructed document also reports code 0, so only isNull tells it from one that
// parsed.
const ParseError& XmlDocument::parseError() const {
    static const ParseError kNone;
    return state_ ? state_->error : kNone;
}

XmlNode XmlDocument::root() const {
    if (!state_ || !state_->doc)
        return {};
    // A document without a root gives a node whose isNull is true.
    return XmlNode(state_, xmlDocGetRootElement(state_->doc.get()));
}

XmlNode XmlDocument::asNode() const {
    if (!state_ || !state_->doc)
        return {};
    return XmlNode(state_, reinterpret_cast<xmlNode*>(state_->doc.get()));
}

std::optional<XmlNode> XmlDocument::selectSingleNode(const std::string& xpath) const {
    return asNode().selectSingleNode(xpath);
}

XmlNodeList XmlDocument::selectNodes(const std::string& xpath) const {
    return asNode().selectNodes(xpath);
}

XmlNode XmlDocument::createRoot(const std::string& name) {
    if (!state_ || !state_->doc)
        throw std::logic_error("no document");
    xmlNode* node = xmlNewDocNode(state_->doc.get(), nullptr, X(name), nullptr);
    if (!node)
        throw std::bad_alloc();
    // An existing root is unlinked and freed here with its subtree. XmlNode handles into it must
    // not be used afterwards, because they keep the document alive, not the replaced nodes.
    std::unique_ptr<xmlNode, NodeFree> old(xmlDocSetRootElement(state_->doc.get(), node));
    return XmlNode(state_, node);
}

std::string XmlDocument::serialize() const {
    if (!state_ || !state_->doc)
        return {};
    xmlChar* dumped = nullptr;
    int size = 0;
    // On failure `dumped` stays null, which the check below turns into an exception. `size` counts
    // bytes, not characters.
    xmlDocDumpMemoryEnc(state_->doc.get(), &dumped, &size, "UTF-8");
    XmlText text(dumped);
    if (!text)
        throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(text.get()), static_cast<std::size_t>(size));
}

std::optional<XmlNode> XmlNode::selectSingleNode(const std::string& xpath) const {
    if (!node_)
        return std::nullopt;
    auto nodes = Evaluate(node_->doc, node_, xpath);
    if (nodes.empty())
        return std::nullopt;
    return XmlNode(owner_, nodes.front());
}

XmlNodeList XmlNode::selectNodes(const std::string& xpath) const {
    XmlNodeList list;
    list.owner_ = owner_;
    if (node_)
        list.nodes_ = Evaluate(node_->doc, node_, xpath);
    return list;
}

std::string XmlNode::name() const {
    if (!node_ || !node_->name)
        return {};
    return reinterpret_cast<const char*>(node_->name);
}

std::string XmlNode::text() const {
    if (!node_)
        return {};
    // The call returns a fresh copy that has to be freed. A node without content and one with
    // empty text both come out as an empty string.
    XmlText content(xmlNodeGetContent(node_));
    if (!content)
        return {};
    return reinterpret_cast<const char*>(content.get());
}

XmlNode XmlNode::appendElement(const std::string& name, const std::string& text) {
    if (!node_)
        throw std::logic_error("no node");
    xmlNode* child = xmlNewChild(node_, nullptr, X(name), nullptr);
    if (!child)
        throw std::bad_alloc();
    // The text is added separately because xmlNewChild would parse its content argument for entity
    // references. Here "A & B" goes in raw and is escaped on serialising.
    if (!text.empty())
        xmlNodeAddContent(child, X(text));
    return XmlNode(owner_, child);
}

void XmlNode::setAttribute(const std::string& name, const std::string& value) {
    if (!node_)
        throw std::logic_error("no node");
    // Replaces the value if the attribute already exists.
    xmlSetProp(node_, X(name), X(value));
}

std::optional<XmlNode> XmlNodeList::item(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
        return std::nullopt;
    return XmlNode(owner_, nodes_[static_cast<std::size_t>(index)]);
}

std::optional<XmlNode> XmlNodeList::nextNode() {
    // The cursor stops at the end, so further calls keep finding nothing until reset.
    if (cursor_ >= nodes_.size())
        return std::nullopt;
    return XmlNode(owner_, nodes_[cursor_++]);
}

} // namespace lumetra::net

namespace lumetra::net {

// XPath 1.0 has no escape inside a literal, so the quotes around it must be of a kind the value
// lacks: a"b becomes 'a"b'.
std::string XPathLiteral(std::string_view value) {
    if (value.find('"') == std::string_view::npos)
        return "\"" + std::string(value) + "\"";
    if (value.find('\'') == std::string_view::npos)
        return "'" + std::string(value) + "'";
    // Both kinds of quote: concat("a", '"', "b").
    std::string out = "concat(";
    std::size_t start = 0;
    while (true) {
        // For a"b'c the first pass writes "a" and a quoted double quote, the second writes "b'c"
        // and ends, giving concat("a", '"', "b'c"). On the last pass `quote` is npos and substr
        // cuts the oversized count to the rest of the value.
        std::size_t quote = value.find('"', start);
        out += "\"" + std::string(value.substr(start, quote - start)) + "\"";
        if (quote == std::string_view::npos)
            break;
        out += ", '\"', ";
        start = quote + 1;
    }
    return out + ")";
}

} // namespace lumetra::net
