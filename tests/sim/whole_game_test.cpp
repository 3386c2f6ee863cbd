// The game played from a first launch as a player would, by the solver, with the real scene
// and the shipped floors: Play, the travels, the swipes, the finishes and their dialogs, Next
// through a building's end to the home screen, and the epic detour after floor 10.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/data_files.h"
#include "levels/floors_file.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {
namespace {

SimOptions ShippedGame() {
    SimOptions options;
    options.floors = ShippedFloorLayouts();
    options.ways = ShippedWays();
    options.now = 1709294400;
    return options;
}

// The floor names of the progression events with that status, in order.
std::vector<std::string> Progressions(const SimSession& session, const std::string& status) {
    std::vector<std::string> names;
    for (const ServiceCall& call : session.ServiceCalls().Calls()) {
        if (call.service == Service::Analytics && call.operation == "progression" &&
            call.params.count("status") != 0 && call.params.at("status") == status) {
            names.push_back(call.name);
        }
    }
    return names;
}

TEST(WholeGameTest, PlaysFromFirstLaunchThroughFloorElevenByWayOfTheEpicFloor) {
    SimSession session(ShippedGame());
    const auto wallStart = std::chrono::steady_clock::now();
    AutoplayOptions options;
    options.throughFloor = 11;
    const AutoplayResult result = Autoplay(session, options);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << "whole game through floor 11: " << session.FramesRun() << " frames, "
              << session.GameTime() << " s of game time, " << wall << " s wall time, "
              << result.swipes << " swipes\n";
    ASSERT_TRUE(result.ok) << result.message;

    const std::vector<int> order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1001, 11};
    EXPECT_EQ(result.floorsPlayed, order);
    // Every floor in its par: floor 11 too, where the cleaner's travel in to its start window
    // "2,1" has already cleaned window "1,1".
    int pars = 0;
    for (int floor : order) {
        pars += ShippedFloorLayouts().at(floor).par.value_or(0);
    }
    EXPECT_EQ(result.swipes, pars);
    std::vector<std::string> names;
    for (int floor : order) {
        names.push_back("floor" + std::to_string(floor));
        EXPECT_EQ(session.Store().GetInt("floor" + std::to_string(floor)), 1) << floor;
    }
    // Each floor starts once (Next's double travel reports the start of the same floor twice
    // at most) and completes at least once, in the order played.
    std::vector<std::string> starts = Progressions(session, "Start");
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts.resize(std::min(starts.size(), names.size()));
    EXPECT_EQ(starts, names);
    std::vector<std::string> completes = Progressions(session, "Complete");
    completes.erase(std::unique(completes.begin(), completes.end()), completes.end());
    EXPECT_EQ(completes, names);
    EXPECT_EQ(session.Store().GetInt("currentFloor"), 12);
    EXPECT_EQ(session.Store().GetInt("currentBuilding"), 4);

    // The detour went by the home screen of the epic building and back to building 4's.
    const std::vector<std::string>& log = session.Log().recorded.Lines();
    auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    EXPECT_LT(at("movetobuilding:2"), at("movetobuilding:3"));
    EXPECT_LT(at("movetobuilding:3"), at("movetobuilding:1000"));
    EXPECT_LT(at("movetobuilding:1000"), at("movetobuilding:4"));
    EXPECT_LT(at("movetobuilding:4"), static_cast<std::ptrdiff_t>(log.size()));
    EXPECT_TRUE(session.Game().buttons->cranePart1->ActiveInHierarchy());
}

TEST(WholeGameTest, ARestartOnTheDurableStoreResumesWhereTheStoreSays) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("telvanor_whole_game_" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    SimOptions options = ShippedGame();
    options.dataDir = dir;
    {
        SimSession session(options);
        AutoplayOptions first;
        first.throughFloor = 2;
        const AutoplayResult played = Autoplay(session, first);
        ASSERT_TRUE(played.ok) << played.message;
        EXPECT_EQ(played.floorsPlayed, (std::vector<int>{1, 2}));
        // Closed and launched again within the same run.
        session.Restart();
        AutoplayOptions next;
        next.throughFloor = 3;
        const AutoplayResult resumed = Autoplay(session, next);
        ASSERT_TRUE(resumed.ok) << resumed.message;
        EXPECT_EQ(resumed.floorsPlayed, std::vector<int>{3});
    }
    // A new run on the same directory opens on the home screen of building 2, floor 4 next.
    SimSession again(options);
    again.Wait(3.0);
    EXPECT_FALSE(ButtonHandler::PlayPressed);
    EXPECT_EQ(again.Game().camera->currentBuild, 2);
    EXPECT_EQ(again.Store().GetInt("currentFloor"), 4);
    for (int floor = 1; floor <= 3; ++floor) {
        EXPECT_EQ(again.Store().GetInt("floor" + std::to_string(floor)), 1);
    }
    std::filesystem::remove_all(dir);
}

// Closing the game while the dialog of floor 10 shows (the unlock of epic building 1000) keeps
// the progress written at the finish; the next launch resumes at floor 11 of building 4 and
// the epic floor is passed over.
TEST(WholeGameTest, ARelaunchDuringAnEpicUnlockPassesOverTheEpicFloor) {
    SimSession session(ShippedGame());
    AutoplayOptions toTen;
    toTen.throughFloor = 10;
    ASSERT_TRUE(Autoplay(session, toTen).ok);
    EXPECT_EQ(session.Store().GetInt("currentFloor"), 11);
    EXPECT_EQ(session.Store().GetInt("currentBuilding"), 4);
    session.Restart();
    AutoplayOptions next;
    next.throughFloor = 11;
    const AutoplayResult resumed = Autoplay(session, next);
    ASSERT_TRUE(resumed.ok) << resumed.message;
    EXPECT_EQ(resumed.floorsPlayed, std::vector<int>{11});
    EXPECT_EQ(session.Store().GetInt("floor1001"), 0);
}

// The whole game, 320 floors: about three minutes under the sanitizers, so it runs only when
// asked for (scripts/test asks, once).
TEST(WholeGameTest, PlaysEveryFloorToTheEndOfTheGame) {
    if (std::getenv("TELVANOR_WHOLE_GAME") == nullptr) {
        GTEST_SKIP() << "set TELVANOR_WHOLE_GAME=1 to play all 320 floors";
    }
    SimSession session(ShippedGame());
    const AutoplayResult result = Autoplay(session, {});
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(session.Store().GetInt("currentFloor"), 317);
    EXPECT_EQ(session.Store().GetInt("currentBuilding"), 32);
    std::vector<std::string> names;
    for (int floor : result.floorsPlayed) {
        names.push_back("floor" + std::to_string(floor));
    }
    for (int floor = 1; floor <= 316; ++floor) {
        EXPECT_EQ(session.Store().GetInt("floor" + std::to_string(floor)), 1) << floor;
    }
    std::vector<int> epics;
    for (int floor : result.floorsPlayed) {
        if (floor > 1000) {
            epics.push_back(floor);
            EXPECT_EQ(session.Store().GetInt("floor" + std::to_string(floor)), 1) << floor;
        }
    }
    EXPECT_EQ(epics, (std::vector<int>{1001, 2001, 3001, 4001}));
    EXPECT_EQ(result.floorsPlayed.size(), 320u);
    std::vector<std::string> starts = Progressions(session, "Start");
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    EXPECT_EQ(starts, names);
    std::vector<std::string> completes = Progressions(session, "Complete");
    completes.erase(std::unique(completes.begin(), completes.end()), completes.end());
    EXPECT_EQ(completes, names);
}

}  // namespace
}  // namespace telvanor
