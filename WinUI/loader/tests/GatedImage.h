// An image that holds its first thumbnail load until the loader's abort flag
// is set, so that a test can supersede a load while it surely runs. It then
// either lets the real image see the flag (and end with E_ABORT) or finishes
// the load as if the flag had come too late. Later loads go straight
// through.
#pragma once

#include <atomic>
#include <chrono>
#include <lumetra/Object.h>
#include <lumetra/image/LumetraImage.h>
#include <thread>

namespace orbisend::test {

using namespace lumetra;
using namespace lumetra::image;

class GatedImage final : public Object<GatedImage, ILumetraImage> {
public:
    enum class Ending { Aborted, FinishedAnyway };

    GatedImage(ComPtr<ILumetraImage> real, Ending ending)
        : real_(std::move(real)), ending_(ending) {}

    bool Entered() const { return entered_.load(); }

    HRESULT GetThumbnailImageEx(ULONG width, ULONG height, COLORREF background, LONG highQuality,
                                HBITMAP* bitmap, LONG* realWidth, LONG* realHeight,
                                LONG* abortFlag) override {
        if (gated_.exchange(false) && abortFlag) {
            entered_ = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::atomic_ref<LONG>(*abortFlag).load() == 0 &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (ending_ == Ending::FinishedAnyway)
                abortFlag = nullptr;
        }
        return real_->GetThumbnailImageEx(width, height, background, highQuality, bitmap, realWidth,
                                          realHeight, abortFlag);
    }

    // Nothing else is used by the loader.
    HRESULT get_PathName(std::string* path) override { return real_->get_PathName(path); }
    HRESULT put_PathName(const std::string&) override { return E_NOTIMPL; }
    HRESULT get_DisplayName(std::string* name) override { return real_->get_DisplayName(name); }
    HRESULT get_Width(ULONG*) override { return E_NOTIMPL; }
    HRESULT get_Height(ULONG*) override { return E_NOTIMPL; }
    HRESULT get_Size(SIZE*) override { return E_NOTIMPL; }
    HRESULT get_Rect(RECT*) override { return E_NOTIMPL; }
    HRESULT get_XResolution(double*) override { return E_NOTIMPL; }
    HRESULT get_YResolution(double*) override { return E_NOTIMPL; }
    HRESULT get_FileSize(std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT get_FileCreationTime(DATE*) override { return E_NOTIMPL; }
    HRESULT get_FileModificationTime(DATE*) override { return E_NOTIMPL; }
    HRESULT get_CameraModel(std::string*) override { return E_NOTIMPL; }
    HRESULT get_DatePictureTaken(DATE*) override { return E_NOTIMPL; }
    HRESULT get_DisplayType(std::string*) override { return E_NOTIMPL; }
    HRESULT get_OriginalPathName(std::string*) override { return E_NOTIMPL; }
    HRESULT put_OriginalPathName(const std::string&) override { return E_NOTIMPL; }
    HRESULT GetThumbnailImage(ULONG, ULONG, COLORREF, LONG, HBITMAP*, LONG*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT FitToCanevas(const RECT*, const RECT*, ULONG, ULONG, COLORREF, LONG, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT SaveAsJpeg(const std::string&, LONG) override { return E_NOTIMPL; }

private:
    ComPtr<ILumetraImage> real_;
    Ending ending_;
    std::atomic<bool> gated_{true};
    std::atomic<bool> entered_{false};
};

} // namespace orbisend::test
