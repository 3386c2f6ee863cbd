#pragma once

// A process a test starts (the game, Xvfb, xdotool, a bus daemon, a forked copy of the test
// itself), so that none outlives the test: it runs in a process group of its own, the kernel
// kills it when the test process dies however it dies (PR_SET_PDEATHSIG), and the object kills
// its whole group when it goes, on every path out of the test. Waits take a deadline and say
// whether the process ended within it.
//
// PR_SET_PDEATHSIG fires when the thread that started the child ends, so start children from the
// test's own thread, never from a short-lived one.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace telvanor::test {

// fork() for a test that runs its own code in the child and kills and reaps it itself: the
// child is tied to the test process as above, in a group of its own. Returns fork()'s value.
inline pid_t ForkTiedToTest() {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);  // the test died before the child could ask to follow it
        }
    } else if (child > 0) {
        // Both sides set the group, so that a kill right after the fork reaches it too.
        ::setpgid(child, child);
    }
    return child;
}

class ChildProcess {
  public:
    // Where the child's standard output and error go: a file opened for writing (created and
    // emptied for `err`, an existing file or device for `out`), or inherited when empty.
    struct Outputs {
        std::filesystem::path out;
        std::filesystem::path err;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            Kill();
            pid_ = std::exchange(other.pid_, -1);
            status_ = other.status_;
        }
        return *this;
    }
    ~ChildProcess() { Kill(); }

    // Runs a program (no shell); `Started()` is false when it could not be forked.
    static ChildProcess Run(std::vector<std::string> args, const Outputs& outputs = {}) {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // Everything the child needs is made before the fork: after it only calls that are safe
        // in a copy of a threaded process.
        const std::string out = outputs.out.string();
        const std::string err = outputs.err.string();
        return Fork([&] {
            if (!out.empty()) {
                const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd < 0 || ::dup2(fd, 1) < 0) {
                    return 127;
                }
            }
            if (!err.empty()) {
                const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || ::dup2(fd, 2) < 0) {
                    return 127;
                }
            }
            ::execve(argv[0], argv.data(), environ);
            return 127;
        });
    }

    // Runs `body` in a forked copy of this process, whose exit status is what it returns.
    static ChildProcess Fork(const std::function<int()>& body) {
        ChildProcess child;
        child.pid_ = ForkTiedToTest();
        if (child.pid_ == 0) {
            ::_exit(body());
        }
        return child;
    }

    bool Started() const { return pid_ > 0 || status_.has_value(); }
    pid_t Pid() const { return pid_; }

    // The exit status once the process has ended (128 + the signal when one killed it), or
    // nothing when it is still running after `deadline`.
    std::optional<int> WaitFor(std::chrono::duration<double> deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (done < 0 || std::chrono::steady_clock::now() >= end) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }

    // Asks the process group to end (SIGTERM), then kills it if it has not within `grace`.
    std::optional<int> Stop(std::chrono::duration<double> grace = std::chrono::seconds(5)) {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            if (!WaitFor(grace)) {
                Kill();
            }
        }
        return status_;
    }

    // Kills the process and everything in its group, and reaps it.
    void Kill() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace telvanor::test
