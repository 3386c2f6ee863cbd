#pragma once

#include "web/key_value_store.h"

namespace telvanor {

// The page's store (page.js): every value in memory, each write kept across visits in
// IndexedDB (or in local storage where IndexedDB cannot be opened). A browser that refuses
// storage (a private window, storage switched off, full) makes Set throw KeyValueStoreError
// with its reason; reads then find nothing.
class BrowserStorage final : public KeyValueStore {
  public:
    std::optional<std::string> Get(std::string_view key) const override;
    void Set(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;
    std::vector<std::string> KeysStartingWith(std::string_view prefix) const override;
};

}  // namespace telvanor
