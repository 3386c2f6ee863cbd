#include "web/web_device.h"

#include <emscripten.h>

#include <string>

namespace {

// clang-format off
EM_JS(void, telvanor_vibrate, (), {
    try {
        if (navigator.vibrate)
            navigator.vibrate(40);
    } catch (e) {
    }
});
// clang-format on

// clang-format off
EM_JS(void, telvanor_keep_awake, (int on), {
    // The browser lets the lock go whenever the page is hidden: it is asked for again each
    // time the page shows while the game wants the screen on.
    let state = Module["telvanorWakeLock"];
    if (!state) {
        state = Module["telvanorWakeLock"] = {wanted : false, lock : null, asking : false};
        state.ask = function() {
            if (!navigator.wakeLock || !state.wanted || state.lock || state.asking ||
                document.visibilityState != "visible")
                return;
            state.asking = true;
            navigator.wakeLock.request("screen").then(
                function(lock) {
                    state.asking = false;
                    state.lock = lock;
                    lock.addEventListener(
                        "release", function() { if (state.lock == lock) state.lock = null; });
                    if (!state.wanted) {
                        state.lock = null;
                        lock.release();
                    }
                },
                function() { state.asking = false; });
        };
        document.addEventListener("visibilitychange", state.ask);
    }
    state.wanted = on != 0;
    if (state.wanted) {
        state.ask();
    } else if (state.lock) {
        const lock = state.lock;
        state.lock = null;
        lock.release();
    }
});
// clang-format on

// Only http(s) addresses open, in a new tab that cannot reach back into the game.
// clang-format off
EM_JS(void, telvanor_open_url, (const char* address), {
    const url = UTF8ToString(address);
    const scheme = url.slice(0, 8).toLowerCase();
    if (!scheme.startsWith("http:" + "/" + "/") && !scheme.startsWith("https:" + "/" + "/")) {
        console.warn("telvanor: not opened, not a web address: " + url);
        return;
    }
    window.open(url, "_blank", "noopener,noreferrer");
});
// clang-format on

// clang-format off
EM_JS(void, telvanor_console_log, (const char* line), { console.log(UTF8ToString(line)); });

}  // namespace

namespace telvanor {

void WebDevice::Vibrate() {
    telvanor_vibrate();
}

void WebDevice::KeepScreenAwake(bool on) {
    telvanor_keep_awake(on ? 1 : 0);
}

void WebDevice::OpenUrl(std::string_view url) {
    // The script reads up to a terminating zero, which a string_view need not have, hence the
    // copy.
    telvanor_open_url(std::string(url).c_str());
}

void ConsoleDevelopmentLog::Write(std::string_view line) {
    telvanor_console_log(std::string(line).c_str());
}

}  // namespace telvanor
