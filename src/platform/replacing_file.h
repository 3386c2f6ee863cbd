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

}  // namespace telvanor
