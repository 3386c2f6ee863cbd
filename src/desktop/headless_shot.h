#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "desktop/desktop_game.h"

namespace telvanor {

// The headless picture (`telvanor play --screenshot`): runs a sim script (options.script, or
// the one the shortcut options stand for) on a headless session exactly as `telvanor sim`
// steps it, draws every frame with the real renderer into an offscreen window, and saves what
// the window shows at the script's end as a PNG file; with options.probes, each window's
// projected centre and look beside it in OUT.png.windows and the cleaner's places in
// OUT.png.cleaner. Returns the exit status: 0, 1 when the run itself fails
// (no GL context, the picture cannot be written), 2 for a bad script or floors file, 3 when a
// `solve` cannot finish its floor.
int RunScreenshot(const DesktopOptions& options, std::ostream& out, std::ostream& err);

// The script the shortcuts stand for: Play tapped after the three seconds of the home flight
// (with two more for the buttons to slide away and the cleaner to travel), the swipes one a
// second, and then the rest of `seconds`.
std::string ShortcutScript(const DesktopOptions& options);

// What the current GL context's framebuffer holds now, width x height RGBA rows from the top.
std::vector<std::uint8_t> ReadWindow(int width, int height);

}  // namespace telvanor
