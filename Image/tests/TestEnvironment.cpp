// Tests that call the decoding functions directly start the imaging
// libraries as an image object would.
#include "ImagingSession.h"

#include <gtest/gtest.h>

namespace {

class ImagingEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(lumetra::image::ImagingSession::Acquire()); }
    void TearDown() override { lumetra::image::ImagingSession::Release(); }
};

[[maybe_unused]] auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

} // namespace
