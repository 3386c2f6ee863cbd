/*
 * Reads a named file or a stream under a byte limit, and prepares text taken from such input for
 * messages. Both readers build the contents in a local string and hand it to UserFile::text only
 * once everything has arrived, so a failure part of the way leaves `problem` set and no text. The
 * file reader opens first and then judges the open descriptor, so what it checks is what it reads.
 * The text helpers are independent of the readers, except that the limit in a "larger than"
 * message is worded by SizeInWords.
 */
#include "levels/user_files.h"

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

// Expects a mode that S_ISREG has already refused; the last return covers whatever kind the tests
// before it do not name.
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

// An escape takes four characters and the closing NUL, so the buffer has room to spare: 7 gives
// \x07.
std::string Hex(unsigned char c) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "\\x%02x", c);
    return text.data();
}

// The bytes of the well-formed UTF-8 character `text` starts with (2 to 4), or 0.
std::size_t Utf8Length(std::string_view text) {
    // The text must hold at least one byte. The cast matters because a plain char may be signed,
    // and bytes from 0x80 up would then compare as negative.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    // C0 and C1 are left out because they could only begin an overlong form of an ASCII character;
    // bytes above F4 would lead past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // Checked before the loop below, which would otherwise read past the end of a character cut
    // off by the end of the text.
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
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
    // Asking about the descriptor, not the path, means that a file swapped in at the path after
    // the open cannot slip past the checks.
    if (::fstat(fd.Get(), &status) != 0) {
        file.problem = std::strerror(errno);
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.problem = KindOfNonFile(status.st_mode);
        return file;
    }
    // Refuses a big file before any of it is read; a file of exactly `limit` bytes is accepted.
    if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        file.problem = TooLarge(limit);
        return file;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; this is no failure of the file, so
        // the read is tried again.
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
        // The size from fstat is not relied on here, so memory stays bounded: at most one buffer
        // beyond the limit is ever held.
        if (text.size() > limit) {  // it grew while being read
            file.problem = TooLarge(limit);
            return file;
        }
    }
    // An empty file arrives here too and gives an empty string, which differs from no text at all.
    file.text = std::move(text);
    return file;
}

UserFile ReadUserStream(std::istream& in, std::uintmax_t limit) {
    UserFile file;
    std::string text;
    std::array<char, 65536> buffer{};
    while (in) {
        // The last read usually comes up short and sets the fail and end bits, yet its bytes
        // count: they are appended by gcount before the loop looks at the stream again.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) {
            file.problem = TooLarge(limit);
            return file;
        }
    }
    // Reaching the end also sets the fail bit, so testing that would reject every complete read;
    // the bad bit marks a real error.
    if (in.bad()) {
        file.problem = "it cannot be read";
        return file;
    }
    file.text = std::move(text);
    return file;
}

// A larger unit is used only when it divides evenly, so no limit is rounded: 1536 KiB stays in
// KiB, and 1000 stays in bytes.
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

// `shown` counts characters of the input, not bytes or the letters of an escape. With a limit of
// 2, "abc" gives "ab..." while "ab" is unchanged, since the loop ends before the limit is tested.
std::string EchoText(std::string_view text, std::size_t limit) {
    std::string echoed;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        if (shown == limit) {
            echoed += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            // A UTF-8 character passes whole when it is well formed and not one of the C1
            // controls (U+0080 to U+009F), which some terminals obey as escapes too.
            const std::size_t length = Utf8Length(text.substr(at));
            // The second byte may be read because a nonzero length has shown it is there. When a
            // character is refused, one byte is escaped and the next is judged afresh: C2 9B
            // becomes \xc2 and then \x9b.
            if (length == 0 || (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
                echoed += Hex(c);
                ++at;
            } else {
                echoed.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
            case '\0':
                echoed += "\\0";
                break;
            case '\t':
                echoed += "\\t";
                break;
            case '\r':
                echoed += "\\r";
                break;
            case '\n':
                echoed += "\\n";
                break;
            case 0x1B:
                echoed += "\\e";
                break;
            default:
                echoed += c < 0x20 || c == 0x7F ? Hex(c) : std::string(1, static_cast<char>(c));
        }
    }
    return echoed;
}

// With 21 problems, 20 are listed and the last line reads "and 1 more problem".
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
