// A file part: the file is looked up when the part is made, opened on the
// first content byte needed and closed after the last one, so that only the
// bytes of one read are ever in memory.
#pragma once

#include "form/FormDataEncoderProperty.h"
#include "form/UniqueFd.h"

#include <memory>

namespace lumetra::net {

class CLumetraFormDataEncoderFileProperty final : public CLumetraFormDataEncoderProperty {
public:
    // Records the file's present size as the content length. Fails with the
    // error information set when the path names no regular file.
    static HRESULT Create(std::string name, std::string path, std::string mimeType,
                          std::unique_ptr<CLumetraFormDataEncoderProperty>* part);

    const std::string& path() const { return path_; }
    bool isOpen() const { return static_cast<bool>(file_); }

protected:
    // The file name goes out as the Base64 of the path's UTF-8 bytes, under
    // the label that says so.
    std::string BuildHeader() const override;
    HRESULT ReadContentAt(std::uint64_t offset, char* destination, std::size_t size) override;

private:
    CLumetraFormDataEncoderFileProperty(std::string name, std::string path, std::string mimeType,
                                        std::uint64_t length)
        : CLumetraFormDataEncoderProperty(std::move(name), std::move(mimeType), length),
          path_(std::move(path)) {}

    HRESULT Open();

    std::string path_;
    UniqueFd file_;
};

} // namespace lumetra::net
