// The message catalogues: every shipped language has every message of po/telvanor.pot with
// the same placeholders, as the game reads them from the compiled files; texts made from a
// message are translated with their values; the player's language is found in the
// environment's and the browser's names for it.

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/players_language.h"

namespace telvanor {
namespace {

const std::filesystem::path SOURCE = TELVANOR_SOURCE_DIR;
const std::filesystem::path LOCALE = TELVANOR_LOCALE_DIR;

// The languages of po/LINGUAS.
std::vector<std::string> Shipped() {
    std::ifstream in(SOURCE / "po" / "LINGUAS");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        // One language a line; blank lines and # comments are skipped. A file that cannot be
        // opened gives an empty list, which the count in the first test catches.
        if (!line.empty() && line[0] != '#') {
            out.push_back(line);
        }
    }
    return out;
}

// The message ids of a .po or .pot file (its msgid "..." lines with their continuations).
std::vector<std::string> MessageIds(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> ids;
    // The id that continuation lines still belong to, or null between ids. It points into the
    // vector, whose elements push_back may move, so it is set anew after each push.
    std::string* current = nullptr;
    auto unquote = [](const std::string& quoted) {
        std::string out;
        // Skips the outer quotes; the bound in the test for a backslash keeps it from pairing with
        // the closing quote. An escaped n becomes a line break, and another escaped character
        // stands for itself.
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 2 < quoted.size()) {
                ++i;
                out += quoted[i] == 'n' ? '\n' : quoted[i];
            } else {
                out += quoted[i];
            }
        }
        return out;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("msgid \"", 0) == 0) {
            ids.push_back(unquote(line.substr(6)));
            current = &ids.back();
        } else if (!line.empty() && line[0] == '"' && current != nullptr) {
            *current += unquote(line);
        } else {
            // A msgstr line lands here, so the quoted lines that follow it are not added to the
            // id.
            current = nullptr;
        }
    }
    // Empty ids can go only now: a long id may start as msgid "" and be filled by its
    // continuations, while the header's id stays empty.
    std::erase(ids, std::string());
    return ids;
}

Messages Load(const std::string& language) {
    std::string why;
    Messages messages = LoadMessages(LOCALE, {language}, why);
    // LoadMessages leaves why empty for a missing catalogue too, so this catches just a broken
    // one; a missing one shows up as absent messages in the tests.
    EXPECT_EQ(why, "") << language;
    return messages;
}

TEST(MessagesTest, EveryCatalogueHasEveryMessageWithTheSamePlaceholders) {
    const std::vector<std::string> ids = MessageIds(SOURCE / "po" / "telvanor.pot");
    // Without this, a template that could not be read would give no ids, and the loop over them
    // would check nothing.
    ASSERT_GT(ids.size(), 20u);
    const std::vector<std::string> languages = Shipped();
    EXPECT_EQ(languages.size(), 9u) << "English and nine translations";
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const Messages messages = Load(language);
        EXPECT_EQ(messages.Entries().size(), ids.size()) << "a message the template lacks";
        for (const std::string& id : ids) {
            auto it = messages.Entries().find(id);
            if (it == messages.Entries().end()) {
                ADD_FAILURE() << "no translation of \"" << id << '"';
                continue;
            }
            std::vector<std::string> want = Placeholders(id);
            std::vector<std::string> got = Placeholders(it->second);
            // A translation may need another word order, so placeholders are compared without
            // regard to position.
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << '"' << id << "\" -> \"" << it->second << '"';
        }
    }
}

TEST(MessagesTest, TextsMadeFromAMessageAreTranslatedWithTheirValues) {
    const Messages german = Load("de");
    const Messages russian = Load("ru");
    struct Case {
        const Messages* messages;
        const char* english;
        const char* shown;
    };
    // Translate receives the finished English text, so it has to recognise the message around the
    // values: 31 is taken out of "Building 31" and put into "Haus 31". Text that does not fit a
    // message as a whole, such as "Building 3a", comes back unchanged.
    const Case cases[] = {
        {&german, "Completed!", "Geschafft!"},
        {&german, "Building 31", "Haus 31"},
        {&german, "Floors 299-316", "Etagen 299-316"},
        {&russian, "Floors 1-3", "Этажи 1-3"},
        // Not a message: as it is.
        {&german, "31", "31"},
        {&german, "Building", "Building"},
        {&german, "Building 3a", "Building 3a"},
        {&german, "Floors -316", "Floors -316"},
        {nullptr, "Building 31", "Building 31"},
    };
    const Messages english;
    for (const Case& c : cases) {
        const Messages& messages = c.messages != nullptr ? *c.messages : english;
        EXPECT_EQ(messages.Translate(c.english), c.shown) << c.english;
    }
    EXPECT_EQ(
        german.Format("Floor {floor}. Windows left: {count}", {{"floor", "12"}, {"count", "3"}}),
        "Etage 12. Übrige Fenster: 3");
    // The value spells the placeholder itself: it must go in as plain text, without being filled
    // again.
    EXPECT_EQ(english.Format("The game stopped: {reason}", {{"reason", "{reason}"}}),
              "The game stopped: {reason}");
}

