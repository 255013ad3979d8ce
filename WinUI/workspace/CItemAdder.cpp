#include "CItemAdder.h"

#include "CWorkspace.h"
#include "ItemGeometry.h"
#include "WorkingCopy.h"
#include "settings/AppSettings.h"

#include <QMimeDatabase>
#include <algorithm>
#include <lumetra/Module.h>
#include <new>
#include <set>

namespace orbisend {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using lumetra::image::ILumetraImage;

namespace {

std::string Read(ILumetraImage* image, lumetra::HRESULT (ILumetraImage::*getter)(std::string*)) {
    std::string text;
    if (image)
        (image->*getter)(&text);
    return text;
}

ItemFileFacts FactsOf(ILumetraImage* image) {
    ItemFileFacts facts;
    image->get_DisplayName(&facts.displayName);
    image->get_DisplayType(&facts.displayType);
    // The image object names the MIME type; people read its description.
    const QMimeType type =
        QMimeDatabase().mimeTypeForName(QString::fromStdString(facts.displayType));
    if (type.isValid() && !type.comment().isEmpty())
        facts.displayType = type.comment().toStdString();
    image->get_FileSize(&facts.fileSize);
    image->get_CameraModel(&facts.cameraModel);
    image->get_DatePictureTaken(&facts.datePictureTaken);
    return facts;
}

// A folder's entries by name, the order a person sees them in.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

} // namespace

int CItemAdder::Run(const DropAnalysis& drop, bool subFolders, bool ctrl) {
    if (drop.refused)
        return 0;
    IWorkspacePrompts& prompts = workspace_->Prompts();
    prompts.BeginBusy();
    busy_ = true;
    workspace_->DeselectAll();
    products_ = workspace_->Products();
    // The questions run event loops, in which the work area may remove an
    // item whose picture turned out unreadable: forget it here too.
    CItemListModel* model = workspace_->Model();
    QMetaObject::Connection removal =
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model,
                         [this, model](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) {
                                 std::erase(toSelect_, model->At(row));
                                 if (last_ == model->At(row))
                                     last_ = nullptr;
                             }
                             paths_.clear();
                             indexed_ = false;
                         });
    for (const DropEntry& entry : drop.taken) {
        bool workingCopy = drop.copyMark != ctrl;
        Step step = entry.isFolder ? AddFolder(entry.path, subFolders, workingCopy)
                                   : AddFile(entry.path, workingCopy);
        if (step == Step::Stop)
            break;
    }
    QObject::disconnect(removal);
    workspace_->SelectItems(toSelect_);
    if (added_ > 0 && model->rowCount() > 0) {
        int row = model->IndexOf(last_);
        emit workspace_->ItemsAdded(row >= 0 ? row : model->rowCount() - 1);
        emit workspace_->PriceRecalculationNeeded();
    }
    if (busy_)
        prompts.EndBusy();
    busy_ = false;
    return added_;
}

CItemAdder::Step CItemAdder::AddFolder(const fs::path& folder, bool subFolders, bool workingCopy) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    // A link back up the tree would otherwise be entered for ever.
    if (error || !visited_.insert(canonical).second)
        return Step::Next;
    for (const fs::directory_entry& entry : Entries(folder)) {
        Step step = Step::Next;
        if (entry.is_directory(error)) {
            if (subFolders)
                step = AddFolder(entry.path(), subFolders, workingCopy);
        } else if (DropAnalysis::IsAcceptedImageFile(entry.path().string())) {
            step = AddFile(entry.path().string(), workingCopy);
        }
        if (step == Step::Stop)
            return step;
    }
    return Step::Next;
}

