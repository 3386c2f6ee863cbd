#include "storage/database_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/database.h"
#include "storage/storage_error.h"

namespace telvanor::database_files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SQLITE_MAGIC{"SQLite format 3\0", 16};
constexpr std::size_t SQLITE_HEADER_SIZE = 100;
constexpr std::size_t PAGE_SIZE_OFFSET = 16;
constexpr std::size_t WRITE_VERSION_OFFSET = 18;
constexpr std::size_t READ_VERSION_OFFSET = 19;
constexpr std::size_t APPLICATION_ID_OFFSET = 68;

constexpr std::string_view LEFT_AS_IT_IS = " Telvanor left the file as it is.";

// The player's way out of a refusal: every file that makes up the progress, to be moved away.
std::string MoveAwayAdvice(const fs::path& file) {
    std::vector<std::string> present;
    if (Exists(file)) {
        present.push_back(file.string());
    }
    for (std::string_view suffix : COMPANION_SUFFIXES) {
        if (const fs::path companion = WithSuffix(file, suffix); Exists(companion)) {
            present.push_back(companion.string());
        }
    }
    if (present.empty()) {
        return {};
    }
    std::string advice = " To start new progress instead, move away ";
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (i > 0) {
            advice += i + 1 == present.size() ? " and " : ", ";
        }
        advice += present[i];
    }
    return advice + " (all of them: they belong together).";
}

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The write-ahead log's layout: a 32-byte header, then frames of a 24-byte header and a page.
constexpr std::size_t LOG_HEADER_SIZE = 32;
constexpr std::size_t FRAME_HEADER_SIZE = 24;
constexpr std::uint32_t LOG_MAGIC = 0x377F0682;  // | 1 when the checksums are big-endian
constexpr std::uint32_t LOG_FORMAT = 3007000;
// A killed writer can leave a write cut short where the kernel's copy stopped, at a page of
// memory; other cuts did not come from a kill.
constexpr std::size_t MEMORY_PAGE = 4096;

struct LogChecksum {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    bool operator==(const LogChecksum&) const = default;
};

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

// SQLite's checksum of the log, carried on from `start` over `size` bytes (a multiple of 8).
LogChecksum ChecksumOf(LogChecksum start, const unsigned char* bytes, std::size_t size,
                       bool bigEndian) {
    LogChecksum sum = start;
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        const std::uint32_t a = bigEndian ? BigEndian32(bytes + at) : LittleEndian32(bytes + at);
        const std::uint32_t b =
            bigEndian ? BigEndian32(bytes + at + 4) : LittleEndian32(bytes + at + 4);
        sum.first += a + sum.second;
        sum.second += b + sum.first;
    }
    return sum;
}

}  // namespace

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path named = file;
    named += std::string(suffix);
    return named;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A refusal to open an existing file: says what is wrong, that nothing was touched, and, unless
// another copy of the game holds it, which files to move away for a new start.
void Refuse(const fs::path& file, const std::string& problem, bool inUse) {
    std::string message = problem + "." + std::string(LEFT_AS_IT_IS);
    if (!inUse) {
        message += MoveAwayAdvice(file);
    }
    throw StorageError(file, message, inUse);
}
// Reads the database header with plain file reads before SQLite sees the file: a file that
// is not a Telvanor database is refused before SQLite could roll back a journal, replay a
// write-ahead log or create files beside it. Our files carry the application id in the main
// file from the moment they exist (see CreateFile), so this check never refuses one of ours.
void CheckHeader(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        Refuse(file, "cannot be read (" + error.message() + ")");
    }
    if (size == 0) {
        Refuse(file, "is empty (0 bytes), so it holds no Telvanor progress to open");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Refuse(file, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    std::array<unsigned char, SQLITE_HEADER_SIZE> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    const std::size_t magicBytes = std::min(got, SQLITE_MAGIC.size());
    if (std::memcmp(header.data(), SQLITE_MAGIC.data(), magicBytes) != 0) {
        Refuse(file, "is not a Telvanor database: it is not an SQLite database at all");
    }
    if (got < SQLITE_HEADER_SIZE) {
        Refuse(file, "is truncated: at " + std::to_string(size) +
                         " bytes it is too short to be a database");
    }
    std::uintmax_t pageSize =
        (std::uintmax_t{header[PAGE_SIZE_OFFSET]} << 8) | header[PAGE_SIZE_OFFSET + 1];
    if (pageSize == 1) {
        pageSize = 65536;  // how the header writes the largest page size
    }
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        Refuse(file, "is damaged: its header gives a page size of " + std::to_string(pageSize) +
                         " bytes, which no database has (a power of two from 512 to 65536)");
    }
    if (size < pageSize) {
        Refuse(file, "is truncated: at " + std::to_string(size) +
                         " bytes it is shorter than its first page");
    }
    // 1 for a rollback journal, 2 for the write-ahead log; a higher write version makes
    // SQLite open the file read-only, a higher read version not at all.
    for (const auto& [offset, what] :
         {std::pair{WRITE_VERSION_OFFSET, "write"}, std::pair{READ_VERSION_OFFSET, "read"}}) {
        const std::string version = std::to_string(header[offset]);
        if (header[offset] == 0) {
            Refuse(file, std::string("is damaged: its file format ") + what + " version is 0");
        }
        if (header[offset] > 2) {
            Refuse(file,
                   std::string("is in a newer file format than this version of Telvanor can ") +
                       what + " (file format " + what + " version " + version + ")");
        }
    }
    const std::uint32_t applicationId = BigEndian32(header.data() + APPLICATION_ID_OFFSET);
    if (applicationId != static_cast<std::uint32_t>(Database::APPLICATION_ID)) {
        std::array<char, 16> hex{};
        std::snprintf(hex.data(), hex.size(), "0x%08X", applicationId);
        Refuse(file,
               "is an SQLite database of another program, not a Telvanor database "
               "(its application id is " +
                   std::string(hex.data()) + ")");
    }
}

