/*
 * Reads files written to a temporary folder back through ReadFileBytes and compares every byte,
 * for a string and for a byte vector. The return value tells a file that was read from a missing
 * one.
 */
#include "platform/io/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace {

using platform::FileRead;
using platform::ReadFileBytes;

// Text with a zero byte, bytes above 0x7F and a line ending of each kind: read back unchanged.
const std::string Mixed = std::string("a\0b\r\n\xFF\x80z\n", 9) + std::string(70000, 'x');

TEST(FileBytes, ReadsAWholeFileByteForByteIntoEitherKindOfBuffer) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("mixed.bin", Mixed);
    // Old content shows whether the reader replaces the buffer or appends to it.
    std::string text = "left over";
    ASSERT_EQ(ReadFileBytes(file, text), FileRead::Read);
    EXPECT_EQ(text, Mixed);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ReadFileBytes(file, bytes), FileRead::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Mixed);

    const auto empty = folder.Write("empty.json", "");
    // An empty file counts as read, not as missing, and clears the text left from the first read.
    ASSERT_EQ(ReadFileBytes(empty, text), FileRead::Read);
    EXPECT_TRUE(text.empty());
}

TEST(FileBytes, AnAbsentFileAndAFolderAreMissing) {
    testing_support::TemporaryFolder folder;
    std::string text;
    EXPECT_EQ(ReadFileBytes(folder.Path() / "absent.json", text), FileRead::Missing);
    EXPECT_EQ(ReadFileBytes(folder.Path(), text), FileRead::Missing);
}

}  // namespace
