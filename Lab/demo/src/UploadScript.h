// The image server: one image file per POST to "cli+-+SESSION+1+-+-+-+-+yes+NAME.xup", where
// NAME is the client's name for an item's image (the "img" part of AddOrderItems). The file is
// kept under the data folder by the ImgId the answer gives it.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class UploadScript {
public:
    enum TransferStatus : int {
        kAccepted = 0,
        kNoFile = 1,       // no file part, or an empty one
        kUnknownImage = 2, // no item of this session's orders has this image name
        kOrderClosed = 3,  // the item's order is confirmed or cancelled
    };

    struct Address {
        std::string sessionId;
        std::string imageName;
    };
    // Splits the decoded last segment of an upload address; nothing when it is not one.
    static std::optional<Address> ParseAddress(std::string_view segment);

    static XmlNode Upload(LabContext& lab, const ScriptCall& call);
};

} // namespace lumetra::lab::demo
