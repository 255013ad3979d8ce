// What a multipart/form-data body held: its text parts and its file parts.
#pragma once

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
    FormFields fields;
    std::vector<FilePart> files;
};

} // namespace lumetra::lab::demo
