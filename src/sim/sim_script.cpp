/*
 * Turns the text of a headless script into a list of typed commands, or into one error that names
 * the first bad line. Each line is cut at its comment, split into words and matched against word
 * tables. ParseSimScript also walks a model of the fingers through the commands in order, so
 * whether a touch is accepted depends on the lines before it. Helpers report a problem by throwing
 * LineError, which is caught there and given its line number.
 */
#include "sim/sim_script.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/number_text.h"
#include "platform/user_files.h"
#include "platform/whole_number.h"

namespace telvanor {

namespace {

// Larger counts are surely typing mistakes, and they keep the frame arithmetic far from
// overflow.
constexpr std::int64_t MAX_FRAMES = 1'000'000'000;
// The error message in ParseCommand spells this bound out as 10000000, so the two must change
// together. At 60 frames a second it comes to 600,000,000 frames.
constexpr double MAX_WAIT_SECONDS = 10'000'000.0;
constexpr int MAX_FINGER = 9;

// Pairs a script word with an enumerator stored as int, so the same templates serve tables of
// different enums. The caller must cast the value back to the enum its table was built from.
struct Word {
    std::string_view word;
    int value;
};

constexpr Word DIRECTIONS[] = {{"up", static_cast<int>(SlideDirection::Up)},
                               {"down", static_cast<int>(SlideDirection::Down)},
                               {"left", static_cast<int>(SlideDirection::Left)},
                               {"right", static_cast<int>(SlideDirection::Right)}};
constexpr Word KEYS[] = {{"left", static_cast<int>(Key::Left)},
                         {"right", static_cast<int>(Key::Right)},
                         {"up", static_cast<int>(Key::Up)},
                         {"down", static_cast<int>(Key::Down)}};
// Stationary has no word here: the session feeds that phase itself for a held finger without a new
// touch.
constexpr Word PHASES[] = {{"begin", static_cast<int>(TouchPhase::Began)},
                           {"move", static_cast<int>(TouchPhase::Moved)},
                           {"end", static_cast<int>(TouchPhase::Ended)},
                           {"cancel", static_cast<int>(TouchPhase::Cancelled)}};
constexpr Word BUTTONS[] = {{"play", static_cast<int>(SimButton::Play)},
                            {"next", static_cast<int>(SimButton::Next)},
                            {"back", static_cast<int>(SimButton::Back)},
                            {"sound", static_cast<int>(SimButton::Sound)},
                            {"vibration", static_cast<int>(SimButton::Vibration)},
                            {"privacy", static_cast<int>(SimButton::Privacy)}};

template <std::size_t N>
std::optional<int> Lookup(const Word (&words)[N], std::string_view word) {
    for (const Word& w : words) {
        if (w.word == word) {
            return w.value;
        }
    }
    return std::nullopt;
}

template <std::size_t N>
std::string Choices(const Word (&words)[N]) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        // The first word gets no separator and the last gets " or ", so DIRECTIONS reads "up,
        // down, left or right".
        text += i == 0 ? "" : (i + 1 == N ? " or " : ", ");
        text += words[i].word;
    }
    return text;
}

