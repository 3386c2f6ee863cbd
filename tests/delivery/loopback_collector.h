#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace telvanor::testing {

// A collector of our own for the sender's tests: an HTTP server on 127.0.0.1 at a port the
// system picks, one request per connection, that keeps every body it was sent and answers as
// told. Every wait in it is bounded, so a broken sender fails a test rather than hanging it.
class LoopbackCollector {
  public:
    // Refuse: 503, for now. RefuseEveryOther: 400 (for good) and 200 in turn, from 400.
    enum class Answer { Accept, Refuse, Silent, RefuseEveryOther };

    LoopbackCollector() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose; getsockname below reads the choice back.
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("the loopback collector cannot listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackCollector() {
        // The thread must have ended before the listener is closed, or Serve could poll a
        // descriptor that is closed or already reused.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    // The thread holds a pointer to this object, so it must not be copied or moved.
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    void SetAnswer(Answer answer) {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
        // Replies still queued would go before the new answer, so they are dropped.
        replies_.clear();
    }
    // The next answers, one a request, each an HTTP status with extra header lines ("" or
    // "Retry-After: 1\r\n"); once they are used up, the answer set by SetAnswer.
    void QueueReplies(std::vector<std::pair<int, std::string>> replies) {
        const std::lock_guard lock(mutex_);
        replies_.insert(replies_.end(), replies.begin(), replies.end());
    }
    // Runs on the collector's thread once a body is in, before the answer (`answered` false),
    // and once more after it (`answered` true).
    void OnRequest(std::function<void(bool answered)> hook) {
        const std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    std::vector<std::string> Bodies() const {
        const std::lock_guard lock(mutex_);
        return bodies_;
    }

  private:
    static constexpr auto LONGEST_REQUEST = std::chrono::seconds(5);
    static constexpr auto LONGEST_SILENCE = std::chrono::seconds(15);

    void Serve() {
        while (!stop_) {
            pollfd listening{listener_, POLLIN, 0};
            // Wakes every 20 ms to look at the stop flag.
            if (::poll(&listening, 1, 20) <= 0) {
                continue;
            }
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                // Runs on this same thread, so a silent answer keeps later connections waiting.
                Handle(connection);
                ::close(connection);
            }
        }
    }

    void Handle(int connection) {
        std::string request;
        const auto deadline = std::chrono::steady_clock::now() + LONGEST_REQUEST;
        std::size_t wanted = std::string::npos;
        while (!stop_ && std::chrono::steady_clock::now() < deadline &&
               (wanted == std::string::npos || request.size() < wanted)) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
            const std::size_t headersEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headersEnd != std::string::npos) {
                const std::size_t length = request.find("Content-Length: ");
                wanted =
                    headersEnd + 4 +
                    (length == std::string::npos ? 0 : std::stoul(request.substr(length + 16)));
            }
        }
        if (wanted == std::string::npos || request.size() < wanted) {
            return;
        }
        std::function<void(bool)> hook;
        std::optional<std::pair<int, std::string>> queued;
        {
            const std::lock_guard lock(mutex_);
            bodies_.push_back(request.substr(request.find("\r\n\r\n") + 4));
            hook = hook_;
            if (!replies_.empty()) {
                queued = replies_.front();
                replies_.erase(replies_.begin());
            }
        }
        if (hook) {
            hook(false);
        }
        const Answer answer = answer_;
        if (!queued && answer == Answer::RefuseEveryOther) {
            queued = std::pair<int, std::string>((answered_++ % 2) == 0 ? 400 : 200, "");
        }
        if (!queued && answer == Answer::Silent) {
            const auto silenceEnd = std::chrono::steady_clock::now() + LONGEST_SILENCE;
            while (!stop_ && std::chrono::steady_clock::now() < silenceEnd) {
                pollfd closed{connection, POLLIN, 0};
                if (::poll(&closed, 1, 20) > 0) {
                    return;  // the sender gave up and closed
                }
            }
            return;
        }
        const std::string reply =
            queued ? "HTTP/1.1 " + std::to_string(queued->first) + " Told\r\n" + queued->second +
                         "Content-Length: 0\r\nConnection: close\r\n\r\n"
            : answer == Answer::Accept
                ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                : "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                  "Connection: close\r\n\r\n";
        [[maybe_unused]] const ssize_t written = ::write(connection, reply.data(), reply.size());
        if (hook) {
            hook(true);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<Answer> answer_{Answer::Accept};
    std::int64_t answered_ = 0;  // the collector's thread only
    std::vector<std::pair<int, std::string>> replies_;
    mutable std::mutex mutex_;
    std::function<void(bool)> hook_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

}  // namespace telvanor::testing
