// What a multipart/form-data body held: its text parts and its file parts.
#pragma once

#include "BodyMemory.h"
#include "FormFields.h"
#include "SpoolFile.h"

#include <string>
#include <vector>

namespace lumetra::lab::demo {

struct FilePart {
    std::string name;
    std::string fileName; // decoded for display, may be empty
    std::string contentType;
    SpoolFile file; // closed; removed with this part unless kept
};

struct MultipartForm {
    // What the text parts take of the lab's budget; first, so that it goes back last.
    BodyMemory::Hold memory;
    FormFields fields;
    std::vector<FilePart> files;
};

} // namespace lumetra::lab::demo
