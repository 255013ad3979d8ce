// Naming ports by hand, and libgphoto2's result codes in this program's terms.
#include "orbisend/camera/CameraDetection.h"

#include <filesystem>
#include <gphoto2/gphoto2.h>
#include <gtest/gtest.h>

using namespace orbisend::camera;
namespace fs = std::filesystem;

namespace {

struct PortsCase {
    const char* text;
    std::vector<std::string> ports;
};

class PortList : public ::testing::TestWithParam<PortsCase> {};

TEST_P(PortList, SplitsOnSpaceAndKeepsEachOnce) {
    EXPECT_EQ(ParseCameraPorts(GetParam().text), GetParam().ports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortList,
    ::testing::Values(PortsCase{"", {}}, PortsCase{"   ", {}},
                      PortsCase{"disk:/media/card", {"disk:/media/card"}},
                      PortsCase{"  disk:/a\tdisk:/b \n", {"disk:/a", "disk:/b"}},
                      PortsCase{"disk:/a disk:/b disk:/a", {"disk:/a", "disk:/b"}},
                      PortsCase{"ptpip:192.0.2.7 usb:001,004",
                                {"ptpip:192.0.2.7", "usb:001,004"}}));

TEST(CameraDetection, NamedFoldersFollowTheDetectedDevicesWhileTheyExist) {
    const fs::path folder = fs::temp_directory_path() / "camera-detection-test";
    fs::create_directories(folder);
    std::vector<CameraInfo> cameras;
    ASSERT_EQ(DetectCameras(&cameras, "disk:" + folder.string() + " disk:/no/such/folder"),
              CameraStatus::Ok);
    ASSERT_FALSE(cameras.empty());
    EXPECT_EQ(cameras.back(), (CameraInfo{"Directory Browse", "disk:" + folder.string()}));
    for (const CameraInfo& camera : cameras)
        EXPECT_NE(camera.port, "disk:/no/such/folder");
    fs::remove_all(folder);
}

TEST(CameraDetection, DriversForPortsNamedByHand) {
    EXPECT_EQ(ModelForNamedPort("disk:/media/card"), "Directory Browse");
    EXPECT_EQ(ModelForNamedPort("ptpip:192.0.2.7"), "PTP/IP Camera");
    EXPECT_EQ(ModelForNamedPort("usb:001,004"), "USB PTP Class Camera");
}

struct StatusCase {
    int result;
    CameraStatus status;
};

class ResultCodes : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ResultCodes, MapToWhatAUserCanDo) {
    EXPECT_EQ(CameraStatusOf(GetParam().result), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultCodes,
    ::testing::Values(StatusCase{GP_OK, CameraStatus::Ok}, StatusCase{3, CameraStatus::Ok},
                      StatusCase{GP_ERROR_CANCEL, CameraStatus::Cancelled},
                      // gvfs or a KDE worker holds the interface.
                      StatusCase{GP_ERROR_IO_USB_CLAIM, CameraStatus::Busy},
                      StatusCase{GP_ERROR_IO_LOCK, CameraStatus::Busy},
                      StatusCase{GP_ERROR_IO_USB_FIND, CameraStatus::Gone},
                      StatusCase{GP_ERROR_IO_READ, CameraStatus::Gone},
                      StatusCase{GP_ERROR_TIMEOUT, CameraStatus::Gone},
                      StatusCase{GP_ERROR_FILE_NOT_FOUND, CameraStatus::NotFound},
                      StatusCase{GP_ERROR_NOT_SUPPORTED, CameraStatus::NoPreview},
                      StatusCase{GP_ERROR_CAMERA_BUSY, CameraStatus::Failed},
                      StatusCase{GP_ERROR, CameraStatus::Failed}));

TEST(CameraStatusText, TheBusyDeviceNamesCauseAndRemedy) {
    const std::string text = CameraStatusText(CameraStatus::Busy);
    EXPECT_NE(text.find("file manager"), std::string::npos);
    EXPECT_NE(text.find("close"), std::string::npos);
    EXPECT_NE(text.find("folder"), std::string::npos);
}

} // namespace
