#include "orbisend/ordering/OrderRun.h"

#include "lumetra/Text.h"
#include "orbisend/ordering/CarryOutOrderEnd.h"
#include "orbisend/ordering/HistoryOrderSession.h"
#include "orbisend/ordering/NewOrder.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/PrintFileFolder.h"
#include "orbisend/ordering/ResumedOrder.h"
#include "orbisend/ordering/Walk.h"

#include <filesystem>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

bool CancelAsked(const RunControls& controls) {
    return controls.cancelAsked && controls.cancelAsked();
}

bool StopAsked(const RunControls& controls) {
    return controls.upload.stop && controls.upload.stop->load();
}

// The confirmation asked of the service, as the rule takes it; `reason` learns why it failed.
Confirmation ConfirmOnService(ILumetraOrder* order, ILumetraConnection* connection,
                              std::string* reason) {
    HRESULT hr = order->Confirm();
    Confirmation confirmation = ConfirmationFrom(Succeeded(hr), LastServiceStatus(connection));
    if (Failed(hr))
        *reason = confirmation == Confirmation::AnswerLost
                      ? "the answer to the confirmation was lost (" + FailureReason(hr) + ")"
                      : "the confirmation failed (" + FailureReason(hr) + ")";
    return confirmation;
}

std::string MakeFolderOrFail(const PrintFileFolder& folder) {
    if (folder.Path().empty())
        throw OrderFailure("cannot make a working folder for the print files");
    return folder.Path();
}

void RequireRecordable(OrderJournal& journal, ILumetraOrder* order) {
    const std::string problem = journal.recordProblem(order);
    if (!problem.empty())
        throw OrderFailure("nothing was ordered: the order history cannot be written, and an "
                           "order it does not record could not be resumed after a failure (" +
                           problem +
                           "); free some space on its disk, or raise the file size limit, then "
                           "order again");
}

} // namespace

UploadEnd EndOfUpload(const UploadOutcome& upload, bool cancelAsked, std::string* reason) {
    if (upload.aborted) {
        *reason = "upload interrupted";
        return cancelAsked ? UploadEnd::CancelAsked : UploadEnd::Stopped;
    }
    if (Failed(upload.status)) {
        *reason = Format("the upload failed after %u of %u images (%s)", upload.uploaded,
                         upload.images, FailureReason(upload.status).c_str());
        return UploadEnd::Failed;
    }
    return UploadEnd::Complete;
}

UploadEnd EndBeforeUpload(bool cancelAsked, std::string* reason) {
    *reason = "interrupted";
    return cancelAsked ? UploadEnd::CancelAsked : UploadEnd::Stopped;
}

OrderEnd EndOrderRun(ILumetraOrder* order, ILumetraConnection* connection, OrderJournal& journal,
                     UploadEnd upload, Confirmation confirmation, OrderRunFacts& facts) {
    auto cancelOnService = [&] {
        HRESULT hr = order->Cancel();
        CancelResult cancel = CancelResultFrom(Succeeded(hr), LastServiceStatus(connection));
        if (cancel != CancelResult::Done)
            facts.reason += (facts.reason.empty() ? "" : "; ") +
                            std::string("the cancel failed (") + FailureReason(hr) + ")";
        return cancel;
    };
    return CarryOutOrderEnd(facts.run, upload, confirmation, cancelOnService, journal);
}

OrderRunResult FinishOrderRun(ILumetraOrder* order, ILumetraConnection* connection,
                              OrderJournal& journal, UploadEnd end, OrderRunFacts facts,
                              const RunControls& controls) {
    if (end == UploadEnd::Stopped && controls.afterStop)
        end = controls.afterStop(end, facts.number);
    Confirmation confirmation = Confirmation::NotTried;
    if (end == UploadEnd::Complete)
        confirmation = ConfirmOnService(order, connection, &facts.reason);
    OrderRunResult result;
    result.end = EndOrderRun(order, connection, journal, end, confirmation, facts);
    result.upload = end;
    result.facts = std::move(facts);
    return result;
}

OrderRunResult PlaceOrder(const ServiceSession& session, ILumetraOrder* order,
                          const CustomerAccount& account, bool byCard, OrderJournal& journal,
                          const RunControls& controls) {
    ILumetraConnection* connection = session.connection();
    RequireRecordable(journal, order);
    PrintFileFolder folder;
    const std::string folderPath = MakeFolderOrFail(folder);
    Check(order->Start(), "the service could not start the order", connection);
    OrderRunFacts facts{OrderRun::New, Get(order, &ILumetraOrder::get_ID, "the order id"), {}};
    journal.begin(order, session.options().root, account.userName, {}, account.sealedPassword);
    UploadEnd end = UploadEnd::Complete;
    UploadOutcome upload;
    if (byCard)
        facts.reason = VerifyCard(connection, order);
    if (!facts.reason.empty()) {
        end = UploadEnd::Refused;
    } else if (StopAsked(controls)) {
        end = EndBeforeUpload(CancelAsked(controls), &facts.reason);
    } else {
        upload = UploadOrderImages(order, folderPath, controls.upload, journal);
        end = EndOfUpload(upload, CancelAsked(controls), &facts.reason);
    }
    OrderRunResult result = FinishOrderRun(order, connection, journal, end, facts, controls);
    result.outcome = upload;
    return result;
}

std::vector<const PhotoRecord*> PhotosToSend(const OrderRecord& record) {
    std::vector<const PhotoRecord*> pending = PendingPhotos(record);
    for (const PhotoRecord* p : pending) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p->file(), ec))
            throw OrderFailure(p->path + ": the photo is gone, so order " + record.number +
                                   " cannot be finished",
                               FailureKind::Photo, E_FAIL, 0, p->path);
    }
    return pending;
}

OrderRunResult ResumeOrder(HistoryOrderSession& run, const OrderRecord& record,
                           const std::vector<const PhotoRecord*>& pending, OrderJournal& journal,
                           const RunControls& controls) {
    std::string problem;
    if (Failed(TakeUpOrder(run.connection(), run.order(), record, &problem)))
        throw OrderFailure(problem);

    OrderRunFacts facts{OrderRun::Resumed, record.number, {}};
    UploadOutcome upload;
    upload.status = S_OK;
    UploadEnd end = UploadEnd::Complete;
    if (StopAsked(controls)) {
        end = EndBeforeUpload(CancelAsked(controls), &facts.reason);
    } else if (!pending.empty()) {
        PrintFileFolder folder;
        const std::string folderPath = MakeFolderOrFail(folder);
        upload = UploadOrderImages(run.order(), folderPath, controls.upload, journal);
        end = EndOfUpload(upload, CancelAsked(controls), &facts.reason);
    }
    OrderRunResult result =
        FinishOrderRun(run.order(), run.connection(), journal, end, facts, controls);
    result.outcome = upload;
    return result;
}

OrderRunResult CancelOrder(HistoryOrderSession& run, const std::string& number,
                           OrderJournal& journal) {
    Check(run.order()->Resume(number), "order " + number + " cannot be taken up", run.connection());
    OrderRunResult result;
    result.facts = {OrderRun::Resumed, number, {}};
    result.upload = UploadEnd::CancelAsked;
    result.end = EndOrderRun(run.order(), run.connection(), journal, UploadEnd::CancelAsked,
                             Confirmation::NotTried, result.facts);
    return result;
}

} // namespace orbisend
