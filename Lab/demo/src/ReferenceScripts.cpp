/*
 * Answers what a client asks about the lab itself: where to reach the service, which countries and
 * services exist, and the options of the session's service. Handlers that take input check it
 * before they build an answer, so a refusal never carries half of one.
 */
#include "ReferenceScripts.h"

#include "Answers.h"
#include "CatalogueAnswers.h"
#include "SessionGate.h"

#include <algorithm>

namespace lumetra::lab::demo {

XmlNode ReferenceScripts::GetServer(LabContext& lab, const ScriptCall& call) {
    // The range only bounds what is read; a number inside it that is not the protocol version gets
    // a status of its own below.
    std::int64_t version = call.params.number("version", 0, 1'000'000);
    if (call.params.failed()) {
        return Answers::Refuse(call.root, kBadParameter, call.params.problem());
    }
    if (version != kProtocolVersion) {
        return Answers::Refuse(call.root, kUnsupportedVersion);
    }
    XmlNode answer = Answers::Ok(call.root);
    answer.add("HTTPServer", lab.hostPort());
    answer.add("HTTPPath",
               std::string(call.name == "GetTestServer" ? kTestServicePath : kServicePath));
    return answer;
}

XmlNode ReferenceScripts::GetCountries(LabContext& lab, const ScriptCall& call) {
    XmlNode answer = Answers::Ok(call.root);
    for (const CatalogueCountry& country : lab.catalogue.countries) {
        CatalogueAnswers::AddCountry(&answer, country);
    }
    return answer;
}

XmlNode ReferenceScripts::GetServices(LabContext& lab, const ScriptCall& call) {
    std::int64_t oem = call.params.number("oemid", -2147483648LL, 2147483647LL);
    if (call.params.failed()) {
        return Answers::Refuse(call.root, kBadParameter, call.params.problem());
    }
    XmlNode answer = Answers::Ok(call.root);
    for (const CatalogueService& service : lab.catalogue.services) {
        // An id that no service lists gives an Ok answer without services, not a refusal.
        if (std::find(service.oemIds.begin(), service.oemIds.end(), oem) != service.oemIds.end()) {
            CatalogueAnswers::AddService(&answer, service, lab);
        }
    }
    return answer;
}

XmlNode ReferenceScripts::GetAllOptions(LabContext& lab, const ScriptCall& call) {
    int status = kOk;
    std::optional<SessionRecord> session = SessionGate::Open(lab, call.params, call.nowMs, &status);
    if (!session) {
        return Answers::Refuse(call.root, status, call.params.problem());
    }
    XmlNode answer = Answers::Ok(call.root);
    // The service comes from the session, so a request cannot name a different one.
    CatalogueAnswers::AddOptions(&answer, *lab.catalogue.service(session->serviceId));
    return answer;
}

} // namespace lumetra::lab::demo
