/*
 * Loads PNG pictures in two stages. LoadAsset reads the whole file and walks its chunks, which
 * yields the size without decompressing anything. Pixels later decodes the kept bytes once and
 * frees them. The stb_image implementation is compiled here, limited to PNG and to memory input,
 * and must not be compiled with external linkage in a second source file.
 */
#include "platform/render/Picture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "platform/io/FileBytes.h"

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int RgbaChannels = 4;
// A chunk is its length, its type, its data and a checksum of the type and the data.
constexpr std::size_t ChunkFrame = 12;  // bytes around the data
// This cap also keeps the 32-bit sum `length + 4` in CheckChunks from wrapping.
constexpr std::uint32_t MaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t HeaderLength = 13;  // bytes of the header chunk's data
// The decoder refuses a side beyond this.
constexpr std::uint32_t MaxSide = 1u << 24;  // pixels

// The bytes 0, 0, 1, 0 give 256, whatever the machine's own byte order.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// The CRC-32 every PNG chunk carries (polynomial 0xEDB88320, reflected).
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    // Each entry holds the result of eight single-bit steps for one byte value, so Crc32 needs one
    // lookup per byte.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc = CrcTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// The array of five is four letters and the terminator; only the letters are compared, and `type`
// must have four readable bytes.
bool IsChunk(const std::uint8_t* type, const char (&name)[5]) { return std::equal(type, type + 4, name); }

// The bit depths each colour type allows: grey, -, RGB, palette, grey + alpha, -, RGBA.
bool SoundDepth(std::uint8_t colourType, std::uint8_t depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// The reason the header chunk's data are unsound, or empty.
std::string CheckHeader(const std::uint8_t* data, int& width, int& height, bool& palette) {
    // The caller has already made sure that 13 bytes are present.
    const std::uint32_t w = BigEndian32(data);
    const std::uint32_t h = BigEndian32(data + 4);
    // The product is taken in 64 bits, and the decoded size must fit an int: 23170x23170 passes,
    // while 23171x23171 needs 2147580964 bytes and is refused.
    if (w == 0 || h == 0 || w > MaxSide || h > MaxSide ||
        std::uint64_t{w} * h * RgbaChannels > static_cast<std::uint64_t>(INT_MAX)) {
        return "the header gives a size of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    }
    // In order: colour type with bit depth, compression method, filter method, and interlacing,
    // which may be 0 or 1.
    if (!SoundDepth(data[9], data[8]) || data[10] != 0 || data[11] != 0 || data[12] > 1) {
        return "the header gives an unknown pixel format";
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    palette = data[9] == 3;
    return "";
}

// Walks the chunks from the header to the end marker: the reason the file is unsound, or empty.
// Sets the size from the header.
std::string CheckChunks(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    std::size_t at = PngSignature.size();
    bool palette = false;
    bool sawPalette = false;
    bool sawData = false;
    for (bool first = true;; first = false) {
        // `at` never passes the end of the file, so this subtraction cannot wrap. Each round moves
        // on by at least 12 bytes, so the loop ends.
        if (bytes.size() - at < ChunkFrame) {
            return "a chunk is cut short by the end of the file";
        }
        const std::uint32_t length = BigEndian32(&bytes[at]);
        // Comparing with the bytes left, rather than adding to `at`, avoids overflow on a huge
        // length.
        if (length > MaxChunkLength || bytes.size() - at - ChunkFrame < length) {
            return "a chunk is cut short by the end of the file";
        }
        const std::uint8_t* type = &bytes[at + 4];
        const std::uint8_t* data = type + 4;
        // The checksum covers the four type bytes as well as the data, but not the length.
        if (Crc32(type, length + 4) != BigEndian32(data + length)) {
            return "a chunk fails its checksum";
        }
        // The `!=` refuses both a first chunk that is not a header and a header that comes later.
        if (first != IsChunk(type, "IHDR") || (first && length != HeaderLength)) {
            return "the file does not begin with one header chunk";
        }
        if (first) {
            if (std::string reason = CheckHeader(data, width, height, palette); !reason.empty()) {
                return reason;
            }
        } else if (IsChunk(type, "PLTE")) {
            sawPalette = true;
        } else if (IsChunk(type, "IDAT")) {
            if (palette && !sawPalette) {
                return "the image data come before the palette";
            }
            sawData = true;
        } else if (IsChunk(type, "IEND")) {
            // Whatever follows the end marker is not looked at.
            return sawData ? "" : "the file holds no image data";
        }
        // Chunks of other types are passed over once their checksum holds. After the signature and
        // header, `at` is 8 + 12 + 13 = 33.
        at += ChunkFrame + length;
    }
}

}  // namespace

std::shared_ptr<Picture> Picture::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    auto picture = std::make_shared<Picture>();
    if (ReadFileBytes(source.file, picture->_file) != FileRead::Read) {
        errors.Add(source.name, "", "cannot read the picture file");
        return nullptr;
    }
    const std::vector<std::uint8_t>& bytes = picture->_file;
    // The size test comes first so that the comparison cannot read past a short file.
    if (bytes.size() < PngSignature.size() ||
        !std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin())) {
        errors.Add(source.name, "", "a picture is a PNG file, and this one does not start like one");
        return nullptr;
    }
    if (const std::string reason = CheckChunks(bytes, picture->_width, picture->_height); !reason.empty()) {
        errors.Add(source.name, "", "the PNG cannot be decoded: " + reason);
        return nullptr;
    }
    return picture;
}

const std::vector<std::uint8_t>& Picture::Pixels() const {
    // Threads that call at the same time wait for the one decoding, and later calls return the
    // same buffer.
    std::call_once(_decoded, [this] { Decode(); });
    return _pixels;
}

void Picture::Decode() const {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asks for four channels whatever the file stores; `channels` receives the file's own count
    // and is not used further.
    stbi_uc* decoded = stbi_load_from_memory(_file.data(), static_cast<int>(_file.size()), &width, &height,
                                             &channels, RgbaChannels);
    // A failed decode, or a size that differs from the header's, leaves the pixels empty.
    if (decoded != nullptr && width == _width && height == _height) {
        const std::size_t size =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * RgbaChannels;
        _pixels.assign(decoded, decoded + size);
    }
    stbi_image_free(decoded);
    // Swapping with an empty temporary releases the memory, which clear() would keep. The bytes
    // are gone afterwards, so Decode must run only through the once flag.
    std::vector<std::uint8_t>().swap(_file);
}

}  // namespace platform
