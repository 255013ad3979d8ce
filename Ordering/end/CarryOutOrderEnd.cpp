#include "orbisend/ordering/CarryOutOrderEnd.h"

#include "orbisend/ordering/OrderJournal.h"

namespace orbisend {

OrderEnd CarryOutOrderEnd(OrderRun run, UploadEnd upload, Confirmation confirmation,
                          const std::function<CancelResult()>& cancelOnService,
                          OrderJournal& journal) {
    OrderEnd end = DecideOrderEnd(run, upload, confirmation);
    if (end.cancelOnService)
        end = AfterCancel(end, cancelOnService ? cancelOnService() : CancelResult::Failed);
    if (end.state != OrderState::Unfinished)
        journal.finish(end.state);
    return end;
}

} // namespace orbisend