// Checks the write-ahead log beside the file before SQLite sees it. SQLite takes from a log
// only the frames up to the first one that does not match its checksum and drops the rest
// without a word, to overwrite them at the next write; a damaged log would so lose every
// change after the damage. A log is refused when its header is not right, when it is cut
// where no killed write could have stopped, or when a frame fails its check but the frame
// after it belongs to the same log and passes: the frame was written whole and damaged since.
// A failing frame with nothing of the log after it is what a kill in the middle of a write
// leaves: a change that was never reported saved, which SQLite rightly leaves out.
void CheckLog(const fs::path& file) {
    const fs::path log = WithSuffix(file, "-wal");
    std::error_code error;
    if (!fs::exists(log, error) || fs::file_size(log, error) == 0 || error) {
        return;
    }
    std::ifstream in(log, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) {
        Refuse(file, "has a write-ahead log " + log.string() + " that cannot be read (" +
                         std::strerror(errno) + ")");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const std::string itsLog = "has a write-ahead log " + log.string() + " ";
    if (size < LOG_HEADER_SIZE) {
        Refuse(file, itsLog + "that is cut short: at " + std::to_string(size) +
                         " bytes it is shorter than its header");
    }
    const std::uint32_t magic = BigEndian32(bytes);
    const std::uint32_t pageSize = BigEndian32(bytes + 8);
    const bool bigEndian = (magic & 1U) != 0;
    if ((magic & ~1U) != LOG_MAGIC || BigEndian32(bytes + 4) != LOG_FORMAT || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 ||
        ChecksumOf({}, bytes, 24, bigEndian) !=
            LogChecksum{BigEndian32(bytes + 24), BigEndian32(bytes + 28)}) {
        Refuse(file, itsLog + "whose header is damaged, so SQLite would drop every change in it");
    }
    const std::uint32_t salts[2] = {BigEndian32(bytes + 16), BigEndian32(bytes + 20)};
    const std::size_t frameSize = FRAME_HEADER_SIZE + pageSize;
    auto ofThisLog = [&](std::size_t at) {
        return BigEndian32(bytes + at) != 0 && BigEndian32(bytes + at + 8) == salts[0] &&
               BigEndian32(bytes + at + 12) == salts[1];
    };
    auto checksum = [&](LogChecksum before, std::size_t at) {
        return ChecksumOf(ChecksumOf(before, bytes + at, 8, bigEndian),
                          bytes + at + FRAME_HEADER_SIZE, pageSize, bigEndian);
    };
    auto stored = [&](std::size_t at) {
        return LogChecksum{BigEndian32(bytes + at + 16), BigEndian32(bytes + at + 20)};
    };
    LogChecksum before{BigEndian32(bytes + 24), BigEndian32(bytes + 28)};
    for (std::size_t at = LOG_HEADER_SIZE, frame = 1;; at += frameSize, ++frame) {
        if (at == size) {
            return;
        }
        if (at + frameSize > size) {
            const std::size_t left = size - at;
            if (left == FRAME_HEADER_SIZE || size % MEMORY_PAGE == 0) {
                return;  // a frame's write under way at a kill
            }
            Refuse(file, itsLog + "that is cut short in its frame " + std::to_string(frame) +
                             ", so SQLite would drop the changes there");
        }
        const LogChecksum computed = checksum(before, at);
        if (ofThisLog(at) && computed == stored(at)) {
            before = computed;
            continue;
        }
        const std::size_t next = at + frameSize;
        if (next + frameSize <= size && ofThisLog(next) &&
            (checksum(stored(at), next) == stored(next) ||
             checksum(computed, next) == stored(next))) {
            Refuse(file, itsLog + "that is damaged in its frame " + std::to_string(frame) +
                             ", so SQLite would drop the changes from there on");
        }
        return;  // the end of this log's frames: what follows is older, or a write cut short
    }
}
}  // namespace telvanor::database_files
