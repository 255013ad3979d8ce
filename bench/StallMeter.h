// How well the GUI thread answers while work runs beside it, for the
// desktop benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace orbisend::bench {

// The longest gap between two ticks of a 10 ms timer on the GUI thread.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(10);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 gap = clock_.restart();
            if (gap > longest_) {
                longest_ = gap;
                longestAt_ = since_.elapsed();
            }
            over50_ += gap > 50 ? 1 : 0;
            const qint64 cpu = ThreadCpuMs();
            longestWork_ = std::max(longestWork_, cpu - cpu_);
            cpu_ = cpu;
        });
        cpu_ = ThreadCpuMs();
        since_.start();
        clock_.start();
        timer_.start();
    }
    qint64 LongestMs() const { return longest_; }
    // When the longest gap ended, from the start of the measure.
    qint64 LongestAtMs() const { return longestAt_; }
    int GapsOver50Ms() const { return over50_; }
    // The most processor time the GUI thread spent between two ticks: a
    // gap much longer than that was the scheduler's, not the program's.
    qint64 LongestWorkMs() const { return longestWork_; }

private:
    static qint64 ThreadCpuMs() {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    qint64 longestAt_ = 0;
    int over50_ = 0;
    qint64 cpu_ = 0;
    qint64 longestWork_ = 0;
};

} // namespace orbisend::bench
