/*
 * Parses the answer once, in the constructor, and runs each query as an XPath expression on the
 * tree it keeps. The queries all pass through select(), so a body that is not XML shows up as
 * nothing, 0 or -1 from them.
 */
#include "XmlAnswer.h"

#include <cstdlib>

namespace lumetra::lab::test {

namespace {

struct ContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct CharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

} // namespace

XmlAnswer::XmlAnswer(const std::string& body)
    : doc_(xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {
}

std::unique_ptr<xmlXPathObject, XmlAnswer::ObjectFree>
XmlAnswer::select(const std::string& path) const {
    if (!doc_) {
        return nullptr;
    }
    std::unique_ptr<xmlXPathContext, ContextFree> context(xmlXPathNewContext(doc_.get()));
    // The nodes in the result belong to doc_, not to the context, so the context may go at the
    // return.
    return std::unique_ptr<xmlXPathObject, ObjectFree>(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()));
}

std::optional<std::string> XmlAnswer::text(const std::string& path) const {
    auto object = select(path);
    if (!object || object->type != XPATH_NODESET || object->nodesetval == nullptr ||
        object->nodesetval->nodeNr == 0) {
        return std::nullopt;
    }
    std::unique_ptr<xmlChar, CharFree> content(xmlNodeGetContent(object->nodesetval->nodeTab[0]));
    // An element that is there but empty gives an empty string, unlike a missing one, which gave
    // nullopt above.
    return content ? std::string(reinterpret_cast<const char*>(content.get())) : std::string();
}

int XmlAnswer::count(const std::string& path) const {
    auto object = select(path);
    if (!object || object->type != XPATH_NODESET || object->nodesetval == nullptr) {
        return 0;
    }
    return object->nodesetval->nodeNr;
}

int XmlAnswer::status() const {
    // The wildcard matches whatever the root is called, be it Upload or CalcOrder.
    std::optional<std::string> value = text("/*/Status");
    return value ? std::atoi(value->c_str()) : -1;
}

} // namespace lumetra::lab::test
