#include "LabCore.h"

#include "Answers.h"
#include "LabPage.h"
#include "OrderPricing.h"
#include "PartHeaders.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace lumetra::lab::demo {

namespace {

// Above this many entries onHeaders clears out the expired ones before it adds another. Entries
// expire when a request never reaches handle, because takeContext is what otherwise removes them.
constexpr std::size_t kContextsBeforeSweep = 64;

constexpr std::size_t kKB = 1024;
// Freed memory goes back to the system after this much of it was held by form bodies.
constexpr std::size_t kReturnFreedAfter = 8 * kKB * kKB;

// What the record keeps of a value: never a password or a whole card number, never more than
// the record's share of a long value.
std::string RecordedValue(const std::string& name, std::string_view value) {
    if (name == "pw" || name == "userpw") {
        return "(hidden)";
    }
    // A number of more than four characters keeps its last four, so 1234567890 is recorded as
    // ...7890. One of four or fewer shows no digits, since its last four would be the whole
    // number.
    if (name == "ccnbr") {
        return value.size() > 4 ? "..." + std::string(value.substr(value.size() - 4)) : "...";
    }
    return RequestRecorder::Excerpt(value);
}

void AddHeader(Response* response, std::string name, std::string value) {
    response->headers.push_back({std::move(name), std::move(value)});
}

Response XmlAnswer(const XmlNode& answer) {
    Response response = Response::xml(answer.document());
    AddHeader(&response, "Cache-Control", "no-store");
    return response;
}

// The default covers a planned status outside this list, so that such a fault still has a reason
// phrase.
std::string ReasonFor(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Lab Fault";
    }
}

// The fault answers that replace the script: nothing is carried out.
std::optional<Response> ReplacingAnswer(const Fault& fault, std::string_view root) {
    switch (fault.kind) {
    case Fault::Kind::HttpStatus:
        return Response::text(fault.value, ReasonFor(fault.value), "fault injected by the lab\n");
    case Fault::Kind::NotXml: {
        Response response = Response::xml("this is <not XML\n");
        return response;
    }
    case Fault::Kind::ServiceStatus: {
        XmlNode answer{std::string(root)};
        answer.add("Status", std::int64_t{fault.value});
        return XmlAnswer(answer);
    }
    case Fault::Kind::TransferStatus: {
        XmlNode answer = Answers::Ok(root);
        answer.add("Images").add("Image").add("TransferStatus", std::int64_t{fault.value});
        return XmlAnswer(answer);
    }
    default:
        return std::nullopt;
    }
}

PasswordChecks::Limits PasswordLimits(const DemoLabOptions& options) {
    PasswordChecks::Limits limits;
    // A configured 0 becomes 1, so that the limit leaves room for at least one check.
    limits.concurrent = std::max<std::size_t>(options.passwordChecks, 1);
    limits.wait = options.passwordCheckWait;
    limits.perAccount.freeFailures = options.freeLoginFailuresPerAccount;
    limits.perAddress.freeFailures = options.freeLoginFailuresPerAddress;
    // Accounts and addresses differ only in how many failures are free; both get the same first
    // and longest lock-out.
    for (LoginThrottle::Limits* each : {&limits.perAccount, &limits.perAddress}) {
        each->firstDelay = options.loginLockout;
        each->maxDelay = options.maxLoginLockout;
    }
    return limits;
}

// The offered client's files, only while an upgrade is offered.
Response ClientFile(const ClientPackage& package, Route::Kind kind, const std::string& method) {
    // This comes before the method check, so without an offer every method gets the same 404 as an
    // unknown path.
    if (package.options().offer == ClientUpgradeOptions::Offer::None) {
        return Response::text(404, "Not Found", "not found\n");
    }
    if (method != "GET" && method != "HEAD") {
        return Response::text(405, "Method Not Allowed", "");
    }
    // The last branch takes whatever is neither page nor package, so callers must pass only the
    // three client kinds, as dispatch does.
    return kind == Route::Kind::ClientPage      ? package.page()
           : kind == Route::Kind::ClientPackage ? package.package()
                                                : package.signatureFile();
}

// Answers for a passing shortage: a form that found no room in the body memory, or a script that
// threw ServiceBusy. Retry-After is in seconds.
Response Busy() {
    Response response = Response::text(503, "Service Unavailable", "the lab is busy\n");
    AddHeader(&response, "Retry-After", "5");
    return response;
}

} // namespace

LabCore::LabCore(Catalogue catalogue, const std::string& dataFolder, const DemoLabOptions& options)
    : lab_(std::move(catalogue), dataFolder + "/lab.sqlite", dataFolder + "/uploads",
           dataFolder + "/uploads/incoming", options.sessionLifetime, options.fastPasswordHashing,
           PasswordLimits(options), options.clientUpgrade),
      recorder_(
          std::make_shared<RequestRecorder>(options.maxRecordedRequests, options.maxRecordedBytes)),
      bodyMemory_(std::make_shared<BodyMemory>(options.maxBodyMemory, kReturnFreedAfter)) {
}

