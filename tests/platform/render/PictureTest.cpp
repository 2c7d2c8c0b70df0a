/*
 * Checks that a PNG loads into RGBA pixels and that damaged files are refused with a reason. The
 * damage tests start from the bytes of one sound file, change them at fixed chunk offsets and load
 * the result from a temporary folder. Where a fault is meant to be found beyond the checksum,
 * Rechecksum must run after the change, or the load would stop at the checksum instead. Data that
 * pass the chunk checks but cannot be inflated still load, with empty pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Picture.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::Picture;

// Quarters.png's bytes: the signature (8), IHDR (12 + 13), one IDAT (12 + 19), IEND (12).
constexpr std::size_t HeaderChunk = 8;
// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so its data start 8
// bytes in. The header chunk takes 25 bytes after the signature: 8 + 25 = 33.
constexpr std::size_t DataChunk = 33;
constexpr std::size_t EndChunk = 64;

std::string QuartersFile() {
    std::ifstream in(STILLSHOT_TEST_FIXTURES "/render/pictures/Quarters.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t ChunkLength(const std::string& file, std::size_t chunk) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The high byte comes first: 0, 0, 0, 13 gives 13. The cast matters where char is signed,
        // as a byte of 0x80 or more would otherwise fill the upper bits with ones.
        length = (length << 8) | static_cast<std::uint8_t>(file[chunk + i]);
    }
    return length;
}

// Writes a fresh CRC-32 over the type and data of the chunk starting at `chunk`, as an encoder would
// after changing its data.
void Rechecksum(std::string& file, std::size_t chunk) {
    const std::uint32_t length = ChunkLength(file, chunk);
    std::uint32_t crc = 0xFFFFFFFFu;
    // The sum leaves out the length field and covers type and data: for the header, bytes 12 to
    // 28, with the result stored in 29 to 32.
    for (std::size_t i = chunk + 4; i < chunk + 8 + length; ++i) {
        crc ^= static_cast<std::uint8_t>(file[i]);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits are taken from the low end, so the register shifts right and the polynomial is
            // applied when a 1 drops out.
            crc = (crc & 1u) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    crc ^= 0xFFFFFFFFu;
    for (std::size_t i = 0; i < 4; ++i) {
        // High byte first, as with the length: the shifts are 24, 16, 8 and 0.
        file[chunk + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
}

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

TEST(PictureAsset, ThePixelsComeFromTheBytesReadAtLoadNotFromTheFileLater) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("pictures/Quarters.png", QuartersFile());
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    const auto picture = library.Load<Picture>("pictures/Quarters.png", errors);
    ASSERT_NE(picture, nullptr) << errors.Format();
    // The file goes before Pixels() is first called, so decoding must work from bytes already
    // held.
    std::filesystem::remove(file);
    ASSERT_EQ(picture->Pixels().size(), 16u);
    // The second pixel starts at 1 * 4 and its alpha is 3 further on, at 7.
    EXPECT_EQ(picture->Pixels()[7], 128) << "the top right pixel is half transparent";
    EXPECT_EQ(&picture->Pixels(), &picture->Pixels()) << "decoded once and kept";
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

// Guards the helper itself: with a wrong sum from Rechecksum, the damage cases below would be
// refused for their checksum and not for the fault they plant.
TEST(PictureAsset, RechecksummingTheSoundFileChangesNoByte) {
    std::string file = QuartersFile();
    for (const std::size_t chunk : {HeaderChunk, DataChunk, EndChunk}) {
        Rechecksum(file, chunk);
    }
    EXPECT_EQ(file, QuartersFile()) << "the test's checksum is the format's";
}

// A damaged copy of Quarters.png and the reason its load gives.
struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;
    std::string reason;
};

class DamagedPicture : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPicture, IsRefusedAtLoadWithTheReason) {
    std::string bytes = QuartersFile();
    GetParam().damage(bytes);
    testing_support::TemporaryFolder folder;
    folder.Write("pictures/Damaged.png", bytes);
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    EXPECT_EQ(library.Load<Picture>("pictures/Damaged.png", errors), nullptr);
    ASSERT_EQ(errors.Count(), 1u) << errors.Format();
    EXPECT_EQ(errors.All()[0].Format(), "pictures/Damaged.png: the PNG cannot be decoded: " + GetParam().reason);
}

// The first four cases need no new checksum. One flips a data bit under the old sum; the two cuts
// leave 6 and 0 of the end chunk's 12 bytes; the fourth removes bytes 33 to 63, the whole data
// chunk, and leaves its neighbours intact.
INSTANTIATE_TEST_SUITE_P(
    Chunks, DamagedPicture,
    ::testing::Values(
        Damage{"DataChangedUnderItsChecksum", [](std::string& file) { file[DataChunk + 8] ^= 0x01; },
               "a chunk fails its checksum"},
        Damage{"EndMarkerCutOff", [](std::string& file) { file.resize(EndChunk + 6); },
               "a chunk is cut short by the end of the file"},
        Damage{"EndMarkerMissing", [](std::string& file) { file.resize(EndChunk); },
               "a chunk is cut short by the end of the file"},
        Damage{"NoImageData", [](std::string& file) { file.erase(DataChunk, EndChunk - DataChunk); },
               "the file holds no image data"},
        Damage{"DataBeforeTheHeader",
               [](std::string& file) {
                   const std::string header = file.substr(HeaderChunk, DataChunk - HeaderChunk);
                   file.erase(HeaderChunk, DataChunk - HeaderChunk);
                   // With the header gone the data chunk lies at 8 to 38, so 8 + 31 = 39 is just
                   // behind it. Both chunks keep valid checksums; only their order is wrong.
                   file.insert(HeaderChunk + (EndChunk - DataChunk), header);
               },
               "the file does not begin with one header chunk"},
        Damage{"ZeroWidth",
               [](std::string& file) {
                   // The width is the first data field, at offsets 8 to 11 with the low byte last;
                   // clearing that byte turns 2 into 0.
                   file[HeaderChunk + 11] = 0;
                   Rechecksum(file, HeaderChunk);
               },
               "the header gives a size of 0x2 pixels"},
        Damage{"SixteenBitPalette",
               [](std::string& file) {
                   // Offset 16 holds the bit depth and 17 the colour type, where 3 means palette.
                   // Palette indices have at most 8 bits, so the pair is refused.
                   file[HeaderChunk + 16] = 16;
                   file[HeaderChunk + 17] = 3;
                   Rechecksum(file, HeaderChunk);
               },
               "the header gives an unknown pixel format"},
        Damage{"PaletteWithoutItsColours",
               [](std::string& file) {
                   // The bit depth is left alone, so the format passes and the load fails on
                   // meeting image data with no palette before them.
                   file[HeaderChunk + 17] = 3;
                   Rechecksum(file, HeaderChunk);
               },
               "the image data come before the palette"}),
    testing_support::CaseName{});

TEST(PictureAsset, ImageDataThatInflateToNothingLeaveThePixelsEmpty) {
    std::string bytes = QuartersFile();
    // The zlib stream's first byte names its method; 0 is none the format knows.
    bytes[DataChunk + 8] = 0;
    Rechecksum(bytes, DataChunk);
    testing_support::TemporaryFolder folder;
    folder.Write("pictures/Damaged.png", bytes);
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    const auto picture = library.Load<Picture>("pictures/Damaged.png", errors);
    ASSERT_NE(picture, nullptr) << errors.Format();
    EXPECT_EQ(picture->Width(), 2);
    // Width() still says 2, so code that reads Pixels() must check for empty before it relies on
    // the size.
    EXPECT_TRUE(picture->Pixels().empty()) << "a drawing takes an empty picture for a placeholder";
}

}  // namespace
