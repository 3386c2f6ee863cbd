/*
 * Turns the text of a TOML settings file into a GameSettings or a list of problems.
 * ReadSettingsFile deals with absent and unreadable files and passes the text to ReadSettingsText,
 * which parses it and lets ReadTable walk the tables. ReadTable looks each key up in Keys(), whose
 * rows tie a key to the check its value must pass and the field it is written to. Problems are
 * collected along the way, except that a syntax error ends the reading at once.
 */
#include "app/settings_file.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "platform/user_files.h"
#include "storage/data_location.h"

namespace telvanor {

namespace {

// ReadSettingsText searches a faulty line for this text, so it must be spelled exactly as the
// developer key's row in Keys().
constexpr std::string_view SECRET_KEY = "developerKey";

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An error message that is empty means the value is fine.
using Check = std::function<std::string(const std::string&)>;

std::string CheckAddress(const std::string& value, bool mayBeEmpty) {
    if (value.empty()) {
        return mayBeEmpty ? "" : "must be an http:// or https:// address";
    }
    const bool http = value.starts_with("http://");
    const bool https = value.starts_with("https://");
    // This is 7 for a value with neither scheme too, but the test below refuses such a value
    // before the index matters.
    const std::size_t hostStart = https ? 8 : 7;
    if ((!http && !https) || value.size() <= hostStart || value[hostStart] == '/') {
        return "must be an http:// or https:// address with a host";
    }
    for (char c : value) {
        // Plain char may be signed, and then the bytes of non-ASCII text would be negative and
        // count as below the space. The cast keeps them out of that test.
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == 0x7F) {
            return "must be an address without spaces, quotes or control characters";
        }
    }
    return "";
}

std::string CheckDeveloperKey(const std::string& value) {
    if (value.empty()) {
        return "";  // a build without an attribution account
    }
    // Both refusals use one text, so the message does not tell which rule the value broke.
    if (value.size() != 22) {
        return "must be 22 letters and digits (the value is not shown)";
    }
    for (char c : value) {
        if (!IsAsciiAlnum(c)) {
            return "must be 22 letters and digits (the value is not shown)";
        }
    }
    return "";
}

// A package identifier: dot-separated parts, each a letter then letters, digits or _.
std::string CheckAppId(const std::string& value) {
    const std::string problem = "must be a package identifier such as org.telvanor.game";
    int parts = 0;
    std::size_t start = 0;
    // Each turn takes the part between `start` and the next dot. "org.telvanor.game" gives 3 parts
    // and passes; "game" gives 1 and is refused at the end; "org..game" and "org." fail on an
    // empty part.
    while (true) {
        const std::size_t dot = value.find('.', start);
        // With no further dot the count is npos, and substr takes the rest of the value.
        const std::string_view part =
            std::string_view(value).substr(start, dot == std::string::npos ? dot : dot - start);
        if (part.empty() ||
            !((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'))) {
            return problem;
        }
        for (char c : part) {
            if (!IsAsciiAlnum(c) && c != '_') {
                return problem;
            }
        }
        ++parts;
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts >= 2 ? "" : problem;
}

std::string CheckObjectName(const std::string& value) {
    if (value.empty()) {
        return "must name a scene object";
    }
    for (char c : value) {
        if (!IsAsciiAlnum(c) && c != '_' && c != '.' && c != ' ' && c != '-') {
            return "must be letters, digits, spaces and _ . - only";
        }
    }
    return "";
}

// One accepted setting: where it stands in the file, where its value goes and what the value must
// satisfy.
struct Key {
    std::string_view table;
    std::string_view name;
    // Returns the address of the field inside the settings it is given, so the shared list of keys
    // is not bound to one GameSettings object.
    std::string* (*field)(GameSettings&);
    Check check;
};

// The list that decides what a settings file may contain. A new text setting needs only a row
// here, but a new table must also be added by hand to the "known:" message in ReadTable.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"privacy", "baseAddress",
         [](GameSettings& s) { return &s.scene.privacyPolicyBaseAddress; },
         [](const std::string& v) { return CheckAddress(v, false); }},
        {"attribution", "developerKey",
         [](GameSettings& s) { return &s.scene.services.developerKey; }, &CheckDeveloperKey},
        {"attribution", "appId", [](GameSettings& s) { return &s.scene.services.appId; },
         &CheckAppId},
        {"attribution", "callbackObject",
         [](GameSettings& s) { return &s.scene.services.callbackObjectName; }, &CheckObjectName},
        {"analytics", "collector", [](GameSettings& s) { return &s.collectorAddress; },
         [](const std::string& v) { return CheckAddress(v, true); }},
    };
    return keys;
}

// Longer than a line of the file: the parser's own words come first.
constexpr std::size_t MAX_DESCRIPTION_CHARACTERS = 200;

std::string At(std::string_view source, const toml::source_region& region) {
    std::ostringstream text;
    text << source << ':' << region.begin.line << ": ";
    return text.str();
}

// Counts lines from 1, as the parser's source regions do; a number past the last line gives an
// empty string.
std::string LineOf(std::string_view text, std::size_t line) {
    std::istringstream in{std::string(text)};
    std::string current;
    for (std::size_t n = 1; std::getline(in, current); ++n) {
        if (n == line) {
            return current;
        }
    }
    return {};
}

// Writes each good value into `settings` at once and appends each problem to `errors`. After a
// problem `settings` may be partly filled, so the caller must use it only when `errors` is empty.
void ReadTable(const toml::table& root, std::string_view source, GameSettings& settings,
               std::vector<std::string>& errors) {
    for (const auto& [tableName, node] : root) {
        const auto* table = node.as_table();
        bool known = false;
        for (const Key& key : Keys()) {
            known = known || key.table == tableName.str();
        }
        // The name is tested before the type: a stray top-level `speed = 1` is reported as an
        // unknown table, while `privacy = 1` is told that it must be a table.
        if (!known) {
            errors.push_back(At(source, tableName.source()) + "unknown table '" +
                             EchoText(tableName.str()) +
                             "' (known: privacy, attribution, analytics)");
            continue;
        }
        if (table == nullptr) {
            errors.push_back(At(source, tableName.source()) + "'" + EchoText(tableName.str()) +
                             "' must be a table ([" + EchoText(tableName.str()) + "])");
            continue;
        }
        for (const auto& [name, value] : *table) {
            const std::string fullName =
                EchoText(std::string(tableName.str()) + "." + std::string(name.str()));
            // Table and name must both match, so `appId` under [privacy] is an unknown key.
            const Key* match = nullptr;
            for (const Key& key : Keys()) {
                if (key.table == tableName.str() && key.name == name.str()) {
                    match = &key;
                }
            }
            if (match == nullptr) {
                errors.push_back(At(source, name.source()) + "unknown key '" + fullName + "'");
                continue;
            }
            const auto* text = value.as_string();
            if (text == nullptr) {
                errors.push_back(At(source, name.source()) + fullName +
                                 " must be a text in quotes");
                continue;
            }
            const std::string& got = text->get();
            if (std::string problem = match->check(got); !problem.empty()) {
                errors.push_back(At(source, name.source()) + fullName + " " + problem);
                continue;
            }
            *match->field(settings) = got;
        }
    }
}

}  // namespace