StoredOrder LabCore::view(const OrderRow& row) const {
    // Prices are worked out on a copy at each call, so the row itself stays as the store gave it.
    StoredOrder order = row.order;
    OrderPricing::Fill(lab_, &order);
    return order;
}

BodyPlan LabCore::onHeaders(const RecordedRequest& request) {
    Route route = Router::Resolve(request.path());
    LabRequest record;
    // Redirects, client files and unknown paths are recorded with an empty script name.
    record.script = route.kind == Route::Kind::Script ? route.script->name
                    : route.kind == Route::Kind::Page || route.kind == Route::Kind::PageFile
                        ? "LabPage"
                        : "";
    record.method = request.method;
    record.path = request.path();
    record.tls = request.tls;
    auto context = std::make_shared<RequestContext>(recorder_, std::move(route), std::move(record));
    BodyPlan plan;
    if (context->route.kind == Route::Kind::Script) {
        const ScriptInfo& script = *context->route.script;
        // The fault is taken here rather than in handle because DropRequest has to act while the
        // body is still arriving. A request that runScript later refuses for its method or for
        // lack of https has therefore already taken its fault.
        context->fault = faults_.take(script.name);
        if (context->fault) {
            context->record.fault = context->fault->describe();
            if (context->fault->kind == Fault::Kind::DropRequest) {
                plan.dropAfterBodyBytes = context->fault->bytes;
            }
        }
        std::optional<std::string> type = request.header("Content-Type");
        std::optional<std::string> boundary = type ? MultipartBoundary(*type) : std::nullopt;
        // Without a parser the context has no form, and runScript answers a POST script with
        // kMalformedBody.
        if (script.post && request.method == "POST" && boundary) {
            // Only Upload gets a spool folder. With an empty one the parser treats a part with a
            // file name as text, held in memory under the text limits.
            bool files = script.name == "Upload";
            context->parser.emplace(*boundary, files ? lab_.spoolFolder : std::string(),
                                    MultipartParser::Limits{}, bodyMemory_->hold());
        }
    }
    // The lambda's copy of the pointer keeps the context alive between the two hooks. If the plan
    // is dropped before handle runs, the weak entry expires and takeContext routes the request
    // afresh.
    plan.sink = [context](std::string_view piece) { context->takeBody(piece); };
    std::lock_guard lock(contextsMutex_);
    // The sweep walks the whole map under the lock, so it waits until the map is large. Entries
    // still in use stay, and the map may hold more than the threshold.
    if (contexts_.size() > kContextsBeforeSweep) {
        std::erase_if(contexts_, [](const auto& entry) { return entry.second.expired(); });
    }
    // Assignment replaces what an earlier request on this connection may have left behind without
    // reaching handle.
    contexts_[request.connection] = context;
    return plan;
}

std::shared_ptr<RequestContext> LabCore::takeContext(const RecordedRequest& request) {
    {
        std::lock_guard lock(contextsMutex_);
        auto it = contexts_.find(request.connection);
        if (it != contexts_.end()) {
            std::shared_ptr<RequestContext> context = it->second.lock();
            // The entry goes even when its context has expired, so that the next request on this
            // connection cannot find it.
            contexts_.erase(it);
            if (context) {
                return context;
            }
        }
    }
    // Only when the headers hook did not run: route afresh, without a body.
    LabRequest record;
    // A context made here has no fault and no parser, and its record carries no script name.
    record.method = request.method;
    record.path = request.path();
    record.tls = request.tls;
    return std::make_shared<RequestContext>(recorder_, Router::Resolve(request.path()),
                                            std::move(record));
}

Response LabCore::handle(const RecordedRequest& request) {
    std::shared_ptr<RequestContext> context = takeContext(request);
    Response response;
    try {
        // Script exceptions are mostly dealt with inside runScript; what arrives here comes from
        // the steps around the script or from the other routes, such as a page that fails to
        // render.
        response = dispatch(*context, request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumetra-lab: %s failed: %s\n", context->record.path.c_str(),
                     e.what());
        response = Response::text(500, "Internal Server Error", "the lab failed\n");
        // dispatch did not return, so the 500 is reported to the context here.
        context->answered(response.status, std::nullopt);
    }
    // The request's form is gone by now: this is where a large one's memory can go back.
    bodyMemory_->returnFreed();
    return response;
}

