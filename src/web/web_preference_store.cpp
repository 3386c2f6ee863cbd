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
        // The keys written so far in this batch, to put back as they were (the values read
        // and written before it, kept in `values_`) if a write fails.
        std::vector<std::string_view> written;
        try {
            for (const PreferenceWrite& write : writes) {
                storage_.Set(std::string(PREFIX) + write.key, std::to_string(write.value));
                written.push_back(write.key);
            }
        } catch (const KeyValueStoreError& error) {
            for (auto it = written.rbegin(); it != written.rend(); ++it) {
                const std::string key = std::string(PREFIX) + std::string(*it);
                try {
                    if (auto old = values_.find(*it); old != values_.end()) {
                        storage_.Set(key, std::to_string(old->second));
                    } else {
                        storage_.Remove(key);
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
