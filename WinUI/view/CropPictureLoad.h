// The crop view's large picture of a photo, decoded on a thread of its own
// (a whole photo takes a while) and handed to `receiver` on the GUI thread.
// The decode is stopped and waited for when the load goes.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <functional>
#include <lumetra/ComPtr.h>
#include <lumetra/image/LumetraImage.h>
#include <thread>

namespace orbisend {

class CropPictureLoad {
public:
    // `ready` runs on `receiver`'s thread with the picture as its file shows
    // it, at most `box`; not at all when the decode fails or was stopped.
    CropPictureLoad(lumetra::ComPtr<lumetra::image::ILumetraImage> image, QSize box,
                    QObject* receiver, std::function<void(const QImage&)> ready);
    ~CropPictureLoad();
    CropPictureLoad(const CropPictureLoad&) = delete;
    CropPictureLoad& operator=(const CropPictureLoad&) = delete;

private:
    void Run(QSize box, QObject* receiver, std::function<void(const QImage&)> ready);

    lumetra::ComPtr<lumetra::image::ILumetraImage> image_;
    std::atomic<lumetra::LONG> abort_{0};
    std::thread thread_;
};

} // namespace orbisend
