#include "web/browser_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace {

// The page's store (page.js): every value in memory, each write kept in IndexedDB (or local
// storage where there is none). Each returns text the caller frees, or null.
// clang-format off
EM_JS(char*, telvanor_storage_get, (const char* key), {
    const store = Module["telvanorStore"];
    const value = store ? store.get(UTF8ToString(key)) : null;
    return value == null ? 0 : allocateUTF8(value);
});
// clang-format on

// Null when kept, else the browser's reason.
// clang-format off
EM_JS(char*, telvanor_storage_set, (const char* key, const char* value), {
    const store = Module["telvanorStore"];
    if (!store)
        return allocateUTF8("no storage");
    const refused = store.set(UTF8ToString(key), UTF8ToString(value));
    return refused == null ? 0 : allocateUTF8(refused);
});
// clang-format on

// clang-format off
EM_JS(void, telvanor_storage_remove, (const char* key), {
    const store = Module["telvanorStore"];
    if (store)
        store.remove(UTF8ToString(key));
});
// clang-format on

// The keys with the prefix, each followed by a newline (keys of the game hold none).
// clang-format off
EM_JS(char*, telvanor_storage_keys, (const char* prefix), {
    const store = Module["telvanorStore"];
    if (!store)
        return 0;
    const keys = store.keys(UTF8ToString(prefix)).filter(function(key) {
        return key.indexOf("\n") < 0;
    });
    return allocateUTF8(keys.map(function(key) { return key + "\n"; }).join(""));
});
// clang-format on

struct FreeText {
    // allocateUTF8 takes its memory from malloc, so it must go back through free, not delete.
    void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

}  // namespace

namespace telvanor {

std::optional<std::string> BrowserStorage::Get(std::string_view key) const {
    // The copy supplies the terminating zero that a string_view lacks, and the temporary lives
    // until the call has returned.
    const Text value(telvanor_storage_get(std::string(key).c_str()));
    return value ? std::optional<std::string>(value.get()) : std::nullopt;
}

void BrowserStorage::Set(std::string_view key, std::string_view value) {
    const Text refused(telvanor_storage_set(std::string(key).c_str(), std::string(value).c_str()));
    if (refused) {
        throw KeyValueStoreError(refused.get());
    }
}

void BrowserStorage::Remove(std::string_view key) {
    telvanor_storage_remove(std::string(key).c_str());
}

std::vector<std::string> BrowserStorage::KeysStartingWith(std::string_view prefix) const {
    std::vector<std::string> keys;
    const Text listed(telvanor_storage_keys(std::string(prefix).c_str()));
    if (!listed) {
        return keys;
    }
    std::string_view rest(listed.get());
    // "a\nb\n" yields "a", then "b", and the loop ends on the empty remainder. Text after the last
    // newline would be dropped, which is why the script ends every key with one.
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        keys.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return keys;
}

}  // namespace telvanor
