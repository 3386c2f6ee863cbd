/*
 * Carries request bodies from C++ to the browser and brings the answers back. Post files its
 * callback under a fresh number and passes only that number to JavaScript; once the request
 * settles, the script calls telvanor_post_done, which reaches Done through `current`, and Done
 * finds the callback by its number. Beacon returns at once and tells only whether the browser
 * queued the data.
 */
#include "web/browser_transport.h"

#include <emscripten.h>

#include <utility>

namespace {

telvanor::BrowserTransport* current = nullptr;

// clang-format off
EM_JS(void, telvanor_fetch_post, (int id, const char* address, const char* body, int keepAlive), {
    const url = UTF8ToString(address);
    const text = UTF8ToString(body);
    const abort = typeof AbortController == "function" ? new AbortController() : null;
    const timer = setTimeout(
        function() {
            // Aborting rejects the fetch, so a request that runs out of time answers 0 like a
            // failed connection.
            if (abort)
                abort.abort();
        },
        10000);
    const answer = function(status) {
        clearTimeout(timer);
        Module["_telvanor_post_done"](id, status);
    };
    try {
        fetch(url, {
            method : "POST",
            headers : {"Content-Type" : "application/json"},
            body : text,
            keepalive: keepAlive != 0,
            redirect : "error",
            cache : "no-store",
            signal : abort ? abort.signal : undefined
        })
            .then(
                function(response) { answer(response.status); }, function() { answer(0); });
    } catch (e) {
        answer(0);
    }
});
// clang-format on

// clang-format off
EM_JS(int, telvanor_send_beacon, (const char* address, const char* body), {
    try {
        if (!navigator.sendBeacon)
            return 0;
        const blob = new Blob([UTF8ToString(body)], {
            type:
                "application/json"
        });
        return navigator.sendBeacon(UTF8ToString(address), blob) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void telvanor_post_done(int id, int status) {
    if (current != nullptr) {
        current->Done(id, status);
    }
}

namespace telvanor {

BrowserTransport::BrowserTransport() {
    current = this;
}

BrowserTransport::~BrowserTransport() {
    // A newer transport may have taken over `current`; it must stay reachable when an older one
    // goes.
    if (current == this) {
        current = nullptr;
    }
}

void BrowserTransport::Post(const std::string& address, const std::string& body, bool keepAlive,
                            std::function<void(int status)> done) {
    const int id = nextId_++;
    // Filed before the fetch starts, since its catch branch answers before telvanor_fetch_post
    // returns.
    waiting_.emplace(id, std::move(done));
    telvanor_fetch_post(id, address.c_str(), body.c_str(), keepAlive ? 1 : 0);
}

bool BrowserTransport::Beacon(const std::string& address, const std::string& body) {
    return telvanor_send_beacon(address.c_str(), body.c_str()) != 0;
}

void BrowserTransport::Done(int id, int status) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) {
        return;
    }
    // Taken out of the map before the call, because the callback may Post again and change the
    // map.
    std::function<void(int)> done = std::move(it->second);
    waiting_.erase(it);
    done(status);
}

}  // namespace telvanor
