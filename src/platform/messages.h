#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvanor {

// The player's words in their language, from a compiled gettext catalogue (a .mo file, made
// by msgfmt from po/LANG.po at build time). The game keeps every text in English (its state,
// the headless runner's dumps, analytics and the log stay so); what the player reads is
// translated on its way to the screen. A message may hold named placeholders ("Building
// {number}"): a text made from it ("Building 7") is matched against it and translated with
// the same values. English, and any text the catalogue lacks, shows as it is.
class Messages {
  public:
    Messages() = default;  // English

    // The catalogue in a .mo file's bytes (either byte order); nothing, with why, when they
    // are not one.
    static std::optional<Messages> Parse(std::string_view bytes, std::string& why);

    // The text in this catalogue's language.
    std::string Translate(std::string_view english) const;
    // The message `id` translated, its placeholders filled: {"name", "value"} pairs.
    std::string Format(
        std::string_view id,
        std::initializer_list<std::pair<std::string_view, std::string>> values) const;

    // Every message's English text and its translation (the header's empty id left out).
    const std::map<std::string, std::string, std::less<>>& Entries() const { return entries_; }

  private:
    std::map<std::string, std::string, std::less<>> entries_;
    std::vector<std::string> patterns_;  // the ids with placeholders
};

// The placeholders of a message, "{name}" each, in order.
std::vector<std::string> Placeholders(std::string_view message);

// The catalogues to try for a POSIX locale name, the most exact first: "pt_BR.UTF-8@euro"
// gives pt_BR then pt; "C", "POSIX" and "" give none (English).
std::vector<std::string> LanguagesOfLocale(std::string_view locale);
// The same for a browser's language tag: "pt-BR" gives pt_BR then pt, "de-AT" de_AT then de.
std::vector<std::string> LanguagesOfTag(std::string_view tag);

// The catalogue of the first of `languages` that `folder` holds, as gettext lays them out
// (folder/LANG/LC_MESSAGES/telvanor.mo); English when it holds none of them. A catalogue that
// is there but cannot be read is named in `why`, and the next language is tried.
Messages LoadMessages(const std::filesystem::path& folder,
                      const std::vector<std::string>& languages, std::string& why);

// The catalogue every frontend's text goes through: set once at start, English until then.
const Messages& CurrentMessages();
void UseMessages(Messages messages);

// CurrentMessages().Translate and Format.
inline std::string Tr(std::string_view english) {
    return CurrentMessages().Translate(english);
}
inline std::string TrFormat(
    std::string_view id, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    return CurrentMessages().Format(id, values);
}

}  // namespace telvanor
