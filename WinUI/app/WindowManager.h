// Runs the main windows of the process (at most 63), each with its own
// runner, and returns when the last one has ended.
#pragma once

#include "app/MainWindowRunner.h"

#include <QObject>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orbisend {

class CLumetraAppModule;
class MainWindowRunner;

class WindowManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 63;

    explicit WindowManager(CLumetraAppModule& app) : app_(app) {}
    ~WindowManager() override;

    // Opens the first window and runs until every window has ended. Returns
    // the number of windows running after the first was opened (0 or 1).
    int Run(int showCommand);

    // Another window with the normal show command.
    bool OpenAnother();
    int Count() const { return static_cast<int>(runners_.size()); }
    // Closes every window without asking, as the end of the desktop session
    // or a termination signal wants: their dialogs first, an order in
    // progress cancelled.
    void CloseAll();
    MainWindowRunner* Runner(int i) const { return runners_[static_cast<std::size_t>(i)].get(); }
    // Files a second launch handed over: added to the first window, which
    // comes to the front.
    void OpenHandedOver(const std::vector<std::string>& paths);

private:
    bool Open(int index, int showCommand);
    void OnFinished(MainWindowRunner* runner);

    CLumetraAppModule& app_;
    std::vector<std::unique_ptr<MainWindowRunner>> runners_;
    std::set<const MainWindowRunner*> sessionEnded_; // their first session start has ended
    int nextIndex_ = 0;
    int mainLoopLevel_ = 0;
};

} // namespace orbisend
