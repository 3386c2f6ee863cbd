#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "rules/slide_rule.h"

namespace telvanor {

// The buttons a script can press, by the words the script uses.
enum class SimButton { Play, Next, Back, Sound, Vibration, Privacy };

// What one line of a headless script asks for.
enum class SimCommandKind {
    Frames,   // run `count` frames
    Wait,     // run frames until `seconds` of game time have passed
    Swipe,    // a quick swipe in `direction`
    Touch,    // a raw touch of `finger` in `phase` at `position` for the next frame
    Key,      // `key` goes down in the next frame
    Press,    // `button`'s handler runs before the next frame
    Pause,    // the app's pause handler with true
    Resume,   // ... with false
    Restart,  // the app is closed and launched again on the same store
    Solve,    // the solver plays the current floor to its finish
    Dump,     // one JSON line with the state
};

// One command of a script, with the line it came from. Only the fields of its kind are used.
struct SimCommand {
    int line = 0;
    SimCommandKind kind = SimCommandKind::Frames;
    std::int64_t count = 0;
    double seconds = 0.0;
    SlideDirection direction = SlideDirection::Up;
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    Key key = Key::Left;
    SimButton button = SimButton::Play;
};

// A parsed script, or the first problem in it as "LINE: reason".
struct SimScript {
    std::vector<SimCommand> commands;
    std::optional<std::string> error;
};

// Reads a script: one command per line, `#` starts a comment, blank lines are ignored. Besides
// each line's words and numbers it follows the fingers through the script, so a touch of a
// finger that is not down (or a second `begin` of one that is) is refused before anything
// runs, as is a second touch of one finger for the same frame.
SimScript ParseSimScript(std::string_view text);

// The text of the script file `source`, or of standard input when it is "-"; nullopt after
// writing "<command>: cannot read the script FILE" to `err`.
std::optional<std::string> ReadSimScriptSource(std::string_view source, std::string_view command,
                                               std::ostream& err);

// "play", "next", ...: the word a script uses for the button.
std::string_view SimButtonWord(SimButton button);

}  // namespace telvanor
