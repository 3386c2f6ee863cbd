/*
 * Reads compiled gettext catalogues and translates texts with them. LoadMessages opens the files
 * language by language and hands their bytes to Parse, which fills a map from English to
 * translation and a list of the ids that hold placeholders. Translate looks a finished text up in
 * the map and then tries it against that list, while Format starts from the id and fills in the
 * values it is given. The catalogue in use is one shared object, replaced by UseMessages and read
 * through CurrentMessages.
 */
#include "platform/messages.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace telvanor {

namespace {

constexpr std::uint32_t MO_MAGIC = 0x950412de;

// Reads a 32-bit word of the file at `at` in its byte order; false past the end.
bool Word(std::string_view bytes, std::size_t at, bool swapped, std::uint32_t& out) {
    // Compares by subtraction, since at + 4 could wrap around for a huge `at`.
    if (at > bytes.size() || bytes.size() - at < 4) {
        return false;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        // The bytes 01 00 00 00 give 1 when not swapped and 0x01000000 when swapped, whatever the
        // byte order of the machine.
        v |= static_cast<std::uint32_t>(byte) << (swapped ? 8 * (3 - i) : 8 * i);
    }
    out = v;
    return true;
}

// The string of a .mo table's entry (length, offset) at `at`.
bool Entry(std::string_view bytes, std::size_t at, bool swapped, std::string_view& out) {
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    if (!Word(bytes, at, swapped, length) || !Word(bytes, at + 4, swapped, offset) ||
        offset > bytes.size() || bytes.size() - offset < length) {
        return false;
    }
    // A view into `bytes`, not a copy, so it lasts only as long as the file's bytes do.
    out = bytes.substr(offset, length);
    return true;
}

// Matches `text` against a message with placeholders, each standing for a run of digits, and
// collects the values in order.
bool Match(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
    values.clear();
    std::size_t p = 0;
    std::size_t t = 0;
    while (p < pattern.size()) {
        if (pattern[p] == '{') {
            const std::size_t close = pattern.find('}', p);
            if (close == std::string_view::npos) {
                return false;
            }
            const std::size_t start = t;
            // Takes all the digits there are and never gives one back, so a pattern with a digit
            // or a second placeholder right after a placeholder matches nothing.
            while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])) != 0) {
                ++t;
            }
            if (t == start) {
                return false;
            }
            values.emplace_back(text.substr(start, t - start));
            p = close + 1;
        } else {
            if (t >= text.size() || text[t] != pattern[p]) {
                return false;
            }
            ++p;
            ++t;
        }
    }
    // Text left over is a mismatch: "Building {number}" does not match "Building 7b".
    return t == text.size();
}

Messages& Current() {
    static Messages messages;
    return messages;
}

}  // namespace

std::optional<Messages> Messages::Parse(std::string_view bytes, std::string& why) {
    std::uint32_t magic = 0;
    // The magic is read lowest byte first. The second constant is the first with its bytes
    // reversed, which marks a file whose words are all stored highest byte first.
    if (!Word(bytes, 0, false, magic) || (magic != MO_MAGIC && magic != 0xde120495)) {
        why = "not a compiled message catalogue (.mo)";
        return std::nullopt;
    }
    const bool swapped = magic != MO_MAGIC;
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    if (!Word(bytes, 8, swapped, count) || !Word(bytes, 12, swapped, originals) ||
        !Word(bytes, 16, swapped, translations)) {
        why = "the catalogue's header is cut short";
        return std::nullopt;
    }
    Messages out;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view id;
        std::string_view text;
        // The two tables run in parallel, 8 bytes an entry: with `originals` at 28, the id of
        // message 3 is described at 52. One entry out of range rejects the whole catalogue.
        if (!Entry(bytes, originals + std::size_t{i} * 8, swapped, id) ||
            !Entry(bytes, translations + std::size_t{i} * 8, swapped, text)) {
            why = "message " + std::to_string(i) + " lies outside the file";
            return std::nullopt;
        }
        // The header (empty id), and the plural and context forms the game does not use.
        if (id.empty() || id.find('\0') != std::string_view::npos ||
            id.find('\4') != std::string_view::npos || text.empty()) {
            // Skipping an empty translation makes the text fall back to English instead of showing
            // as blank.
            continue;
        }
        if (id.find('{') != std::string_view::npos) {
            out.patterns_.emplace_back(id);
        }
        // emplace keeps the first of two equal ids. Every id put in patterns_ is also a key here,
        // which Translate relies on when it looks a pattern up without checking the result.
        out.entries_.emplace(std::string(id), std::string(text));
    }
    return out;
}

