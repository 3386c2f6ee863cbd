/*
 * Checks ParseSimScript from both sides: the exact message it returns for bad text, and the
 * commands it builds from good text. One test runs a table of refused scripts, the other reads a
 * single long script and looks at the kind, arguments and line number of chosen commands. Between
 * them they pin that the parser keeps track of fingers as it reads, so whether a touch line is
 * accepted depends on the lines before it.
 */
#include "sim/sim_script.h"

#include <gtest/gtest.h>

namespace telvanor {
namespace {

// The error is the whole expected message, compared for equality, so any change of wording in the
// parser has to be made here too.
struct BadScript {
    const char* text;
    const char* error;
};

// Each bad script is refused as a whole, with the first bad line and why.
TEST(SimScriptTest, RefusesABadLineWithItsNumberAndReason) {
    const BadScript cases[] = {
        {"jump", "1: unknown command 'jump'"},
        {"frames 10\n\n# note\nfly up", "4: unknown command 'fly'"},
        {"frames", "1: expected `frames N`"},
        {"frames 1 2", "1: expected `frames N`"},
        {"frames -1", "1: the frame count must be a whole number from 0 to 1000000000, not '-1'"},
        {"frames 2.5", "1: the frame count must be a whole number from 0 to 1000000000, not '2.5'"},
        {"frames 99999999999999999999",
         "1: the frame count must be a whole number from 0 to 1000000000, not "
         "'99999999999999999999'"},
        {"wait soon", "1: the wait must be a number of seconds from 0 to 10000000, not 'soon'"},
        {"wait -0.5", "1: the wait must be a number of seconds from 0 to 10000000, not '-0.5'"},
        {"wait nan", "1: the wait must be a number of seconds from 0 to 10000000, not 'nan'"},
        {"swipe", "1: expected `swipe up|down|left|right`"},
        {"swipe north", "1: unknown direction 'north' (one of up, down, left or right)"},
        {"key space", "1: unknown key 'space' (one of left, right, up or down)"},
        {"press home",
         "1: unknown button 'home' (one of play, next, back, sound, vibration or "
         "privacy)"},
        {"dump now", "1: `dump` takes no arguments"},
        {"touch 0 begin 10", "1: expected `touch FINGER begin|move|end|cancel X Y`"},
        {"touch a begin 1 2", "1: the finger must be a whole number from 0 to 9, not 'a'"},
        {"touch 0 tap 1 2", "1: unknown touch phase 'tap' (one of begin, move, end or cancel)"},
        {"touch 0 begin x 2", "1: the touch position must be two numbers of pixels, not 'x 2'"},
        {"touch 0 move 1 2", "1: finger 0 is not down"},
        {"touch 0 begin 1 2\nframes 1\ntouch 0 begin 1 2", "3: finger 0 is already down"},
        {"touch 0 begin 1 2\ntouch 0 move 3 4",
         "2: finger 0 already has a touch for the next frame"},
        {"touch 1 begin 1 2\nframes 1\ntouch 1 end 1 2\nframes 1\ntouch 1 cancel 1 2",
         "5: finger 1 is not down"},
        {"touch 0 begin 1 2\nframes 0\ntouch 0 move 1 2",
         "3: finger 0 already has a touch for the next frame"},
        {"touch 0 begin 1 2\nwait 0\ntouch 0 end 1 2",
         "3: finger 0 already has a touch for the next frame"},
        {"touch 0 begin 1 2\nrestart\ntouch 0 end 1 2", "3: finger 0 is not down"},
    };
    for (const BadScript& bad : cases) {
        const SimScript script = ParseSimScript(bad.text);
        // Stops the test here on failure, because the next line dereferences the optional.
        ASSERT_TRUE(script.error.has_value()) << bad.text;
        EXPECT_EQ(*script.error, bad.error) << bad.text;
        EXPECT_TRUE(script.commands.empty()) << bad.text;
    }
}

TEST(SimScriptTest, ReadsEveryCommandWithItsLineAndSkipsCommentsAndBlankLines) {
    // The wait line packs in leading spaces, a trailing comment and a carriage return. The last
    // line has no newline and must still be read.
    const SimScript script = ParseSimScript(
        "# a whole game's opening\n"
        "frames 12\n"
        "\n"
        "  wait 0.25   # after the travel\r\n"
        "swipe left\n"
        "touch 0 begin 540 960.5\n"
        "frames 1\n"
        "touch 0 move 600 960\n"
        "wait 0\n"
        "touch 1 begin 1 1\n"
        "frames 1\n"
        "touch 0 end 700 960\n"
        "touch 1 cancel 1 1\n"
        "key up\n"
        "press vibration\n"
        "pause\nresume\nrestart\nsolve\ndump");
    ASSERT_FALSE(script.error) << *script.error;
    ASSERT_EQ(script.commands.size(), 18u);
    const SimCommand& frames = script.commands[0];
    EXPECT_EQ(frames.kind, SimCommandKind::Frames);
    EXPECT_EQ(frames.count, 12);
    EXPECT_EQ(frames.line, 2);
    EXPECT_EQ(script.commands[1].kind, SimCommandKind::Wait);
    EXPECT_DOUBLE_EQ(script.commands[1].seconds, 0.25);
    EXPECT_EQ(script.commands[1].line, 4);
    EXPECT_EQ(script.commands[2].direction, SlideDirection::Left);
    const SimCommand& touch = script.commands[3];
    EXPECT_EQ(touch.kind, SimCommandKind::Touch);
    EXPECT_EQ(touch.finger, 0);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch.position.y, 960.5f);
    EXPECT_EQ(script.commands[5].phase, TouchPhase::Moved);
    EXPECT_EQ(script.commands[11].key, Key::Up);
    EXPECT_EQ(script.commands[12].button, SimButton::Vibration);
    EXPECT_EQ(script.commands[13].kind, SimCommandKind::Pause);
    EXPECT_EQ(script.commands[14].kind, SimCommandKind::Resume);
    EXPECT_EQ(script.commands[15].kind, SimCommandKind::Restart);
    EXPECT_EQ(script.commands[16].kind, SimCommandKind::Solve);
    EXPECT_EQ(script.commands[17].kind, SimCommandKind::Dump);
    EXPECT_EQ(script.commands[17].line, 20);
}

}  // namespace
}  // namespace telvanor
