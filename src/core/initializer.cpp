/*
 * Prepares the preference store for play: absent keys receive defaults when the component is
 * created, while unplayable stored values are replaced in a separate step that its caller runs.
 */
#include "core/initializer.h"

#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"

namespace telvanor {

void WriteFirstLaunchDefaults(PreferenceStore& store, std::int32_t now) {
    for (const keys::FirstLaunchDefault& d : keys::FirstLaunchDefaults()) {
        // Tests for presence, not value, so a stored 0 is kept and a repeated call changes
        // nothing.
        if (!store.HasKey(d.key)) {
            store.SetInt(d.key, d.isNow ? now : d.value);
        }
    }
}

std::vector<std::string> FixStoredValues(
    PreferenceStore& store, const std::map<std::string, std::int32_t, std::less<>>& values) {
    const std::vector<keys::StoredValueFix> fixes = keys::ValidStoredValues(values);
    std::vector<PreferenceWrite> writes;
    std::vector<std::string> lines;
    for (const keys::StoredValueFix& fix : fixes) {
        writes.push_back({fix.key, fix.valid});
        lines.push_back("the stored " + fix.key + " " + std::to_string(fix.stored) +
                        " is invalid; it is " + std::to_string(fix.valid) + " from now on");
    }
    // With nothing to fix, the store is not written at all and the returned list is empty.
    if (!writes.empty()) {
        store.SetInts(writes);
    }
    return lines;
}

void Initializer::OnCreate() {
    Platform& platform = GetRuntime().GetPlatform();
    WriteFirstLaunchDefaults(platform.preferences, TimeStampNow(platform.clock));
}

}  // namespace telvanor
