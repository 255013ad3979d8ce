// One request as a script sees it: its parameters and, for the image server, its file parts.
#pragma once

#include "FormFields.h"
#include "MultipartForm.h"
#include "Params.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab::demo {

struct ScriptCall {
    std::string_view name; // "GetCountries", "Upload"
    std::string_view root; // root element of the answer
    Params& params;
    std::vector<FilePart>* files; // the form body's file parts; empty for GET
    std::string uploadName;       // image server: the decoded file name of the URL
    bool tls = false;
    bool testServer = false; // reached through GetTestServer's path
    std::int64_t nowMs = 0;
    std::string_view clientAddress;
    // The script may hold its answer back this long (a login that failed too often).
    std::chrono::milliseconds* answerDelay = nullptr;
};

} // namespace lumetra::lab::demo