Response LabCore::dispatch(RequestContext& context, const RecordedRequest& request) {
    const Route& route = context.route;
    Response response;
    switch (route.kind) {
    case Route::Kind::NotFound:
        response = Response::text(404, "Not Found", "not found\n");
        break;
    case Route::Kind::Redirect:
        response = Response::text(302, "Found", "");
        // For a redirect, route.rest holds the target address.
        AddHeader(&response, "Location", route.rest);
        break;
    case Route::Kind::ClientPage:
    case Route::Kind::ClientPackage:
    case Route::Kind::ClientSignature:
        response = ClientFile(lab_.clientPackage, route.kind, request.method);
        break;
    case Route::Kind::Page:
    case Route::Kind::PageFile:
        response = request.method == "GET" || request.method == "HEAD"
                       ? (route.kind == Route::Kind::Page ? LabPage::Render(*this)
                                                          : LabPage::File(lab_, route.rest))
                       : Response::text(405, "Method Not Allowed", "");
        break;
    case Route::Kind::Script:
        // runScript has already called answered through its finish, so this returns directly and
        // skips the call below, which serves the other routes.
        return runScript(context, request);
    }
    context.answered(response.status, std::nullopt);
    return response;
}

Response LabCore::runScript(RequestContext& context, const RecordedRequest& request) {
    const ScriptInfo& script = *context.route.script;
    std::optional<Fault> fault = context.fault;
    auto finish = [&](Response response, std::optional<int> status) {
        context.record.heldBack = response.delay;
        context.answered(response.status, status);
        return response;
    };
    if (request.method != (script.post ? "POST" : "GET")) {
        Response response = Response::text(405, "Method Not Allowed", "");
        AddHeader(&response, "Allow", script.post ? "POST" : "GET");
        return finish(std::move(response), std::nullopt);
    }
    if (script.httpsOnly && !request.tls) {
        return finish(Response::text(403, "HTTPS Required", "this script takes https only\n"),
                      std::nullopt);
    }
    if (fault) {
        if (std::optional<Response> replaced = ReplacingAnswer(*fault, script.root)) {
            std::optional<int> status;
            if (fault->kind == Fault::Kind::ServiceStatus) {
                status = fault->value;
            }
            return finish(std::move(*replaced), status);
        }
    }

    // The form owns the values, once: the script reads them there, the record keeps excerpts.
    MultipartForm form;
    FormFields& fields = form.fields;
    int bodyStatus = kOk;
    std::string bodyProblem;
    if (!script.post) {
        if (!FormFields::ParseQuery(request.query(), &fields)) {
            bodyStatus = kBadParameter;
            bodyProblem = "The query string has a broken escape.";
        }
    } else if (!context.parser) {
        bodyStatus = kMalformedBody;
        bodyProblem = "The body is not multipart/form-data.";
    } else {
        context.parser->finish();
        switch (context.parser->problem()) {
        case MultipartParser::Problem::None:
            form = context.parser->take();
            break;
        case MultipartParser::Problem::Malformed:
            bodyStatus = kMalformedBody;
            break;
        case MultipartParser::Problem::TooLarge:
            bodyStatus = kBodyTooLarge;
            break;
        case MultipartParser::Problem::Storage:
            bodyStatus = kInternalError;
            break;
        case MultipartParser::Problem::Busy:
            return finish(Busy(), std::nullopt);
        }
        bodyProblem = context.parser->problemText();
    }
    const auto& all = fields.all();
    for (std::size_t i = 0; i < all.size() && i < RequestRecorder::kMaxParams; ++i) {
        context.record.params.emplace_back(RequestRecorder::Excerpt(all[i].first),
                                           RecordedValue(all[i].first, all[i].second));
    }
    for (std::size_t i = 0; i < form.files.size() && i < RequestRecorder::kMaxFiles; ++i) {
        context.record.files.push_back(
            {RequestRecorder::Excerpt(form.files[i].name), form.files[i].file.size()});
    }

    XmlNode answer = Answers::Ok(script.root);
    std::chrono::milliseconds answerDelay{0};
    if (bodyStatus != kOk) {
        answer = Answers::Refuse(script.root, bodyStatus, bodyProblem);
    } else {
        Params params(fields);
        ScriptCall call{script.name,
                        script.root,
                        params,
                        &form.files,
                        context.route.rest,
                        request.tls,
                        context.route.testServer,
                        NowMs(),
                        request.peer,
                        &answerDelay};
        try {
            answer = script.run(lab_, call);
        } catch (const ServiceBusy&) {
            return finish(Busy(), std::nullopt);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lumetra-lab: %s failed: %s\n", std::string(script.name).c_str(),
                         e.what());
            answer = Answers::Refuse(script.root, kInternalError);
        }
    }
    if (fault && fault->kind == Fault::Kind::MissingNode) {
        answer.remove(fault->node);
    }
    Response response = XmlAnswer(answer);
    response.delay = answerDelay;
    if (fault && fault->kind == Fault::Kind::Delay) {
        response.delay += fault->delay;
    }
    if (fault && fault->kind == Fault::Kind::DropResponse) {
        response.dropAfterBytes = fault->bytes;
    }
    if (fault && fault->kind == Fault::Kind::LostAnswer) {
        return finish(Response::text(fault->value, ReasonFor(fault->value),
                                     "fault injected by the lab after the request was carried "
                                     "out\n"),
                      std::nullopt);
    }
    return finish(std::move(response), Answers::StatusOf(answer));
}

} // namespace lumetra::lab::demo
