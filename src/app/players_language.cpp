/*
 * Picks the player's languages from the environment and installs a message catalogue for them,
 * changing nothing when no language is asked for.
 */
#include "app/players_language.h"

#include <cstdlib>
#include <ostream>

#include "platform/messages.h"

namespace telvanor {

std::vector<std::string> LanguagesOfEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // With LC_ALL=C and LANG=de_AT the search ends at LC_ALL, and LANG is not read.
        if (value != nullptr && *value != '\0') {
            return LanguagesOfLocale(value);
        }
    }
    return {};
}

void UsePlayersLanguage(const std::filesystem::path& localeFolder, std::ostream& err) {
    const std::vector<std::string> languages = LanguagesOfEnvironment();
    if (languages.empty()) {
        return;
    }
    std::string why;
    // The catalogue is installed whether or not `why` was filled in.
    UseMessages(LoadMessages(localeFolder, languages, why));
    if (!why.empty()) {
        err << "telvanor: " << why << "; the game goes on in English\n";
    }
}

}  // namespace telvanor
