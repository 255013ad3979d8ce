#include "orbisend/camera/CameraDevice.h"

#include "GPhotoHandles.h"
#include "lumetra/image/PictureKinds.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace orbisend::camera {

namespace {

// Deeper folders than any camera or phone lays out: a loop in a device's
// tree (a link on a served folder) ends here.
constexpr int kMaxDepth = 16;

std::string Join(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

} // namespace

// The context carries the abort flag and the progress target of the call in
// flight; libgphoto2 calls back into it from inside that call.
struct CameraDevice::Handles {
    ContextPtr context;
    CameraPtr camera;
    const std::atomic<bool>* abort = nullptr;
    const Progress* progress = nullptr;
    float target = 0;

    static GPContextFeedback Cancel(GPContext*, void* data) {
        auto* self = static_cast<Handles*>(data);
        return self->abort && self->abort->load() ? GP_CONTEXT_FEEDBACK_CANCEL
                                                  : GP_CONTEXT_FEEDBACK_OK;
    }
    static unsigned int Start(GPContext*, float target, const char*, void* data) {
        static_cast<Handles*>(data)->target = target;
        return 1;
    }
    static void Update(GPContext*, unsigned int, float current, void* data) {
        auto* self = static_cast<Handles*>(data);
        if (self->progress && *self->progress && self->target > 0)
            (*self->progress)(std::min(1.0, double(current) / double(self->target)));
    }
};

CameraDevice::CameraDevice(CameraInfo info, std::unique_ptr<Handles> handles)
    : info_(std::move(info)), handles_(std::move(handles)) {
}

CameraDevice::~CameraDevice() {
    if (handles_ && handles_->camera)
        gp_camera_exit(handles_->camera.get(), handles_->context.get());
}

CameraStatus CameraDevice::Open(const CameraInfo& info, std::unique_ptr<CameraDevice>* device) {
    device->reset();
    // A folder served as a camera is connected while it exists.
    std::error_code error;
    if (info.port.rfind("disk:", 0) == 0 &&
        !std::filesystem::is_directory(info.port.substr(5), error))
        return CameraStatus::Gone;

    auto handles = std::make_unique<Handles>();
    handles->context.reset(gp_context_new());
    GPContext* context = handles->context.get();
    gp_context_set_cancel_func(context, &Handles::Cancel, handles.get());
    gp_context_set_progress_funcs(context, &Handles::Start, &Handles::Update, nullptr,
                                  handles.get());

    CameraAbilitiesList* abilitiesList = nullptr;
    gp_abilities_list_new(&abilitiesList);
    AbilitiesListPtr abilities(abilitiesList);
    int result = gp_abilities_list_load(abilities.get(), context);
    const int model = result < GP_OK
                          ? result
                          : gp_abilities_list_lookup_model(abilities.get(), info.model.c_str());
    if (model < GP_OK)
        return CameraStatus::Failed;
    CameraAbilities ability;
    gp_abilities_list_get_abilities(abilities.get(), model, &ability);

    GPPortInfoList* portList = nullptr;
    gp_port_info_list_new(&portList);
    PortInfoListPtr ports(portList);
    result = gp_port_info_list_load(ports.get());
    const int port =
        result < GP_OK ? result : gp_port_info_list_lookup_path(ports.get(), info.port.c_str());
    if (port < GP_OK)
        return CameraStatus::Gone;
    GPPortInfo portInfo;
    gp_port_info_list_get_info(ports.get(), port, &portInfo);

    Camera* camera = nullptr;
    gp_camera_new(&camera);
    handles->camera.reset(camera);
    gp_camera_set_abilities(camera, ability);
    gp_camera_set_port_info(camera, portInfo);
    result = gp_camera_init(camera, context);
    if (result < GP_OK) {
        handles->camera.reset();
        return CameraStatusOf(result);
    }
    device->reset(new CameraDevice(info, std::move(handles)));
    return CameraStatus::Ok;
}

CameraStatus CameraDevice::ListPhotos(std::vector<CameraPhoto>* photos) {
    photos->clear();
    const CameraStatus status = ListFolder("/", photos, 0);
    SortNewestFirst(photos);
    return status;
}

CameraStatus CameraDevice::ListFolder(const std::string& folder, std::vector<CameraPhoto>* photos,
                                      int depth) {
    Camera* camera = handles_->camera.get();
    GPContext* context = handles_->context.get();
    ListPtr files = NewList();
    int result = gp_camera_folder_list_files(camera, folder.c_str(), files.get(), context);
    if (result < GP_OK)
        return CameraStatusOf(result);
    for (int i = 0; i < gp_list_count(files.get()); ++i) {
        const char* name = nullptr;
        gp_list_get_name(files.get(), i, &name);
        if (!name || !lumetra::image::HasPictureExtension(name))
            continue;
        CameraPhoto photo{folder, name};
        CameraFileInfo info{};
        // A file whose facts the device withholds is still listed.
        if (gp_camera_file_get_info(camera, folder.c_str(), name, &info, context) >= GP_OK) {
            photo.sizeKnown = (info.file.fields & GP_FILE_INFO_SIZE) != 0;
            photo.size = photo.sizeKnown ? info.file.size : 0;
            photo.taken = (info.file.fields & GP_FILE_INFO_MTIME) ? info.file.mtime : 0;
        }
        photos->push_back(std::move(photo));
    }
    if (depth >= kMaxDepth)
        return CameraStatus::Ok;
    ListPtr folders = NewList();
    result = gp_camera_folder_list_folders(camera, folder.c_str(), folders.get(), context);
    if (result < GP_OK)
        return CameraStatusOf(result);
    for (int i = 0; i < gp_list_count(folders.get()); ++i) {
        const char* name = nullptr;
        gp_list_get_name(folders.get(), i, &name);
        if (!name)
            continue;
        const CameraStatus status = ListFolder(Join(folder, name), photos, depth + 1);
        if (status != CameraStatus::Ok)
            return status;
    }
    return CameraStatus::Ok;
}

CameraStatus CameraDevice::Preview(const CameraPhoto& photo, std::string* bytes) {
    bytes->clear();
    CameraFile* raw = nullptr;
    gp_file_new(&raw);
    FilePtr file(raw);
    const int result =
        gp_camera_file_get(handles_->camera.get(), photo.folder.c_str(), photo.name.c_str(),
                           GP_FILE_TYPE_PREVIEW, file.get(), handles_->context.get());
    if (result < GP_OK)
        return CameraStatusOf(result);
    const char* data = nullptr;
    unsigned long size = 0;
    gp_file_get_data_and_size(file.get(), &data, &size);
    if (!data || size == 0)
        return CameraStatus::NoPreview;
    bytes->assign(data, size);
    return CameraStatus::Ok;
}

CameraStatus CameraDevice::Download(const CameraPhoto& photo, int fd,
                                    const std::atomic<bool>* abort, const Progress& progress) {
    if (abort && abort->load())
        return CameraStatus::Cancelled;
    // libgphoto2 closes the descriptor it writes to when its file object
    // goes; the caller's stays open for its own checks.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    CameraFile* raw = nullptr;
    if (own < 0 || gp_file_new_from_fd(&raw, own) < GP_OK) {
        if (own >= 0)
            ::close(own);
        return CameraStatus::WriteFailed;
    }
    FilePtr file(raw);
    handles_->abort = abort;
    handles_->progress = &progress;
    handles_->target = 0;
    const int result =
        gp_camera_file_get(handles_->camera.get(), photo.folder.c_str(), photo.name.c_str(),
                           GP_FILE_TYPE_NORMAL, file.get(), handles_->context.get());
    handles_->abort = nullptr;
    handles_->progress = nullptr;
    // Some drivers end a cancelled transfer as if it had succeeded.
    if (abort && abort->load())
        return CameraStatus::Cancelled;
    if (result >= GP_OK)
        return CameraStatus::Ok;
    const CameraStatus status = CameraStatusOf(result);
    return status == CameraStatus::Busy ? status : Check(photo);
}

CameraStatus CameraDevice::Check(const CameraPhoto& photo) {
    Camera* camera = handles_->camera.get();
    GPContext* context = handles_->context.get();
    // libgphoto2 answers listings from what it read before: ask the device.
    gp_filesystem_reset(camera->fs);
    // A device that no longer lists its top folder has gone (unplugged,
    // switched off, its card taken out).
    ListPtr top = NewList();
    int result = gp_camera_folder_list_folders(camera, "/", top.get(), context);
    if (result < GP_OK) {
        const CameraStatus status = CameraStatusOf(result);
        return status == CameraStatus::Busy ? status : CameraStatus::Gone;
    }
    ListPtr files = NewList();
    result = gp_camera_folder_list_files(camera, photo.folder.c_str(), files.get(), context);
    if (result < GP_OK)
        return CameraStatus::NotFound;
    int index = -1;
    gp_list_find_by_name(files.get(), &index, photo.name.c_str());
    return index < 0 ? CameraStatus::NotFound : CameraStatus::Failed;
}

} // namespace orbisend::camera
