#include "CameraPhotos.h"

#include "Arguments.h"
#include "Failure.h"
#include "orbisend/camera/CameraDetection.h"
#include "orbisend/camera/CameraDevice.h"
#include "orbisend/camera/PhotoDownload.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace lumetra::cli {

namespace fs = std::filesystem;
using namespace orbisend::camera;

namespace {

// The folder the photos are fetched into, made on first use (readable by
// the user alone) and removed with everything in it when the program ends.
class FetchFolder {
public:
    ~FetchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& Path() {
        if (path_.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern =
                (fs::path(tmp && *tmp ? tmp : "/tmp") / "lumetra-camera-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw CliError("cannot make a temporary folder for the camera photos");
            path_ = pattern;
        }
        return path_;
    }

private:
    fs::path path_;
};

FetchFolder& Folder() {
    static FetchFolder folder;
    return folder;
}

struct CameraWord {
    int number = 0;
    std::string path; // "/DCIM/100CANON/IMG_0001.JPG", or "/*"
};

CameraWord ParseCameraWord(const std::string& word) {
    const std::string rest = word.substr(std::string(kCameraPrefix).size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size())
        throw CliError(word + ": name a camera photo as camera:N/PATH or camera:N/*");
    return {int(ParseNumber(rest.substr(0, slash), "the camera number in " + word)),
            rest.substr(slash)};
}

// The devices, each opened once and its photos listed once, for all words.
class Devices {
public:
    struct Opened {
        std::unique_ptr<CameraDevice> device;
        std::vector<CameraPhoto> photos;
    };

    Opened& Get(int number, const std::string& word) {
        if (!detected_) {
            Check(DetectCameras(&cameras_), "cannot look for cameras");
            detected_ = true;
        }
        if (number < 1 || number > int(cameras_.size()))
            throw CliError(word + ": there is no camera " + std::to_string(number) +
                           " ('lumetra cameras' lists " + std::to_string(cameras_.size()) + ")");
        Opened& opened = opened_[number];
        if (!opened.device) {
            const CameraInfo& info = cameras_[std::size_t(number - 1)];
            CameraStatus status = CameraDevice::Open(info, &opened.device);
            if (status == CameraStatus::Ok)
                status = opened.device->ListPhotos(&opened.photos);
            if (status != CameraStatus::Ok) {
                opened.device.reset();
                throw CliError(word + ": camera " + std::to_string(number) + " (" + info.model +
                               "): " + CameraStatusText(status));
            }
        }
        return opened;
    }

private:
    static void Check(CameraStatus status, const std::string& what) {
        if (status != CameraStatus::Ok)
            throw CliError(what + ": " + CameraStatusText(status));
    }

    bool detected_ = false;
    std::vector<CameraInfo> cameras_;
    std::map<int, Opened> opened_;
};

std::string Fetch(Devices::Opened& opened, int number, const CameraPhoto& photo,
                  const std::string& word) {
    const fs::path target = Folder().Path() / std::to_string(number) / photo.Path().substr(1);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    const DownloadResult result = DownloadPhoto(*opened.device, photo, target, nullptr);
    if (result.status != CameraStatus::Ok)
        throw CliError(word + ": " + photo.Path() + ": " + CameraStatusText(result.status));
    return target.string();
}

} // namespace

std::vector<PhotoChoice> FetchCameraPhotos(std::vector<PhotoChoice> choices) {
    Devices devices;
    std::vector<PhotoChoice> fetched;
    for (PhotoChoice& choice : choices) {
        if (choice.path.rfind(kCameraPrefix, 0) != 0) {
            fetched.push_back(std::move(choice));
            continue;
        }
        const std::string word = choice.path;
        const CameraWord camera = ParseCameraWord(word);
        Devices::Opened& opened = devices.Get(camera.number, word);
        bool any = false;
        for (const CameraPhoto& photo : opened.photos) {
            if (camera.path != "/*" && photo.Path() != camera.path)
                continue;
            PhotoChoice one = choice;
            one.path = Fetch(opened, camera.number, photo, word);
            fetched.push_back(std::move(one));
            any = true;
        }
        if (!any)
            throw CliError(word + ": " +
                           (camera.path == "/*" ? "the camera holds no photos"
                                                : "no such photo on the camera"));
    }
    return fetched;
}

} // namespace lumetra::cli
