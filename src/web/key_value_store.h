#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvanor {

// Text under text keys that outlives the page: the browser's local storage in the game, a
// map in tests. A write either keeps the value before it returns or throws
// KeyValueStoreError (storage full, a private window that refuses storage, storage switched
// off), leaving the old value.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    virtual void Set(std::string_view key, std::string_view value) = 0;
    virtual void Remove(std::string_view key) = 0;
    // Every key that starts with `prefix`.
    virtual std::vector<std::string> KeysStartingWith(std::string_view prefix) const = 0;
};

// The store refused a write; what() is the browser's reason.
class KeyValueStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A key-value store in memory; it can be told to refuse writes past a number of them, as a
// full or refusing browser storage does.
class MemoryKeyValueStore final : public KeyValueStore {
  public:
    std::optional<std::string> Get(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Set(std::string_view key, std::string_view value) override {
        Refuse();
        if (key == refusedKey_) {
            throw KeyValueStoreError(reason_);
        }
        values_.insert_or_assign(std::string(key), std::string(value));
    }
    void Remove(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) {
            values_.erase(it);
        }
    }
    std::vector<std::string> KeysStartingWith(std::string_view prefix) const override {
        std::vector<std::string> keys;
        for (auto it = values_.lower_bound(prefix);
             it != values_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
            keys.push_back(it->first);
        }
        return keys;
    }

    // Writes after the next `count` fail with `reason`.
    void RefuseWritesAfter(int count, std::string reason) {
        writesLeft_ = count;
        reason_ = std::move(reason);
    }
    // Writes under `key` fail with `reason`, as a write past the quota does while smaller
    // writes still fit.
    void RefuseWritesOf(std::string key, std::string reason) {
        refusedKey_ = std::move(key);
        reason_ = std::move(reason);
    }
    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

  private:
    void Refuse() {
        if (writesLeft_ == 0) {
            throw KeyValueStoreError(reason_);
        }
        if (writesLeft_ > 0) {
            --writesLeft_;
        }
    }

    std::map<std::string, std::string, std::less<>> values_;
    int writesLeft_ = -1;  // -1: never refuses
    std::string refusedKey_;
    std::string reason_;
};

}  // namespace telvanor
