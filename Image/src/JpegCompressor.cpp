#include "JpegCompressor.h"

namespace lumetra::image {

JpegCompressor::JpegCompressor() {
    info_.err = jpeg_std_error(&errors_.pub);
    errors_.pub.error_exit = OnError;
    errors_.pub.output_message = OnMessage;
}

JpegCompressor::~JpegCompressor() {
    if (created_)
        jpeg_destroy_compress(&info_);
}

void JpegCompressor::OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are not printed: the caller learns of failures from the result.
void JpegCompressor::OnMessage(j_common_ptr) {
}

bool JpegCompressor::Start(jpeg_destination_mgr* destination, int width, int height, int quality,
                           const void* profile, std::size_t profileLength) {
    if (setjmp(errors_.jump))
        return false;
    jpeg_create_compress(&info_);
    created_ = true;
    info_.dest = destination;
    info_.image_width = static_cast<JDIMENSION>(width);
    info_.image_height = static_cast<JDIMENSION>(height);
    info_.input_components = 3;
    info_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info_);
    jpeg_set_quality(&info_, quality, TRUE);
    // From quality 90 on, colour is kept at full size, as libvips does.
    if (quality >= 90) {
        for (int i = 0; i < info_.num_components; ++i)
            info_.comp_info[i].h_samp_factor = info_.comp_info[i].v_samp_factor = 1;
    }
    // The resolution goes into EXIF alone, as libvips' files have it.
    info_.write_JFIF_header = FALSE;
    jpeg_start_compress(&info_, TRUE);
    if (profile && profileLength > 0)
        jpeg_write_icc_profile(&info_, static_cast<const JOCTET*>(profile),
                               static_cast<unsigned>(profileLength));
    return true;
}

bool JpegCompressor::WriteRows(JSAMPROW* rows, int count) {
    if (setjmp(errors_.jump))
        return false;
    return jpeg_write_scanlines(&info_, rows, static_cast<JDIMENSION>(count)) ==
           static_cast<JDIMENSION>(count);
}

bool JpegCompressor::Finish() {
    if (setjmp(errors_.jump))
        return false;
    jpeg_finish_compress(&info_);
    return true;
}

} // namespace lumetra::image
