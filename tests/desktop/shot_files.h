/*
 * Runs the game as a separate process, loads the picture it leaves on disk and offers helpers to
 * sample the pixels. A test derived from ShotTest calls Shoot, which puts the default arguments
 * before the test's own, checks the exit status and error output, and hands the file to ReadPng.
 * The Picture that comes back is held in memory, so a second shot to the same file does not
 * disturb the first. ReadPng and WritePng handle just one plain form of PNG, and WritePng's output
 * can be read back by ReadPng.
 */
#pragma once

// Pictures the game takes headless: running the game binary, reading and writing the PNG
// files it writes (8-bit RGBA, unfiltered rows).

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

namespace telvanor::test {

// Rows follow one another without padding, four bytes a pixel, so rgba holds width * height * 4
// bytes. A picture that could not be decoded is the empty one, 0 x 0.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Red, green and blue, without alpha. The point must lie inside the picture. At a width of
    // 270, At(5, 5) starts at byte (5 * 270 + 5) * 4 = 5420.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

inline std::uint32_t U32(const std::string& s, std::size_t at) {
    // Highest byte first, as PNG stores numbers: 00 00 01 0E is 270. The step through uint8_t
    // matters where char is signed, as a byte of 0x80 or more would otherwise fill the higher bits
    // with ones.
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

inline Picture ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    std::string packed;
    // Chunks start after the 8-byte signature. Each is length, type, data and checksum, and the
    // length counts the data alone, hence the 12 added to reach the next.
    for (std::size_t at = 8; at + 8 <= data.size();) {
        const std::uint32_t length = U32(data, at);
        const std::string type = data.substr(at + 4, 4);
        if (type == "IHDR") {
            picture.width = static_cast<int>(U32(data, at + 8));
            picture.height = static_cast<int>(U32(data, at + 12));
        } else if (type == "IDAT") {
            // The compressed data may be split over several IDAT chunks, which form one zlib
            // stream only when joined in order.
            packed += data.substr(at + 8, length);
        }
        at += 12 + length;
    }
    // Each row has a filter byte ahead of its pixels: 270 pixels take 1081 bytes.
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4 + 1;
    std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(picture.height));
    uLongf size = raw.size();
    // A missing file also ends here: with no data there is nothing to decompress, so the test
    // fails and gets the empty picture.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK) {
        ADD_FAILURE() << "cannot decode " << file;
        return {};
    }
    // Drops the filter byte without applying a filter, which is right only for unfiltered rows. At
    // a width of 270, row 1 is bytes 1082 to 2161.
    for (int y = 0; y < picture.height; ++y) {
        picture.rgba.insert(picture.rgba.end(),
                            raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                            raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    return picture;
}

inline void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// Writes a picture as the game does: 8-bit RGBA, unfiltered rows. False when it cannot.
inline bool WritePng(const std::filesystem::path& file, const Picture& picture) {
    std::string raw;
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        // Filter type 0: the row's bytes are stored as they are.
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(picture.rgba.data()) + y * stride, stride);
    }
    // The bound is the worst case; compress2 puts the real size in packedSize, and the string is
    // cut to it.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char* type, const std::string& data) {
        PutU32(png, static_cast<std::uint32_t>(data.size()));
        // The checksum covers the type and the data but not the length.
        const std::string body = type + data;
        png += body;
        PutU32(png, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(picture.width));
    PutU32(header, static_cast<std::uint32_t>(picture.height));
    // The length is given because the text holds zero bytes, at the first of which the string
    // would otherwise end.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", "");
    std::ofstream out(file, std::ios::binary);
    out << png;
    // Flushing before the check brings out write errors still waiting in the buffer; a file that
    // did not open gives false too.
    return static_cast<bool>(out.flush());
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test's pictures in a folder of their own, taken at 270 x 480 unless the arguments say.
class ShotTest : public ::testing::Test {
  protected:
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("telvanor_shot_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // In English whatever the machine's locale, unless a test asks for a language.
    void SetUp() override {
        // A parameterised test's name has a slash in it, as in MatchesTheReference/home, so parent
        // folders may have to be made as well.
        std::filesystem::create_directories(dir);
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Picture Shoot(std::vector<std::string> args) {
        const std::filesystem::path shot = dir / "shot.png";
        args.insert(args.begin(),
                    {"play", "--screenshot", shot.string(), "--probes", "--size", "270x480"});
        picture = shot;
        const int status = RunGame(args, dir / "err.txt");
        const std::string err = ReadText(dir / "err.txt");
        // ASSERT cannot be used in a function that returns a value, so after a failure the code
        // goes on to ReadPng; callers check the picture's size before sampling it.
        EXPECT_EQ(status, 0) << "the headless renderer did not run (is the offscreen GL context "
                                "available?):\n"
                             << err;
        // Mesa's own allocations are tolerated; none made by the game's code may leak.
        EXPECT_EQ(err.find("telvanor::"), std::string::npos) << err;
        return ReadPng(shot);
    }
    // The path of the latest shot, set before the game runs; the pixels are in what Shoot returns.
    std::filesystem::path picture;
};

// The figure's blue overalls, lit (and nothing of the sky or of clean glass).
inline bool IsOveralls(std::array<int, 3> c) {
    // Blue has to lead green by more than 50: {60, 120, 175} passes, {60, 120, 165} does not.
    return c[0] < 80 && c[1] < 130 && c[2] > 130 && c[2] > c[1] + 50;
}

// How many pixels of the rectangle (clipped to the picture) pass `test`.
template <typename Test>
int Count(const Picture& picture, int left, int top, int right, int bottom, Test test) {
    int count = 0;
    // Both ends are included, so 0 to 9 is ten rows. A rectangle wholly outside, or an empty
    // picture, counts 0.
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.height - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, picture.width - 1); ++x) {
            count += test(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace telvanor::test
