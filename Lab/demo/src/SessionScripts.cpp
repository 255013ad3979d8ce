/*
 * Opens, ends and prolongs client sessions. Login checks the parameters, then the password, then
 * service and language, and only then stores a session. The answer carries the raw id while the
 * store gets its digest, so later requests are matched by digesting the id they send. Refreshing
 * is left to SessionGate::Open, while logout does its own lookup to tell closed sessions from
 * unknown ones.
 */
#include "SessionScripts.h"

#include "Answers.h"
#include "SessionGate.h"
#include "Tokens.h"

#include <algorithm>

namespace lumetra::lab::demo {

namespace {

// These bounds keep the later casts of the service and OEM ids to int lossless; the software id
// stays 64 bits wide.
constexpr std::int64_t kIntMin = -2147483648LL;
constexpr std::int64_t kIntMax = 2147483647LL;

// Tells the client about newer software. Version, action and texts come from the catalogue in both
// cases; the upgrade links, the size and ForceUpdate come from the lab's own package when one is
// offered, else from the catalogue too.
void AddAdvice(XmlNode* answer, const LabContext& lab) {
    const ClientAdvice& advice = lab.catalogue.advice;
    answer->add("CurrSwVersion", advice.currentVersion);
    answer->add("SwVersionAction", std::int64_t{advice.action});
    answer->add("SwInfo", advice.info);
    answer->add("WhatsNewURL", lab.expand(advice.whatsNewUrl));
    const ClientPackage& package = lab.clientPackage;
    const ClientUpgradeOptions& offer = package.options();
    if (offer.offer == ClientUpgradeOptions::Offer::None) {
        answer->add("ClientUpgradeURL", lab.expand(advice.upgradeUrl));
        answer->add("NewClientSetupURL", lab.expand(advice.setupUrl));
        answer->add("NewClientPackageSizeBytes", advice.packageSize);
        answer->add("ForceUpdate", advice.forceUpdate ? "Y" : "N");
        return;
    }
    const std::string root = lab.expand("{lab}");
    answer->add("ClientUpgradeURL", root + ClientPackage::kPagePath);
    answer->add("NewClientSetupURL", root + ClientPackage::kPackagePath);
    // Without announceSize the node is still sent, with 0 as its value.
    answer->add("NewClientPackageSizeBytes",
                offer.announceSize ? static_cast<std::int64_t>(package.script().size()) : 0);
    answer->add("ForceUpdate", offer.offer == ClientUpgradeOptions::Offer::Forced ? "Y" : "N");
}

} // namespace

XmlNode SessionScripts::SessionLogin(LabContext& lab, const ScriptCall& call) {
    Params& p = call.params;
    std::string login = p.text("login", 200);
    std::string password = p.text("pw", 200);
    std::int64_t serviceId = p.number("seid", 1, kIntMax);
    std::int64_t softwareId = p.number("swid", kIntMin, kIntMax);
    std::string version = p.text("swversion", 100, false);
    std::string language = p.text("langid", 16);
    std::int64_t oem = p.number("oemid", kIntMin, kIntMax);
    if (p.failed()) {
        return Answers::Refuse(call.root, kBadParameter, p.problem());
    }
    const CatalogueAccount* account = lab.catalogue.account(login);
    std::optional<std::string> hash;
    if (account != nullptr) {
        hash = account->passwordHash;
    }
    // Runs for an unknown account too, then with an empty hash, so both failures take one path and
    // end in the same status.
    PasswordChecks::Outcome check =
        lab.passwords.verify("account:" + login, call.clientAddress, hash, password);
    if (!check.accepted) {
        *call.answerDelay = check.delay;
        return Answers::Refuse(call.root, kLoginFailed);
    }
    const CatalogueService* service = lab.catalogue.service(static_cast<int>(serviceId));
    // A service that exists but does not list this OEM id is answered as if it did not exist.
    if (service == nullptr ||
        std::find(service->oemIds.begin(), service->oemIds.end(), oem) == service->oemIds.end()) {
        return Answers::Refuse(call.root, kUnknownService);
    }
    if (!Catalogue::OffersLanguage(*service, language)) {
        return Answers::Refuse(call.root, kLanguageNotOffered);
    }
    // Must come out as 64 lower-case hexadecimal digits, or SessionGate::LooksLikeId turns away
    // the client's next request.
    std::string id = Tokens::RandomHex(32);
    lab.store.createSession({Tokens::Digest(id), login, service->id, language,
                             static_cast<int>(oem), softwareId, version, call.nowMs,
                             call.nowMs + lab.sessionLifetime.count(), false});
    XmlNode answer = Answers::Ok(call.root);
    answer.add("Id", id);
    AddAdvice(&answer, lab);
    answer.add("ImageServer", lab.hostPort() + std::string(kImagePath));
    return answer;
}

XmlNode SessionScripts::SessionLogout(LabContext& lab, const ScriptCall& call) {
    std::string id = call.params.text("sid", 64);
    if (call.params.failed()) {
        return Answers::Refuse(call.root, kBadParameter, call.params.problem());
    }
    std::optional<SessionRecord> session;
    if (SessionGate::LooksLikeId(id)) {
        session = lab.store.session(Tokens::Digest(id));
    }
    if (!session) {
        return Answers::Refuse(call.root, kInvalidSession);
    }
    // An expired session counts as closed here, though its closed flag may still be unset.
    if (session->closed || session->expiresMs <= call.nowMs) {
        return Answers::Refuse(call.root, kSessionAlreadyClosed);
    }
    lab.store.closeSession(session->digest);
    return Answers::Ok(call.root);
}

XmlNode SessionScripts::RefreshSession(LabContext& lab, const ScriptCall& call) {
    int status = kOk;
    // Open itself moves the expiry on, so nothing is left to do but answer.
    if (!SessionGate::Open(lab, call.params, call.nowMs, &status)) {
        return Answers::Refuse(call.root, status, call.params.problem());
    }
    return Answers::Ok(call.root);
}

} // namespace lumetra::lab::demo
