#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace telvanor {

// One value of a batch of writes: see PreferenceStore::SetInts.
struct PreferenceWrite {
    std::string key;
    std::int32_t value = 0;
};

// The player's progress and switches: 32-bit signed integers under string keys, kept
// between runs. A key that was never written reads 0. Implementations: the in-memory one
// below (tests, headless runs) and the durable SQLite one in storage/.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // The stored value, or 0 for a key that does not exist.
    virtual std::int32_t GetInt(std::string_view key) const = 0;
    // Stores the value; once this returns, the value is kept.
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    // Stores several values as one change, in the order given (a key given twice keeps the
    // later value): once this returns, all of them are kept; if the game stops on the way,
    // either all of them are kept or none. A finished floor's progress goes through here, so
    // that a finished floor is never left the current one.
    virtual void SetInts(std::span<const PreferenceWrite> writes) = 0;
};

// A preference store that lives as long as the object: for tests and headless runs.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    bool HasKey(std::string_view key) const override { return values_.contains(key); }
    std::int32_t GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, std::int32_t value) override {
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_.emplace(std::string(key), value);
        } else {
            it->second = value;
        }
    }
    void SetInts(std::span<const PreferenceWrite> writes) override {
        for (const PreferenceWrite& write : writes) {
            SetInt(write.key, write.value);
        }
    }
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values_; }

  private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace telvanor
