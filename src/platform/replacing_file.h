#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace telvanor {

// Owns an open file descriptor and closes it when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now, with the answer (a delayed write error shows here).
    bool Close();

  private:
    int fd_;
};

// Replaces `target` with `bytes` in one step: they go to a new temporary file in the same
// folder, which is flushed to the disk and renamed over the target. A link at the target is
// replaced by the file, never followed. Returns why it failed (nothing is left behind then,
// and the old file is as it was), or nothing.
std::optional<std::string> WriteFileReplacing(const std::filesystem::path& target,
                                              std::string_view bytes);

// Writes `bytes` to the output a user named: a regular file, a name where nothing is yet, or a
// link to a file goes through WriteFileReplacing (the link is replaced, never followed); a
// pipe or a character device, named directly or through a link (a FIFO, /dev/null,
// /dev/stdout, /dev/fd/1), is written into as a shell's redirection would, and so is a link
// under /dev or /proc to a regular file (/dev/stdout redirected to a file), which is never
// replaced; anything
// else (a folder, a socket, a block device) is refused with why. Returns why it failed, or
// nothing.
std::optional<std::string> WriteUserOutput(const std::filesystem::path& target,
                                           std::string_view bytes);

}  // namespace telvanor
