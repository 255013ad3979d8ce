/*
 * Connects a new work pane and its frame in both directions: session changes refill the pane, and
 * its edits schedule a price recalculation.
 */
#include "WorkPaneWiring.h"

#include "frame/CMainFrame.h"
#include "panes/CWorkPaneForm.h"

namespace orbisend {

CWorkPaneForm* AttachWorkPane(CMainFrame& frame, CWorkspace& workspace,
                              const ResourceModule& module,
                              std::filesystem::path confirmationFolder) {
    auto* pane = new CWorkPaneForm(module, &workspace, std::move(confirmationFolder));
    frame.SetWorkPane(pane);
    auto refill = [&frame, pane] { pane->SetSession(frame.Connection(), frame.Currency()); };
    QObject::connect(&frame, &CMainFrame::SessionChanged, pane, refill);
    QObject::connect(pane, &CWorkPaneForm::PriceRecalculationNeeded, &frame,
                     &CMainFrame::ScheduleRecalculation);
    // The signal tells only of later changes, so the session of the moment is filled in here.
    refill();
    return pane;
}

} // namespace orbisend
