#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_builder.h"
#include "ui/button_handler.h"

namespace telvanor {

// Everything a player or packager can set without rebuilding the game, as read from the
// settings file: the scene's settings (privacy page, attribution client) and the address the
// analytics outbox is posted to. Every field starts at the build's default, so a missing file
// or a missing key means "as built".
//
// The attribution developer key is a secret: nothing here prints it, and a bad value's message
// names its key and line, never the value.
struct GameSettings {
    SceneSettings scene{std::string(ButtonHandler::DEFAULT_PRIVACY_POLICY_BASE_ADDRESS), {}};
    // Empty: events stay in the outbox on disk.
    std::string collectorAddress = DEFAULT_ANALYTICS_COLLECTOR;
};

// The settings read from a file, or every problem found, each as "file:line: what is wrong".
// A file with any problem gives no settings at all, so the game never starts half-configured.
struct SettingsRead {
    std::optional<GameSettings> settings;
    std::vector<std::string> errors;
};

// $XDG_CONFIG_HOME/telvanor/settings.toml when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/telvanor/settings.toml; empty when neither is usable.
std::filesystem::path SettingsFileFrom(const char* xdgConfigHome, const char* home);
std::filesystem::path DefaultSettingsFile();

// Parses settings text; `source` names it in messages.
SettingsRead ReadSettingsText(std::string_view text, std::string_view source);
// Reads a settings file. A file that does not exist gives the defaults unless `mustExist`
// (a file the player named with --config).
SettingsRead ReadSettingsFile(const std::filesystem::path& file, bool mustExist);

}  // namespace telvanor
