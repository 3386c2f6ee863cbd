#pragma once

#include <functional>
#include <map>
#include <string>

#include "web/web_sender.h"

namespace telvanor {

// Batches through the browser's fetch (keepalive, at most 10 s a request, no redirects) and
// navigator.sendBeacon. The answer of a fetch comes back through telvanor_post_done.
class BrowserTransport final : public BatchTransport {
  public:
    BrowserTransport();
    ~BrowserTransport() override;
    BrowserTransport(const BrowserTransport&) = delete;
    BrowserTransport& operator=(const BrowserTransport&) = delete;

    void Post(const std::string& address, const std::string& body, bool keepAlive,
              std::function<void(int status)> done) override;
    bool Beacon(const std::string& address, const std::string& body) override;

    // The answer to request `id` came: its HTTP status, or 0.
    void Done(int id, int status);

  private:
    int nextId_ = 1;
    std::map<int, std::function<void(int)>> waiting_;
};

}  // namespace telvanor
