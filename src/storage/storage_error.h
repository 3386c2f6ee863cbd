#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/echo_text.h"

namespace telvanor {

// A problem with one of Telvanor's files on disk: a database that cannot be opened as ours,
// or a write that did not reach the disk. The message names the file and what is wrong, in
// words a player can act on, made safe for the terminal (EchoText: the paths in it may come from
// an argument or the environment); File() gives the path on its own.
class StorageError : public std::runtime_error {
  public:
    StorageError(const std::filesystem::path& file, std::string_view problem, bool inUse = false)
        : std::runtime_error(EchoMessage(file.string() + ": " + std::string(problem))),
          file_(file),
          inUse_(inUse) {}

    const std::filesystem::path& File() const { return file_; }
    // The file is fine but another running copy of the game holds it (not another program).
    bool InUse() const { return inUse_; }

  private:
    std::filesystem::path file_;
    bool inUse_;
};

}  // namespace telvanor
