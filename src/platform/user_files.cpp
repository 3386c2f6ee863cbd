/*
 * Reads a named file or a stream into memory under a size cap, and words the reasons for failure
 * and the lists of problems. Both readers collect into a local string and hand it over only at the
 * end, so a result holds either the text or a problem, never a partial text. An empty input
 * succeeds with an empty string.
 */
#include "platform/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

namespace telvanor {

namespace {

std::string KindOfNonFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a pipe, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a file";
    }
    return "it is not a regular file";
}

std::string TooLarge(std::uintmax_t limit) {
    return "it is larger than " + SizeInWords(limit) + ", more than such a file ever holds";
}

}  // namespace

UserFile ReadUserFile(const std::filesystem::path& path, std::uintmax_t limit) {
    UserFile file;
    // Without blocking, so that opening a FIFO with no writer returns at once.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        file.missing = errno == ENOENT;
        file.problem = file.missing ? "no such file" : std::strerror(errno);
        return file;
    }
    struct stat status {};
    // The open descriptor is examined, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &status) != 0) {
        file.problem = std::strerror(errno);
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.problem = KindOfNonFile(status.st_mode);
        return file;
    }
    // A file of exactly the limit is accepted. The size is only a first check, as the loop below
    // counts the bytes that really arrive.
    if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        file.problem = TooLarge(limit);
        return file;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
        // A signal interrupted the read before it brought any data, so it is simply tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            file.problem = std::strerror(errno);
            return file;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        if (text.size() > limit) {  // it grew while being read
            file.problem = TooLarge(limit);
            return file;
        }
    }
    file.text = std::move(text);
    return file;
}

UserFile ReadUserStream(std::istream& in, std::uintmax_t limit) {
    UserFile file;
    std::string text;
    std::array<char, 65536> buffer{};
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail and end flags, yet gcount still
        // tells how many bytes it brought; they must be added before the loop tests the stream.
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) {
            file.problem = TooLarge(limit);
            return file;
        }
    }
    // Reaching the end also leaves the stream failed, so only bad() tells a real read error from a
    // normal finish.
    if (in.bad()) {
        file.problem = "it cannot be read";
        return file;
    }
    file.text = std::move(text);
    return file;
}

// A larger unit is used only when it divides evenly, so the words are exact: 1048576 gives "1
// MiB", 1572864 gives "1536 KiB" and 1500 gives "1500 bytes".
std::string SizeInWords(std::uintmax_t bytes) {
    constexpr std::uintmax_t MIB = 1U << 20;
    constexpr std::uintmax_t KIB = 1U << 10;
    if (bytes >= MIB && bytes % MIB == 0) {
        return std::to_string(bytes / MIB) + " MiB";
    }
    if (bytes >= KIB && bytes % KIB == 0) {
        return std::to_string(bytes / KIB) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

void WriteProblems(std::ostream& err, const std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < problems.size() && i < MAX_LISTED_PROBLEMS; ++i) {
        err << problems[i] << '\n';
    }
    if (problems.size() > MAX_LISTED_PROBLEMS) {
        const std::size_t more = problems.size() - MAX_LISTED_PROBLEMS;
        err << "and " << more << (more == 1 ? " more problem\n" : " more problems\n");
    }
}

}  // namespace telvanor