std::string Messages::Translate(std::string_view english) const {
    // An exact entry wins over any pattern; after that the first pattern that matches, in
    // catalogue order, decides.
    if (auto it = entries_.find(english); it != entries_.end()) {
        return it->second;
    }
    std::vector<std::string> values;
    for (const std::string& pattern : patterns_) {
        if (!Match(pattern, english, values)) {
            continue;
        }
        const std::vector<std::string> names = Placeholders(pattern);
        std::string text = entries_.find(pattern)->second;
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            const std::string mark = "{" + names[i] + "}";
            // The values are paired with the names by position but put in by name, so a
            // translation may reorder or repeat its placeholders. "Building 7" gives number = 7,
            // which replaces every {number} in the translation.
            for (std::size_t at = text.find(mark); at != std::string::npos;
                 at = text.find(mark, at + values[i].size())) {
                text.replace(at, mark.size(), values[i]);
            }
        }
        return text;
    }
    return std::string(english);
}

std::string Messages::Format(
    std::string_view id,
    std::initializer_list<std::pair<std::string_view, std::string>> values) const {
    auto it = entries_.find(id);
    std::string text = it != entries_.end() ? it->second : std::string(id);
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + std::string(name) + "}";
        // The search goes on after the inserted value; a value that holds its own mark would
        // otherwise be replaced again without end.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

std::vector<std::string> Placeholders(std::string_view message) {
    std::vector<std::string> out;
    for (std::size_t at = message.find('{'); at != std::string_view::npos;
         at = message.find('{', at + 1)) {
        const std::size_t close = message.find('}', at);
        if (close == std::string_view::npos) {
            break;
        }
        out.emplace_back(message.substr(at + 1, close - at - 1));
    }
    return out;
}

std::vector<std::string> LanguagesOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    if (name.empty() || name == "C" || name == "POSIX") {
        return {};
    }
    std::vector<std::string> out{std::string(name)};
    if (const std::size_t underscore = name.find('_'); underscore != std::string_view::npos) {
        out.emplace_back(name.substr(0, underscore));
    }
    return out;
}

std::vector<std::string> LanguagesOfTag(std::string_view tag) {
    std::string locale(tag);
    // Letters before the first separator become lower case and those after it upper case, so
    // "PT-br" becomes "pt_BR". Until an underscore is written, find gives npos, which is never
    // below i.
    for (std::size_t i = 0; i < locale.size(); ++i) {
        if (locale[i] == '-') {
            locale[i] = '_';
        } else if (locale.find('_') < i) {
            locale[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
        } else {
            locale[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i])));
        }
    }
    return LanguagesOfLocale(locale);
}

Messages LoadMessages(const std::filesystem::path& folder,
                      const std::vector<std::string>& languages, std::string& why) {
    for (const std::string& language : languages) {
        const std::filesystem::path file = folder / language / "LC_MESSAGES" / "telvanor.mo";
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            continue;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::string problem;
        if (std::optional<Messages> read = Messages::Parse(bytes, problem)) {
            // Drops the complaint about an earlier language's unreadable file, now that a later
            // one has loaded.
            why.clear();
            return std::move(*read);
        }
        why = file.string() + ": " + problem;
    }
    return {};
}

const Messages& CurrentMessages() {
    return Current();
}

void UseMessages(Messages messages) {
    // Assigns into the shared object, so a reference from CurrentMessages stays valid and sees the
    // new catalogue, but references to its old entries do not survive.
    Current() = std::move(messages);
}

}  // namespace telvanor
