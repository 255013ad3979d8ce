// Server discovery and reference data: GetServer (and GetTestServer), GetCountries,
// GetServices, GetAllOptions.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

namespace lumetra::lab::demo {

// Groups handlers that keep no state of their own: each takes the lab and one call and returns the
// whole XML answer.
class ReferenceScripts {
public:
    static constexpr int kProtocolVersion = 20;
    // The closing slash matters: Router cuts this prefix off and compares the rest with bare
    // script names.
    static constexpr std::string_view kServicePath = "/zorv/";
    static constexpr std::string_view kTestServicePath = "/zorv-test/";

    static XmlNode GetServer(LabContext& lab, const ScriptCall& call);
    static XmlNode GetCountries(LabContext& lab, const ScriptCall& call);
    static XmlNode GetServices(LabContext& lab, const ScriptCall& call);
    static XmlNode GetAllOptions(LabContext& lab, const ScriptCall& call);
};

} // namespace lumetra::lab::demo