CItemAdder::Step CItemAdder::AddFile(const std::string& path, bool workingCopy) {
    IWorkspacePrompts& prompts = workspace_->Prompts();
    std::string copy;
    bool madeNow = false;
    if (workingCopy) {
        WorkingCopyResult result = WorkingCopy::Make(path, workspace_->WorkingFolder());
        if (!result.ok)
            return prompts.CopyFailed(path, workspace_->WorkingFolder().string()) ? Step::Next
                                                                                  : Step::Stop;
        copy = result.copy.string();
        madeNow = result.made;
    }
    // A copy made for nothing (a duplicate, a failure) goes at once.
    auto dropUnusedCopy = [&] {
        if (madeNow && !workspace_->PathInUse(copy))
            workspace_->DeleteWorkingCopyFile(copy);
    };

    bool duplicate = false;
    Step step = CheckDuplicate(path, copy, madeNow, &duplicate);
    if (duplicate || step == Step::Stop) {
        dropUnusedCopy();
        return step;
    }

    std::unique_ptr<ItemInfo> item(new (std::nothrow) ItemInfo);
    ComPtr<ILumetraImage> image;
    if (!item || lumetra::Failed(lumetra::CreateInstance(
                     lumetra::image::kImageVersionIndependentProgId, &image))) {
        dropUnusedCopy();
        prompts.CreationFailed();
        return Step::Stop;
    }
    lumetra::HRESULT hr = image->put_PathName(workingCopy ? copy : path);
    if (lumetra::Succeeded(hr) && workingCopy)
        hr = image->put_OriginalPathName(path);
    if (lumetra::Failed(hr)) {
        dropUnusedCopy();
        prompts.EndBusy();
        busy_ = false;
        if (!prompts.PathFailed(path, hr))
            return Step::Stop;
        prompts.BeginBusy();
        busy_ = true;
        return Step::Next;
    }

    lumetra::RECT rect;
    image->get_Rect(&rect);
    item->imageRect = {rect.left, rect.top, rect.right, rect.bottom};
    item->file = FactsOf(image.Get());
    item->image = image;
    item->isOriginal = !workingCopy;
    const AppSettings& defaults = workspace_->Defaults();
    item->quantity = static_cast<std::uint32_t>(std::max(defaults.defaultQuantity, 1));
    item->colorCorrection = defaults.defaultColorCorrection != 0;
    item->whiteBorders = defaults.defaultWhiteBorders != 0;
    workspace_->Attach(item.get());
    ItemGeometry::SetProduct(item.get(), products_.Get(), defaults.defaultProductID, defaults);
    ItemInfo* added = item.get();
    workspace_->Model()->Insert(-1, std::move(item));
    last_ = added;
    if (indexed_)
        Index(added);
    toSelect_.push_back(added);
    ++added_;
    return Step::Next;
}

CItemAdder::Step CItemAdder::CheckDuplicate(const std::string& path, const std::string& copy,
                                            bool copyMadeNow, bool* duplicate) {
    ItemInfo* item = ItemReading(path);
    if (!item && !copy.empty())
        item = ItemReading(copy);
    if (!item)
        return Step::Next;
    *duplicate = true;
    if (copyMadeNow && item->isOriginal) {
        workspace_->SwitchToWorkingCopy(item, copy);
        Index(item);
    }
    switch (workspace_->Prompts().AskAddDuplicate(path)) {
    case PromptAnswer::Yes: {
        int row = workspace_->Model()->IndexOf(item);
        last_ = workspace_->Model()->At(workspace_->DuplicateItem(row));
        // The copy takes the source's place in the selection.
        std::erase(toSelect_, item);
        ++added_;
        return Step::Next;
    }
    case PromptAnswer::No:
        toSelect_.push_back(item);
        return Step::Next;
    case PromptAnswer::Cancel:
        return Step::Stop;
    }
    return Step::Next;
}

ItemInfo* CItemAdder::ItemReading(const std::string& path) {
    if (!indexed_) {
        CItemListModel* model = workspace_->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            Index(model->At(row));
        indexed_ = true;
    }
    auto it = paths_.find(path);
    return it == paths_.end() ? nullptr : it->second;
}

void CItemAdder::Index(ItemInfo* item) {
    // Paths are compared as they are written: two spellings of one file are
    // two files to the user as well.
    for (auto getter : {&ILumetraImage::get_PathName, &ILumetraImage::get_OriginalPathName}) {
        std::string path = Read(item->image.Get(), getter);
        if (!path.empty())
            paths_.emplace(path, item);
    }
}

} // namespace orbisend
