/*
 * Writes the bytes to a randomly named draft beside the target, flushes it, closes it and renames
 * it over the target. The target's name is touched only by the rename, so an earlier failure just
 * removes the draft and returns the reason.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace telvanor {

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Descriptor::Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor cannot close the same number again after it has
    // been reused for another file.
    fd_ = -1;
    return ::close(fd) == 0;
}

std::optional<std::string> WriteFileReplacing(const std::filesystem::path& target,
                                              std::string_view bytes) {
    // A bare name such as "save.json" has no parent, so the current folder is used. The draft must
    // share the target's folder because a rename cannot cross file systems.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::path draft;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::array<unsigned char, 6> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            return std::string("no random name for the temporary file: ") + std::strerror(errno);
        }
        std::string name = "." + target.filename().string() + ".";
        for (unsigned char c : random) {
            // Two hex digits per byte, high half first: 0x3f adds "3f", and six bytes give twelve
            // digits.
            name += "0123456789abcdef"[c >> 4];
            name += "0123456789abcdef"[c & 15];
        }
        draft = folder / (name + ".tmp");
        // The mode a new file gets (less the umask), as a plain write would have made it.
        fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only a name already taken is worth another try with new random bytes; other errors end
        // the attempt.
        if (fd < 0 && errno != EEXIST) {
            return "cannot make a temporary file in " + folder.string() + " (" +
                   std::strerror(errno) + ")";
        }
    }
    if (fd < 0) {
        return "cannot make a temporary file in " + folder.string();
    }
    Descriptor file(fd);
    auto fail = [&](const std::string& doing) -> std::optional<std::string> {
        // Saved first, since unlink may overwrite errno.
        const int error = errno;
        ::unlink(draft.c_str());
        return doing + " (" + std::strerror(error) + ")";
    };
    // A write may take only part of the bytes: if 4 of 10 go out, the next call starts at 4 with 6
    // left.
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = ::write(file.Get(), bytes.data() + at, bytes.size() - at);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            return fail("cannot write it");
        }
        at += static_cast<std::size_t>(wrote);
    }
    // Flushed before the rename, or a crash could leave the target's name on incomplete contents.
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
    // A failure here is not reported, as the new file is already in place.
    if (folderFd.Get() >= 0) {
        ::fsync(folderFd.Get());
    }
    return std::nullopt;
}

}  // namespace telvanor
