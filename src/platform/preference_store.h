#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace telvanor {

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
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values_; }

  private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace telvanor
