#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/preference_store.h"
#include "web/key_value_store.h"

namespace telvanor {

// The player's progress and switches in the browser's durable storage: each key of the game
// under "telvanor.pref." + key, its value as decimal text, written through before SetInt
// returns, so a floor finished just before the tab closes is kept. Every value is read when
// the store opens.
//
// When the storage refuses a write (full, or a private window that refuses storage), the
// store says so once through `onFailure` and goes on in memory: the game keeps playing,
// nothing more is written, and Saving() turns false. A value that cannot be read as a 32-bit
// integer (edited by hand) reads as missing.
class WebPreferenceStore final : public PreferenceStore {
  public:
    static constexpr std::string_view PREFIX = "telvanor.pref.";

    WebPreferenceStore(KeyValueStore& storage, std::function<void(const std::string&)> onFailure);

    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    // Writes the batch in order; when the storage refuses one of them, the ones written
    // before it are put back as they were, so storage keeps all of the batch or none of it.
    void SetInts(std::span<const PreferenceWrite> writes) override;

    bool Saving() const { return saving_; }
    // Every key with its value, as read and written so far.
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values_; }

  private:
    void StopSaving(const KeyValueStoreError& error);

    KeyValueStore& storage_;
    std::function<void(const std::string&)> onFailure_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    bool saving_ = true;
};

}  // namespace telvanor
