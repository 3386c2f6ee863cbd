#pragma once

#include "web/key_value_store.h"

namespace telvanor {

// The browser's local storage (window.localStorage): kept across visits, written before Set
// returns. A browser that refuses storage (a private window, storage switched off, full)
// makes Set throw KeyValueStoreError with its reason; reads then find nothing.
class BrowserStorage final : public KeyValueStore {
  public:
    std::optional<std::string> Get(std::string_view key) const override;
    void Set(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;
    std::vector<std::string> KeysStartingWith(std::string_view prefix) const override;
};

}  // namespace telvanor
