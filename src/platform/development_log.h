#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace telvanor {

// The development log: debug lines for the people building the game ("movetobuilding:3",
// "rowdon:2"), never shown to the player. It is a port of its own, apart from the device,
// because it is a different audience: tests read its lines, the headless runner prints them
// in its trace, and the desktop build sends them to standard error, whichever device is used.
class DevelopmentLog {
  public:
    virtual ~DevelopmentLog() = default;

    // Writes one line; `line` holds no line break.
    virtual void Write(std::string_view line) = 0;
    // Writes a line that tells of something gone wrong (a reminder that could not be set, a
    // page that could not be opened): a frontend that keeps the debug lines to itself still
    // shows these. By default it is a line like any other.
    virtual void Warn(std::string_view line) { Write(line); }
};

// A development log that keeps its lines in order: for tests and headless runs.
class RecordingDevelopmentLog final : public DevelopmentLog {
  public:
    void Write(std::string_view line) override { lines_.emplace_back(line); }

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

// A development log that writes lines to a stream, such as standard error: every line when
// verbose, else only the warnings.
class StreamDevelopmentLog final : public DevelopmentLog {
  public:
    explicit StreamDevelopmentLog(std::ostream& out, bool verbose = true)
        : out_(out), verbose_(verbose) {}

    void Write(std::string_view line) override {
        if (verbose_) {
            out_ << line << '\n';
        }
    }
    void Warn(std::string_view line) override { out_ << line << '\n'; }

  private:
    std::ostream& out_;
    bool verbose_;
};

}  // namespace telvanor
