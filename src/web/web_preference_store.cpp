#include "web/web_preference_store.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace telvanor {

namespace {

std::optional<std::int32_t> ReadInt(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

WebPreferenceStore::WebPreferenceStore(KeyValueStore& storage,
                                       std::function<void(const std::string&)> onFailure)
    : storage_(storage), onFailure_(std::move(onFailure)) {
    for (const std::string& key : storage_.KeysStartingWith(PREFIX)) {
        if (const auto text = storage_.Get(key)) {
            if (const auto value = ReadInt(*text)) {
                values_.emplace(key.substr(PREFIX.size()), *value);
            }
        }
    }
}

bool WebPreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::int32_t WebPreferenceStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void WebPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    const PreferenceWrite write{std::string(key), value};
    SetInts(std::span(&write, 1));
}

void WebPreferenceStore::SetInts(std::span<const PreferenceWrite> writes) {
    if (saving_) {
        // What storage held under each key before this batch, to put back if a write fails.
        std::vector<std::pair<std::string, std::optional<std::string>>> before;
        try {
            for (const PreferenceWrite& write : writes) {
                std::string key = std::string(PREFIX) + write.key;
                std::optional<std::string> old = storage_.Get(key);
                storage_.Set(key, std::to_string(write.value));
                before.emplace_back(std::move(key), std::move(old));
            }
        } catch (const KeyValueStoreError& error) {
            for (auto it = before.rbegin(); it != before.rend(); ++it) {
                try {
                    if (it->second) {
                        storage_.Set(it->first, *it->second);
                    } else {
                        storage_.Remove(it->first);
                    }
                } catch (const KeyValueStoreError&) {
                    // The old value takes no more room than the new one that was just
                    // written; should the storage still refuse it, the new value stays.
                }
            }
            StopSaving(error);
        }
    }
    for (const PreferenceWrite& write : writes) {
        values_.insert_or_assign(write.key, write.value);
    }
}

void WebPreferenceStore::StopSaving(const KeyValueStoreError& error) {
    saving_ = false;
    if (onFailure_) {
        onFailure_(error.what());
    }
}

}  // namespace telvanor
