/*
 * Writes a whole byte string to a path and returns nothing on success or a text saying what went
 * wrong. WriteUserOutput looks at what stands at the path and then replaces it, writes into it or
 * refuses. WriteFileReplacing fills a temporary file beside the target, flushes it and renames it
 * over the target, so a reader finds the old content or the new, never a half. Descriptor closes
 * what was opened on every way out.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/echo_text.h"

namespace telvanor {

namespace {

// Every byte to an open descriptor, or why not.
std::optional<std::string> WriteAll(int fd, std::string_view bytes) {
    // One write may take fewer bytes than asked: if 4 of 10 are taken, the next starts at 4 with 6
    // left.
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
        // A signal came before any byte was taken, so the same range is tried again.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            return std::string("cannot write it (") + std::strerror(errno) + ")";
        }
        at += static_cast<std::size_t>(wrote);
    }
    return std::nullopt;
}

// Writes into what is at `target` (following links), without creating or renaming anything.
std::optional<std::string> WriteInto(const std::filesystem::path& target, std::string_view bytes) {
    // Without O_CREAT a missing target is an error. O_NOCTTY keeps a terminal opened here from
    // becoming the process's controlling one.
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        return std::string("cannot open it (") + std::strerror(errno) + ")";
    }
    if (std::optional<std::string> problem = WriteAll(file.Get(), bytes)) {
        return problem;
    }
    // Closed by hand because close can report a late write error, which the destructor would drop.
    if (!file.Close()) {
        return std::string("cannot write it (") + std::strerror(errno) + ")";
    }
    return std::nullopt;
}

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The field is cleared first, so the destructor can't close the same number again, even when close
// fails.
bool Descriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

std::optional<std::string> WriteFileReplacing(const std::filesystem::path& target,
                                              std::string_view bytes) {
    // A bare "report.txt" has no parent path. The draft must share the target's folder because
    // rename can't cross file systems.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::path draft;
    int fd = -1;
    // Only a name already taken leads to another try; any other error returns at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::array<unsigned char, 6> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            return std::string("no random name for the temporary file: ") + std::strerror(errno);
        }
        std::string name = "." + target.filename().string() + ".";
        // Two hex digits per byte, so six bytes add twelve: 0x3f gives "3f".
        for (unsigned char c : random) {
            name += "0123456789abcdef"[c >> 4];
            name += "0123456789abcdef"[c & 15];
        }
        draft = folder / (name + ".tmp");
        // The mode a new file gets (less the umask), as a plain write would have made it.
        fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            return "cannot make a temporary file in " + EchoPath(folder) + " (" +
                   std::strerror(errno) + ")";
        }
    }
    if (fd < 0) {
        return "cannot make a temporary file in " + EchoPath(folder);
    }
    Descriptor file(fd);
    auto fail = [&](const std::string& doing) -> std::optional<std::string> {
        // Saved first, since unlink may change errno.
        const int error = errno;
        ::unlink(draft.c_str());
        return doing + " (" + std::strerror(error) + ")";
    };
    if (std::optional<std::string> problem = WriteAll(file.Get(), bytes)) {
        ::unlink(draft.c_str());
        return problem;
    }
    // Flushed before the rename; otherwise a crash could leave the target's name on a file whose
    // content never reached the disk.
    if (::fsync(file.Get()) != 0) {
        return fail("cannot flush it to the disk");
    }
    if (!file.Close()) {
        return fail("cannot write it");
    }
    if (::rename(draft.c_str(), target.c_str()) != 0) {
        return fail("cannot put it in place");
    }
    // The rename itself, on the disk too.
    Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place, so a failure to flush the folder isn't reported.
    if (folderFd.Get() >= 0) {
        ::fsync(folderFd.Get());
    }
    return std::nullopt;
}

std::optional<std::string> WriteUserOutput(const std::filesystem::path& target,
                                           std::string_view bytes) {
    struct stat own {};
    // lstat looks at a link itself, not at what it leads to, so links reach their own branch
    // below.
    if (::lstat(target.c_str(), &own) != 0 || S_ISREG(own.st_mode)) {
        return WriteFileReplacing(target, bytes);  // nothing there yet (or unreadable): made
    }
    if (IsStream(own.st_mode)) {
        return WriteInto(target, bytes);
    }
    if (S_ISLNK(own.st_mode)) {
        struct stat pointed {};
        if (::stat(target.c_str(), &pointed) == 0) {
            // /dev/stdout, /dev/fd/1, /proc/self/fd/1: a descriptor's name, never replaced.
            std::error_code noPath;
            // Normalised as text, without resolving links: "/tmp/../dev/stdout" becomes
            // "/dev/stdout".
            const std::string absolute =
                std::filesystem::absolute(target, noPath).lexically_normal().string();
            const bool namesDescriptor =
                absolute.starts_with("/dev/") || absolute.starts_with("/proc/");
            if (IsStream(pointed.st_mode) || (namesDescriptor && S_ISREG(pointed.st_mode))) {
                return WriteInto(target, bytes);
            }
        }
        // Reached by links to ordinary files and by links that lead nowhere; the rename replaces
        // the link itself, not what it points to.
        return WriteFileReplacing(target, bytes);
    }
    if (S_ISDIR(own.st_mode)) {
        return "it is a folder, not a file";
    }
    if (S_ISBLK(own.st_mode)) {
        return "it is a disk device, not a file";
    }
    return S_ISSOCK(own.st_mode) ? "it is a socket, not a file" : "it is not a file";
}

}  // namespace telvanor
