// Gives a main window its work pane over the window's items: left of the
// work area, refilled with the catalogue of every session, and asking the
// frame for a new price estimate after each edit. Called where the window's
// workspace is made.
#pragma once

#include <filesystem>

namespace orbisend {

class CMainFrame;
class CWorkPaneForm;
class CWorkspace;
class ResourceModule;

CWorkPaneForm* AttachWorkPane(CMainFrame& frame, CWorkspace& workspace,
                              const ResourceModule& module,
                              std::filesystem::path confirmationFolder);

} // namespace orbisend
