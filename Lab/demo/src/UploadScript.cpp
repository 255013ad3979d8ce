/*
 * Takes one posted image through a chain of checks and files it under a fresh ImgId. ParseAddress
 * splits the address, the session named there is opened, and its digest with the image name finds
 * the order item. A bad address or session ends in a refusal; later checks that fail are answered
 * by Transfer with a status of their own. The new file is kept before its row is written and the
 * replaced file goes last, so a failed write leaves the earlier upload in place.
 */
#include "UploadScript.h"

#include "Answers.h"
#include "SessionGate.h"
#include "Tokens.h"
#include "Utf8.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace lumetra::lab::demo {

namespace {

constexpr std::string_view kSuffix = ".xup";
constexpr std::size_t kMaxImageName = 100;

XmlNode Transfer(std::string_view root, int transferStatus, const std::string& imgId = {}) {
    XmlNode answer = Answers::Ok(root);
    XmlNode& image = answer.add("Images").add("Image");
    image.add("TransferStatus", std::int64_t{transferStatus});
    // Only an accepted image has an ImgId; other statuses leave the element out.
    if (transferStatus == UploadScript::kAccepted) {
        image.add("ImgId", imgId);
    }
    return answer;
}

// Names the stored file after what it holds, so that the orders page can show it.
std::string ExtensionOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Zeroed, so the bytes a short or unreadable file does not fill cannot match a signature.
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        return ".jpg";
    }
    if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
        return ".png";
    }
    return ".bin";
}

} // namespace

std::optional<UploadScript::Address> UploadScript::ParseAddress(std::string_view segment) {
    if (!segment.ends_with(kSuffix)) {
        return std::nullopt;
    }
    segment.remove_suffix(kSuffix.size());
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        std::size_t plus = segment.find('+', start);
        // For the last field plus is npos, and substr cuts the oversized count at the end of the
        // segment.
        fields.push_back(segment.substr(start, plus - start));
        if (plus == std::string_view::npos) {
            break;
        }
        start = plus + 1;
    }
    // The session is the third field and the name the last, so a minimum of four keeps them apart:
    // "cli+-+S1+1+-+-+-+-+yes+a.xup" gives "S1" and "a". The fields between are not looked at.
    if (fields.size() < 4 || fields.front() != "cli" || fields.back().empty() ||
        fields.back().size() > kMaxImageName || !Utf8::IsPlainLine(fields.back())) {
        return std::nullopt;
    }
    return Address{std::string(fields[2]), std::string(fields.back())};
}

XmlNode UploadScript::Upload(LabContext& lab, const ScriptCall& call) {
    std::optional<Address> address = ParseAddress(call.uploadName);
    if (!address) {
        return Answers::Refuse(call.root, kBadParameter, "The upload address is malformed.");
    }
    int status = kOk;
    std::optional<SessionRecord> session =
        SessionGate::Open(lab, call.params, call.nowMs, &status, address->sessionId);
    if (!session) {
        return Answers::Refuse(call.root, status);
    }
    if (call.files == nullptr || call.files->empty() || call.files->front().file.size() == 0) {
        return Transfer(call.root, kNoFile);
    }
    std::optional<ImageTarget> target = lab.store.imageTarget(session->digest, address->imageName);
    if (!target) {
        return Transfer(call.root, kUnknownImage);
    }
    if (target->orderState != "open") {
        return Transfer(call.root, kOrderClosed);
    }
    FilePart& part = call.files->front();
    std::string imgId = "IMG" + Tokens::RandomHex(12);
    std::string path = lab.uploadsFolder + "/" + imgId + ExtensionOf(part.file.path());
    std::uint64_t size = part.file.size();
    part.file.keepAs(path);
    std::optional<std::string> replaced;
    try {
        replaced = lab.store.recordUpload(*target, {imgId, path, size, part.fileName}, call.nowMs);
    } catch (...) {
        // Without a row nothing would point to the new file. The error_code form keeps a failed
        // removal from replacing the exception that is rethrown.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
    if (replaced) {
        std::error_code ignored;
        std::filesystem::remove(*replaced, ignored);
    }
    return Transfer(call.root, kAccepted, imgId);
}

} // namespace lumetra::lab::demo
