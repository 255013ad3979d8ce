// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread (a
// self-pipe read by a socket notifier), so that the windows close as they do
// on a normal exit: working folders removed, placements saved.
#pragma once

#include "lumetra/UniqueFd.h"

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace orbisend {

using lumetra::UniqueFd;

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    ShutdownSignals();
    ~ShutdownSignals() override;

signals:
    void Requested();

private:
    UniqueFd read_;
    UniqueFd write_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace orbisend
