// Reads the catalogue's data file (XML) into a Catalogue and checks that it is whole: every
// reference resolves and every node the client requires is there.
#pragma once

#include "Catalogue.h"

#include <string>

namespace lumetra::lab::demo {

class CatalogueReader {
public:
    // Throws std::runtime_error naming the file and the first problem.
    static Catalogue Read(const std::string& path);
};

} // namespace lumetra::lab::demo
