// An answer document read with libxml2 and XPath, as the client reads it.
#pragma once

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <memory>
#include <optional>
#include <string>

namespace lumetra::lab::test {

class XmlAnswer {
public:
    // An answer that is not XML gives an object whose parsed() is false.
    explicit XmlAnswer(const std::string& body);

    bool parsed() const { return doc_ != nullptr; }
    // The text of the first node at `path`, or nothing.
    std::optional<std::string> text(const std::string& path) const;
    // The number of nodes at `path`.
    int count(const std::string& path) const;
    // The root element's Status as a number; -1 when there is none.
    int status() const;

private:
    struct DocFree {
        void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
    };
    struct ObjectFree {
        void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
    };
    std::unique_ptr<xmlXPathObject, ObjectFree> select(const std::string& path) const;

    std::unique_ptr<xmlDoc, DocFree> doc_;
};

} // namespace lumetra::lab::test