TEST(MessagesTest, ACatalogueThatIsNotOneIsRefusedWithWhy) {
    std::ifstream in(LOCALE / "de" / "LC_MESSAGES" / "telvanor.mo", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string good = whole.str();
    ASSERT_GT(good.size(), 100u);
    // A .mo file opens with a 28-byte header of seven 32-bit words. Cut at 40 bytes, the header is
    // whole but the tables it points to run past the end; cut at 12, the header itself is
    // incomplete.
    for (const std::string& bytes :
         {std::string("hello"), good.substr(0, 40), good.substr(0, 12), std::string()}) {
        std::string why;
        EXPECT_FALSE(Messages::Parse(bytes, why).has_value());
        EXPECT_NE(why, "");
    }
    // A missing catalogue is English, with nothing to say; a broken one is named.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("telvanor-mo-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "de" / "LC_MESSAGES");
    // The temporary stream closes at the end of this statement, so the cut file is complete before
    // LoadMessages opens it.
    std::ofstream(folder / "de" / "LC_MESSAGES" / "telvanor.mo") << good.substr(0, 40);
    std::string why;
    EXPECT_TRUE(LoadMessages(folder, {"fr"}, why).Entries().empty());
    EXPECT_EQ(why, "");
    // de_AT has no folder here, so the search goes on to de, whose file is broken: the result has
    // no messages and why names the file.
    EXPECT_TRUE(LoadMessages(folder, {"de_AT", "de"}, why).Entries().empty());
    EXPECT_NE(why.find("telvanor.mo"), std::string::npos) << why;
    std::filesystem::remove_all(folder);
}

TEST(MessagesTest, ThePlayersLanguageComesFromTheLocaleOrTheBrowser) {
    struct Case {
        const char* name;
        std::vector<std::string> languages;
    };
    for (const Case& c : std::vector<Case>{
             {"pt_BR.UTF-8", {"pt_BR", "pt"}},
             {"de_AT.UTF-8@euro", {"de_AT", "de"}},
             {"tr", {"tr"}},
             {"C.UTF-8", {}},
             {"POSIX", {}},
             {"", {}},
         }) {
        // The charset after the dot and the modifier after @ are dropped, then the name with its
        // region comes before the bare language. C and POSIX give no languages.
        EXPECT_EQ(LanguagesOfLocale(c.name), c.languages) << c.name;
    }
    for (const Case& c : std::vector<Case>{
             {"pt-BR", {"pt_BR", "pt"}},
             {"de-at", {"de_AT", "de"}},
             {"RU", {"ru"}},
         }) {
        EXPECT_EQ(LanguagesOfTag(c.name), c.languages) << c.name;
    }
    // The first of LC_ALL, LC_MESSAGES and LANG that is set decides.
    struct Environment {
        // Null leaves the variable unset and "" sets it empty; both are passed over. C counts as
        // set, so in the third row it ends the search with no languages although LANG names
        // French.
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> languages;
    };
    for (const Environment& e : std::vector<Environment>{
             {nullptr, nullptr, "fr_FR.UTF-8", {"fr_FR", "fr"}},
             {nullptr, "pl_PL.UTF-8", "fr_FR.UTF-8", {"pl_PL", "pl"}},
             {"C", "pl_PL.UTF-8", "fr_FR.UTF-8", {}},
             {"", "", "nl_NL.UTF-8", {"nl_NL", "nl"}},
         }) {
        const std::pair<const char*, const char*> variables[] = {
            {"LC_ALL", e.all}, {"LC_MESSAGES", e.messages}, {"LANG", e.lang}};
        // Each row sets or clears all three, so neither the row before nor the machine's own
        // locale can decide the result.
        for (const auto& [name, value] : variables) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        EXPECT_EQ(LanguagesOfEnvironment(), e.languages);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        unsetenv(name);
    }
}

}  // namespace
}  // namespace telvanor