// Turns away infinities and NaN as well as text that is no number. The range check of `wait`
// relies on this: NaN compares false with both bounds and would slip through.
std::optional<double> RealNumber(std::string_view text) {
    const std::optional<double> value = ParseReal(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// 'text' from the script, safe to show.
std::string Echoed(std::string_view text) {
    return "'" + EchoText(text) + "'";
}

// A problem with one line, thrown to the loop that knows the line number.
struct LineError {
    std::string reason;
};

// Which fingers are down, and which have a touch waiting for the next frame, as the script
// goes along.
struct Fingers {
    std::set<int> down;
    // A finger stays here after its `end` until a frame runs, although it has already left `down`.
    std::set<int> pending;

    void FrameRan() { pending.clear(); }
    void Restarted() {
        down.clear();
        pending.clear();
    }
    // Checks one touch against the state, then updates it. The pending test comes first, so `end`
    // followed by `begin` of the same finger with no frame between is refused as a second touch. A
    // refused touch leaves both sets as they were.
    void Touch(int finger, TouchPhase phase) {
        const std::string name = "finger " + std::to_string(finger);
        if (pending.contains(finger)) {
            throw LineError{name + " already has a touch for the next frame"};
        }
        if (phase == TouchPhase::Began) {
            if (down.contains(finger)) {
                throw LineError{name + " is already down"};
            }
            down.insert(finger);
        } else {
            if (!down.contains(finger)) {
                throw LineError{name + " is not down"};
            }
            if (phase != TouchPhase::Moved) {
                down.erase(finger);
            }
        }
        pending.insert(finger);
    }
};

// The views returned point into `line`, so they hold only while the script text lives. Carriage
// return counts as a blank, so a line ending in CRLF gives the same words as one ending in LF.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t\r", at);
        if (begin == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find_first_of(" \t\r", begin);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        words.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return words;
}

// `count` includes the verb itself. Callers run this before they index into `words`, which keeps
// words[1] and later in range.
void ExpectWords(const std::vector<std::string_view>& words, std::size_t count,
                 std::string_view usage) {
    if (words.size() != count) {
        throw LineError{"expected `" + std::string(usage) + "`"};
    }
}

template <std::size_t N>
int Choose(const Word (&words)[N], std::string_view word, std::string_view what) {
    std::optional<int> value = Lookup(words, word);
    if (!value) {
        throw LineError{"unknown " + std::string(what) + " " + Echoed(word) + " (one of " +
                        Choices(words) + ")"};
    }
    return *value;
}

// Fills the touch fields but leaves `kind` to the caller. Whether the finger may make this touch
// now is decided later by Fingers, because it depends on earlier lines.
void ParseTouch(const std::vector<std::string_view>& words, SimCommand& command) {
    ExpectWords(words, 5, "touch FINGER begin|move|end|cancel X Y");
    std::optional<std::int64_t> finger = ParseWholeNumber<std::int64_t>(words[1]);
    if (!finger || *finger < 0 || *finger > MAX_FINGER) {
        throw LineError{"the finger must be a whole number from 0 to " +
                        std::to_string(MAX_FINGER) + ", not " + Echoed(words[1])};
    }
    command.finger = static_cast<int>(*finger);
    command.phase = static_cast<TouchPhase>(Choose(PHASES, words[2], "touch phase"));
    std::optional<double> x = RealNumber(words[3]);
    std::optional<double> y = RealNumber(words[4]);
    if (!x || !y) {
        throw LineError{"the touch position must be two numbers of pixels, not " +
                        Echoed(std::string(words[3]) + " " + std::string(words[4]))};
    }
    command.position = {static_cast<float>(*x), static_cast<float>(*y)};
}

// Needs at least one word, which ParseSimScript ensures by skipping empty lines. Fields that the
// command's kind does not use keep their defaults, and `line` is left for the caller to fill in.
SimCommand ParseCommand(const std::vector<std::string_view>& words) {
    SimCommand command;
    const std::string_view verb = words[0];
    if (verb == "frames") {
        ExpectWords(words, 2, "frames N");
        std::optional<std::int64_t> count = ParseWholeNumber<std::int64_t>(words[1]);
        if (!count || *count < 0 || *count > MAX_FRAMES) {
            throw LineError{"the frame count must be a whole number from 0 to " +
                            std::to_string(MAX_FRAMES) + ", not " + Echoed(words[1])};
        }
        command.kind = SimCommandKind::Frames;
        command.count = *count;
    } else if (verb == "wait") {
        ExpectWords(words, 2, "wait SECONDS");
        std::optional<double> seconds = RealNumber(words[1]);
        if (!seconds || *seconds < 0.0 || *seconds > MAX_WAIT_SECONDS) {
            throw LineError{"the wait must be a number of seconds from 0 to 10000000, not " +
                            Echoed(words[1])};
        }
        command.kind = SimCommandKind::Wait;
        command.seconds = *seconds;
    } else if (verb == "swipe") {
        ExpectWords(words, 2, "swipe up|down|left|right");
        command.kind = SimCommandKind::Swipe;
        command.direction = static_cast<SlideDirection>(Choose(DIRECTIONS, words[1], "direction"));
    } else if (verb == "touch") {
        command.kind = SimCommandKind::Touch;
        ParseTouch(words, command);
    } else if (verb == "key") {
        ExpectWords(words, 2, "key left|right|up|down");
        command.kind = SimCommandKind::Key;
        command.key = static_cast<Key>(Choose(KEYS, words[1], "key"));
    } else if (verb == "press") {
        ExpectWords(words, 2, "press play|next|back|sound|vibration|privacy");
        command.kind = SimCommandKind::Press;
        command.button = static_cast<SimButton>(Choose(BUTTONS, words[1], "button"));
    } else {
        // The verb is looked up before the words are counted, so `foo 1` is reported as an unknown
        // command and `dump 1` as one that takes no arguments.
        constexpr Word BARE[] = {{"pause", static_cast<int>(SimCommandKind::Pause)},
                                 {"resume", static_cast<int>(SimCommandKind::Resume)},
                                 {"restart", static_cast<int>(SimCommandKind::Restart)},
                                 {"solve", static_cast<int>(SimCommandKind::Solve)},
                                 {"dump", static_cast<int>(SimCommandKind::Dump)}};
        std::optional<int> kind = Lookup(BARE, verb);
        if (!kind) {
            throw LineError{"unknown command " + Echoed(verb)};
        }
        if (words.size() != 1) {
            throw LineError{"`" + EchoText(verb) + "` takes no arguments"};
        }
        command.kind = static_cast<SimCommandKind>(*kind);
    }
    return command;
}

// Whether the command runs at least one frame, after which no touch is waiting any more.
bool RunsFrames(const SimCommand& command) {
    switch (command.kind) {
        case SimCommandKind::Frames:
            // `frames 0` runs nothing, so in `touch 0 begin`, `frames 0`, `touch 0 move` the last
            // line is still refused.
            return command.count > 0;
        case SimCommandKind::Wait:
            return command.seconds > 0.0;
        case SimCommandKind::Swipe:
        case SimCommandKind::Solve:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Reads the BUTTONS table the other way round; a value outside the table gives "?".
std::string_view SimButtonWord(SimButton button) {
    for (const Word& w : BUTTONS) {
        if (w.value == static_cast<int>(button)) {
            return w.word;
        }
    }
    return "?";
}

SimScript ParseSimScript(std::string_view text) {
    SimScript script;
    Fingers fingers;
    int lineNumber = 0;
    std::size_t at = 0;
    // The bound is inclusive so that the last line is read with or without a newline. After it
    // `at` is size + 1 and the loop ends; a final newline just adds an empty line, which is
    // skipped.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Cut before splitting, so a `#` counts even inside a word: `swipe up#fast` is read as
        // `swipe up`.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) {
            continue;
        }
        try {
            SimCommand command = ParseCommand(words);
            command.line = lineNumber;
            if (command.kind == SimCommandKind::Touch) {
                fingers.Touch(command.finger, command.phase);
            } else if (command.kind == SimCommandKind::Restart) {
                fingers.Restarted();
            } else if (RunsFrames(command)) {
                fingers.FrameRan();
            }
            script.commands.push_back(command);
        } catch (const LineError& error) {
            // Commands parsed before the bad line are dropped too, so a caller never gets half a
            // script along with an error.
            script.commands.clear();
            script.error = std::to_string(lineNumber) + ": " + error.reason;
            return script;
        }
    }
    return script;
}

std::optional<std::string> ReadSimScriptSource(std::string_view source, std::string_view command,
                                               std::ostream& err) {
    // Just the exact name "-" means standard input; a file of that name can be given as `./-`.
    UserFile file = source == "-" ? ReadUserStream(std::cin, MAX_SETTINGS_OR_SCRIPT_BYTES)
                                  : ReadUserFile(std::string(source), MAX_SETTINGS_OR_SCRIPT_BYTES);
    if (!file.text) {
        err << command << ": cannot read the script "
            << (source == "-" ? std::string("from standard input") : EchoPath(source)) << " ("
            << file.problem << ")\n";
        return std::nullopt;
    }
    // A member of a local is not moved on return by itself; without std::move the whole text would
    // be copied.
    return std::move(file.text);
}

std::string SimScriptName(std::string_view source) {
    return source == "-" ? "standard input" : EchoPath(source);
}

}  // namespace telvanor
