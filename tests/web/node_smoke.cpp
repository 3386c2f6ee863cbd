// The browser build's game under node, without a page: it builds the scene from the floors,
// taps Play through the page's tap path, swipes once and prints the dump line. scripts/test
// runs it and checks the line (tests/web/node_smoke.sh).
#include <cstdio>
#include <iostream>
#include <string>

#include "host/recording_platform.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "web/web_game.h"
#include "web/web_input.h"

namespace {

using namespace telvanor;

constexpr double STEP = 1.0 / 60.0;

}  // namespace

int main() {
    RecordingPlatform recording;
    WebInput input;
    input.SetView({0, 0, 540, 960}, 1.0f);
    Platform platform{input,
                      recording.audio,
                      recording.device,
                      recording.log,
                      recording.preferences,
                      recording.clock,
                      recording.random,
                      recording.services.analytics,
                      recording.services.attribution,
                      recording.services.social,
                      recording.notifications};
    WebGame game(platform, input);
    if (const std::string problem = game.Build("/data/floors.txt", {}); !problem.empty()) {
        std::cerr << "floors: " << problem << '\n';
        return 1;
    }
    std::int64_t frame = 0;
    auto run = [&](double seconds) {
        for (const std::int64_t end = frame + static_cast<std::int64_t>(seconds / STEP);
             frame < end; ++frame) {
            auto clock = [&] { return static_cast<double>(frame) * STEP; };
            game.Turn(clock, {540, 960, 1.0f, false}, false);
        }
    };
    run(3.0);
    // A tap on Play: canvas units to CSS pixels of the 540 x 960 view, y down.
    const GameObject& play = *game.Scene().uiButtons.at("playBtn");
    const glm::vec2 at = PlaceOnCanvas(play).position;
    const float x = (at.x + CANVAS_WIDTH * 0.5f) * 540.0f / CANVAS_WIDTH;
    const float y = 960.0f - (at.y + CANVAS_HEIGHT * 0.5f) * 540.0f / CANVAS_WIDTH;
    input.Put(1, TouchPhase::Began, x, y);
    run(STEP);
    input.Put(1, TouchPhase::Ended, x, y);
    run(3.0);
    input.QueueSwipe({1, 0});
    run(2.0);
    std::cout << game.Dump(frame, recording.preferences.Values().empty()
                                      ? std::map<std::string, std::int32_t>{}
                                      : std::map<std::string, std::int32_t>(
                                            recording.preferences.Values().begin(),
                                            recording.preferences.Values().end()))
              << '\n';
    return 0;
}
