// The working animation at the right end of the tool bar: plays the frame
// strip of bitmap 107 while the main frame is busy and shows only its
// background otherwise.
//
// Qt paints on the GUI thread only, so a timer there advances the frames;
// long work (the service, adding and copying pictures) runs on worker
// threads, so the GUI thread is free to play it.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace orbisend {

class ResourceModule;

class CLumetraWorkingAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 38;

    explicit CLumetraWorkingAnimation(const ResourceModule& module, QWidget* parent = nullptr);

    // Frames per second from string 960: 32 without it, at least 1, at most 50.
    static int FrameRate(const std::optional<std::string>& text);
    static int IntervalMs(int rate) { return 1000 / rate; }

    void Start();
    void Stop();
    bool Playing() const { return timer_.isActive(); }
    int CurrentFrame() const { return current_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int Interval() const { return timer_.interval(); }

    QSize sizeHint() const override { return {kWidth, kWidth}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Advance();

    std::vector<QPixmap> frames_;
    QTimer timer_;
    QElapsedTimer clock_; // since Start
    int current_ = 0;
};

} // namespace orbisend
