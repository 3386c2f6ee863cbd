#include "web/web_preference_store.h"

#include <charconv>
#include <utility>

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
    if (saving_) {
        try {
            storage_.Set(std::string(PREFIX) + std::string(key), std::to_string(value));
        } catch (const KeyValueStoreError& error) {
            saving_ = false;
            if (onFailure_) {
                onFailure_(error.what());
            }
        }
    }
    values_.insert_or_assign(std::string(key), value);
}

}  // namespace telvanor
