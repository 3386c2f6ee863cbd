/*
 * Builds a whole PNG in memory and hands it to WriteUserOutput in one piece, so a refused size or
 * failed compression leaves the target untouched. WritePng lays the rows out with their filter
 * bytes, packs them with zlib and frames the result as chunks through PutChunk. PutU32 supplies
 * the big-endian numbers that the chunks and the header need.
 */
#include "desktop/png_file.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/user_files.h"

namespace telvanor {

namespace {

// Most significant byte first, as PNG wants: 0x01020304 goes out as 01 02 03 04 on any machine.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the chunk's type and data but
    // not its length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::optional<std::string> WritePng(const std::filesystem::path& file, int width, int height,
                                    std::span<const std::uint8_t> rgba) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The signs are tested first, since a negative width has already wrapped to a huge stride. A
    // longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<std::size_t>(height)) {
        return "no picture of that size";
    }
    // Each row starts with its filter byte (0: none).
    std::vector<std::uint8_t> raw;
    // One extra byte per row: a 2 by 3 image has a stride of 8 and takes 27 bytes.
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgba.subspan(static_cast<std::size_t>(y) * stride, stride);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        return "the picture cannot be compressed";
    }
    // compress2 has replaced the worst-case bound with the length really used; without this cut
    // the IDAT chunk would carry trailing zeros.
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});

    return WriteUserOutput(file,
                           std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

}  // namespace telvanor
