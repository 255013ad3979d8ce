// SessionLogin, SessionLogout and RefreshSession.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

#include <string_view>

namespace lumetra::lab::demo {

class SessionScripts {
public:
    // SessionLogin appends this to the host and port to make the ImageServer node of its answer.
    static constexpr std::string_view kImagePath = "/img/";

    // Needs call.answerDelay set, as a refused login writes its delay there.
    static XmlNode SessionLogin(LabContext& lab, const ScriptCall& call);
    static XmlNode SessionLogout(LabContext& lab, const ScriptCall& call);
    static XmlNode RefreshSession(LabContext& lab, const ScriptCall& call);
};

} // namespace lumetra::lab::demo