std::filesystem::path SettingsFileFrom(const char* xdgConfigHome, const char* home) {
    const std::filesystem::path config = ConfigHomeFrom(xdgConfigHome, home);
    // An empty base is returned as it is. Appending to it would give the relative path
    // telvanor/settings.toml, which would be looked up in the working directory.
    return config.empty() ? config : config / "telvanor" / "settings.toml";
}

std::filesystem::path DefaultSettingsFile() {
    return SettingsFileFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

SettingsRead ReadSettingsText(std::string_view text, std::string_view source) {
    SettingsRead read;
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        const auto& region = error.source();
        std::string message = At(source, region) + "not valid TOML";
        // The parser's description can quote the line, which may hold the secret.
        if (LineOf(text, region.begin.line).find(SECRET_KEY) == std::string::npos) {
            message += ": ";
            // Escaped: it can hold the character the parser stopped at.
            message += EchoText(error.description(), MAX_DESCRIPTION_CHARACTERS);
        } else {
            message += " (the line holds the developer key, so the details are not shown)";
        }
        read.errors.push_back(message);
        return read;
    }
    // Starts from the defaults, and ReadTable overwrites only the keys that the file gives.
    GameSettings settings;
    ReadTable(root, source, settings, read.errors);
    if (read.errors.empty()) {
        read.settings = std::move(settings);
    }
    return read;
}

SettingsRead ReadSettingsFile(const std::filesystem::path& file, bool mustExist) {
    const UserFile read = ReadUserFile(file, MAX_SETTINGS_OR_SCRIPT_BYTES);
    // Absent and unreadable are kept apart: only an absent file can fall back on the defaults,
    // while one that exists but cannot be read is an error whatever `mustExist` says.
    if (read.missing) {
        if (mustExist) {
            return {std::nullopt, {EchoPath(file) + ": no such settings file"}};
        }
        return {GameSettings{}, {}};
    }
    if (!read.text) {
        return {std::nullopt, {EchoPath(file) + ": cannot be read (" + read.problem + ")"}};
    }
    return ReadSettingsText(*read.text, EchoPath(file));
}

}  // namespace telvanor
