#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Picture.h"

namespace {

using platform::Picture;

TEST(PictureAsset, DecodesAPngToRgbaRowsFromTheTop) {
    platform::AssetLibrary library(STILLSHOT_TEST_FIXTURES "/render");
    platform::LoadErrors errors;
    const auto picture = library.Load<Picture>("pictures/Quarters.png", errors);
    ASSERT_NE(picture, nullptr) << errors.Format();
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_EQ(picture->Height(), 2);
    // Top row red, half-transparent blue; bottom row green, white.
    EXPECT_EQ(picture->Pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128,  //
                                                            0, 255, 0, 255, 255, 255, 255, 255}));
}

TEST(PictureAsset, FilesThatAreNoSoundPngAreRefusedByName) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"pictures/NotAPicture.png", "pictures/NotAPicture.png: a picture is a PNG file"},
        {"pictures/Truncated.png", "pictures/Truncated.png: the PNG cannot be decoded"},
        {"pictures/Missing.png", "pictures/Missing.png"},
    };
    for (const Case& c : cases) {
        platform::AssetLibrary library(STILLSHOT_TEST_FIXTURES "/render");
        platform::LoadErrors errors;
        EXPECT_EQ(library.Load<Picture>(c.name, errors), nullptr);
        EXPECT_NE(errors.Format().find(c.expected), std::string::npos) << errors.Format();
    }
}

}  // namespace
