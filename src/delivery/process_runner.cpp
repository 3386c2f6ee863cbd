/*
 * Runs one external program at a time per call to Run, which blocks its caller while it gathers
 * the program's output through a pipe, and finds the paths of programs to start. Run goes through
 * fixed stages: check the arguments, make the pipe, spawn, read until the output ends, then reap
 * the child and turn its wait status into a ProcessResult. The stop flag is shared between calls
 * and is never cleared here, so once it is set, later runs are refused too.
 */
#include "delivery/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace telvanor {

namespace {

// Both ends of a pipe, closed when it goes.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) {
            ::close(read);
            // Marked closed at once, so the destructor cannot close the same number again after
            // the system has given it to another file.
            read = -1;
        }
    }
    void CloseWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

std::string ErrnoText(int error) {
    return std::strerror(error);
}

}  // namespace

ProcessResult SpawnProcessRunner::Run(const std::vector<std::string>& arguments) {
    ProcessResult result;
    // A bare name such as "systemctl" is refused here, with `started` still false.
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/') {
        result.problem = "no program to start by its absolute path";
        return result;
    }
    if (stopped_) {
        result.problem = "not started: the game is closing";
        return result;
    }
    Pipe pipe;
    int ends[2];
    // Close-on-exec keeps the pipe's own two descriptors out of the child; the copies dup2 makes
    // as its output and error stay open there.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.problem = "cannot make a pipe (" + ErrnoText(errno) + ")";
        return result;
    }
    pipe.read = ends[0];
    pipe.write = ends[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe.write, STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int spawnError =
        posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before reading starts: while it is open, the read below would
    // never see the end of the output.
    pipe.CloseWrite();
    if (spawnError != 0) {
        result.problem = "cannot start " + arguments[0] + " (" + ErrnoText(spawnError) + ")";
        return result;
    }
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    // How often a wait looks whether the game is closing.
    constexpr std::chrono::milliseconds STOP_CHECK{50};
    bool timedOut = false;
    bool stopped = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (stopped_) {
            stopped = true;
            break;
        }
        pollfd wait{pipe.read, POLLIN, 0};
        // With 3000 ms left this waits at most 50 ms, with 20 ms left only 20, so neither a stop
        // nor the deadline is noticed late.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min(left, STOP_CHECK).count()));
        if ((ready < 0 && errno == EINTR) || ready == 0) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(pipe.read, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // the program closed its output, which it does as it ends
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (timedOut || stopped) {
        ::kill(child, SIGKILL);
    }
    // A killed child is reaped as well, or it would remain as a zombie; its `exitStatus` stays -1.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.problem = arguments[0] + " did not finish within " +
                         std::to_string(timeout_.count()) + " ms and was stopped";
    } else if (stopped) {
        result.problem = arguments[0] + " was stopped: the game is closing";
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.problem = arguments[0] + " ended by signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

std::filesystem::path FindSystemProgram(std::string_view name) {
    for (const char* folder : {"/usr/bin", "/bin"}) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::filesystem::path CurrentExecutable() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return {};
    }
    // An executable replaced while it runs (an update) reads back with this mark; the timer
    // is to start the program now at that path.
    constexpr std::string_view DELETED = " (deleted)";
    // "/opt/telvanor (deleted)" has 23 characters and is cut by 10 to "/opt/telvanor".
    if (path.ends_with(DELETED)) {
        path.resize(path.size() - DELETED.size());
    }
    return path;
}

}  // namespace telvanor
