#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace telvanor {

// What became of one program run.
struct ProcessResult {
    bool started = false;  // false: it could not be started, `problem` says why
    int exitStatus = -1;   // the program's exit status; -1 when it did not exit by itself
    std::string output;    // standard output and standard error together
    std::string problem;   // why it did not start, or how it ended when not by exiting

    bool Succeeded() const { return started && exitStatus == 0; }
};

// Runs other programs for the game (systemd's tools), by an argument list: never through a
// shell, so no text handed over is ever read as a command. An interface so that tests record
// the argument lists instead.
class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;

    // `arguments[0]` is the program's absolute path; it is not looked up on PATH.
    virtual ProcessResult Run(const std::vector<std::string>& arguments) = 0;
    // The game is closing: the program that runs now is stopped, and no other starts.
    virtual void StopRunning() {}
};

// Starts the program with posix_spawn, standard input from /dev/null, its output captured,
// the environment of the game. A program still running after `timeout` is killed.
class SpawnProcessRunner final : public ProcessRunner {
  public:
    explicit SpawnProcessRunner(std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : timeout_(timeout) {}

    ProcessResult Run(const std::vector<std::string>& arguments) override;
    void StopRunning() override { stopped_ = true; }

  private:
    std::chrono::milliseconds timeout_;
    std::atomic<bool> stopped_ = false;
};

// The path of a system program in /usr/bin or /bin, or empty when neither holds it. The
// user's PATH is not asked: what the game starts must not depend on it.
std::filesystem::path FindSystemProgram(std::string_view name);

// The running executable (/proc/self/exe resolved), or empty when it cannot be read.
std::filesystem::path CurrentExecutable();

}  // namespace telvanor
