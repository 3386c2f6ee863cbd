#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace telvanor {

// The languages the player asked for, the most exact first, as gettext reads the
// environment: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides
// ("de_AT.UTF-8" gives de_AT then de; "C" or none gives none: English).
std::vector<std::string> LanguagesOfEnvironment();

// Makes the catalogue of the player's language the current one (platform/messages.h), from
// the game's own locale folder; English when the game ships none of the languages. A shipped
// catalogue that cannot be read is said on `err` once, and the game goes on in English.
void UsePlayersLanguage(const std::filesystem::path& localeFolder, std::ostream& err);

}  // namespace telvanor
