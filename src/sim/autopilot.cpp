#include "sim/autopilot.h"

#include <deque>
#include <map>
#include <ostream>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "levels/floor_check.h"
#include "levels/move_graph.h"
#include "levels/solver.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/whole_number.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "rules/start_windows.h"
#include "sim/sim_session.h"
#include "ui/button_handler.h"

namespace telvanor {

namespace {

// Longest a step of play may take before the run counts as stuck: travels take a second or
// two, the slowest dialogs a few.
constexpr double STEP_LIMIT_SECONDS = 30.0;
constexpr int MAX_REPLANS = 50;
constexpr int STILL_FRAMES = 3;
constexpr int LAST_FLOOR_MARK = 317;    // "currentFloor" after the last floor is finished
constexpr float HOME_PLAY_Y = -625.0f;  // Play's place on the home screen

bool TakenSweeps(const MoveGraph& graph, const MoveGraph::Move& move,
                 const std::vector<bool>& clean) {
    for (int window : graph.SweptBy(move)) {
        if (!clean[static_cast<std::size_t>(window)]) {
            return true;
        }
    }
    return false;
}

// The nearest move, through moves that clean nothing, that cleans a dirty window; repeated
// until every window is clean. Nothing when some dirty window can no longer be reached.
std::optional<std::vector<SlideDirection>> GreedyFrom(const MoveGraph& graph, int at,
                                                      std::vector<bool> clean) {
    std::vector<SlideDirection> swipes;
    auto anyDirty = [&] {
        for (bool c : clean) {
            if (!c) {
                return true;
            }
        }
        return false;
    };
    clean[static_cast<std::size_t>(at)] = true;  // the first move sweeps the cleaner's own window
    while (anyDirty()) {
        struct Step {
            int from;
            const MoveGraph::Move* move;
        };
        std::vector<std::optional<Step>> cameBy(static_cast<std::size_t>(graph.WindowCount()));
        std::vector<bool> seen(static_cast<std::size_t>(graph.WindowCount()), false);
        std::deque<int> queue{at};
        seen[static_cast<std::size_t>(at)] = true;
        std::optional<Step> found;
        while (!queue.empty() && !found) {
            const int stop = queue.front();
            queue.pop_front();
            for (const MoveGraph::Move& move : graph.MovesFrom(stop)) {
                if (TakenSweeps(graph, move, clean)) {
                    found = Step{stop, &move};
                    break;
                }
                if (!seen[static_cast<std::size_t>(move.to)]) {
                    seen[static_cast<std::size_t>(move.to)] = true;
                    cameBy[static_cast<std::size_t>(move.to)] = Step{stop, &move};
                    queue.push_back(move.to);
                }
            }
        }
        if (!found) {
            return std::nullopt;
        }
        std::vector<SlideDirection> way{found->move->direction};
        for (int stop = found->from; stop != at;) {
            const Step& step = *cameBy[static_cast<std::size_t>(stop)];
            way.insert(way.begin(), step.move->direction);
            stop = step.from;
        }
        swipes.insert(swipes.end(), way.begin(), way.end());
        for (int window : graph.SweptBy(*found->move)) {
            clean[static_cast<std::size_t>(window)] = true;
        }
        at = found->move->to;
    }
    return swipes;
}

bool OnAWindow(GridCell cell) {
    return cell.row > 0 && cell.column > 0;
}

int CurrentFloor(SimSession& session) {
    return session.Store().GetInt(keys::CURRENT_FLOOR);
}

// The cleaner hangs still on its floor and a swipe would move it.
bool ReadyForSwipes(SimSession& session, const glm::vec3& before) {
    const GameScene& game = session.Game();
    return ButtonHandler::PlayPressed && CleanerController::startTheGame &&
           !SwipeController::isMoving && SwipeController::acceptInput &&
           session.Store().GetInt(keys::CURRENT_LEVEL) == CurrentFloor(session) &&
           game.cleaner->GetTransform().Position() == before &&
           OnAWindow(game.swipe->CurrentPosition());
}

enum class Readiness { Ready, FloorMovedOn, Stuck };

// Runs frames until the cleaner is ready for the next swipe, or the floor has been finished.
Readiness WaitUntilReady(SimSession& session, int floor) {
    glm::vec3 before = session.Game().cleaner->GetTransform().Position();
    Readiness outcome = Readiness::Stuck;
    int stillFrames = 0;
    auto settled = [&] {
        if (session.Store().GetInt(keys::CURRENT_FLOOR) != floor) {
            outcome = Readiness::FloorMovedOn;
            return true;
        }
        // Still for a few frames running: a travel's first frame has not moved the figure yet.
        stillFrames = ReadyForSwipes(session, before) ? stillFrames + 1 : 0;
        before = session.Game().cleaner->GetTransform().Position();
        if (stillFrames >= STILL_FRAMES) {
            outcome = Readiness::Ready;
        }
        return outcome == Readiness::Ready;
    };
    session.RunUntil(settled, STEP_LIMIT_SECONDS);
    return outcome;
}

bool AnyDirtyWindow(SimSession& session, int floor) {
    const GameObject* object = session.GetRuntime().GetScene().Find(names::FloorObjectName(floor));
    if (object == nullptr) {
        return false;
    }
    for (const GameObject* window : Scene::ActiveDescendants(*object)) {
        if (window->Tag() == tags::DIRTY_WINDOW) {
            return true;
        }
    }
    return false;
}

GridCell CleanerCell(SimSession& session) {
    return session.Game().swipe->CurrentPosition();
}

std::string FloorText(int floor) {
    return "floor " + std::to_string(floor);
}

}  // namespace

namespace {

// The solver's shortest ways from floors' untouched starts, kept for the life of the process,
// by everything the way depends on: the floor's number (its bounds), the start and the grid.
std::map<std::string, std::vector<SlideDirection>>& KnownWays() {
    static std::map<std::string, std::vector<SlideDirection>> ways;
    return ways;
}

std::string WayKey(int floor, GridCell start, const FloorGrid& grid) {
    std::string key = std::to_string(floor) + ':' + std::to_string(start.row) + ',' +
                      std::to_string(start.column) + ':' + std::to_string(grid.Rows()) + 'x' +
                      std::to_string(grid.Columns()) + ':';
    for (int row = 1; row <= grid.Rows(); ++row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            key += static_cast<char>('0' + static_cast<int>(grid.At({row, column})));
        }
    }
    return key;
}

}  // namespace

void ForgetKnownWays() {
    KnownWays().clear();
}

std::optional<std::vector<SlideDirection>> PlanFromScene(SimSession& session, std::string& why) {
    const int floor = CurrentFloor(session);
    auto layout = session.Floors().find(floor);
    if (layout == session.Floors().end()) {
        why = FloorText(floor) + " is not a floor of the game";
        return std::nullopt;
    }
    const GridCell at = CleanerCell(session);
    const MoveGraph graph(layout->second.grid, BoundsOfFloor(floor), at);
    if (graph.Start() < 0) {
        why = "the cleaner hangs on no window of " + FloorText(floor);
        return std::nullopt;
    }
    std::vector<bool> clean(static_cast<std::size_t>(graph.WindowCount()), false);
    // Untouched: no swipe played yet. Then nothing is clean but the cleaner's own window (the
    // first move sweeps it anyway) and window "1,1", which the contact sphere cleans as the
    // cleaner travels in to a start window in column 1. A way from the untouched start still
    // finishes the floor from there: the slides go where the grid sends them, clean or not.
    bool untouched = true;
    if (const GameObject* object =
            session.GetRuntime().GetScene().Find(names::FloorObjectName(floor))) {
        for (const GameObject* window : Scene::ActiveDescendants(*object)) {
            const std::size_t comma = window->Name().find(',');
            if (window->Tag() != tags::CLEAN_WINDOW || comma == std::string::npos) {
                continue;
            }
            const std::string_view name = window->Name();
            const int index =
                graph.IndexOf({ParseWholeNumber<int>(name.substr(0, comma)).value_or(0),
                               ParseWholeNumber<int>(name.substr(comma + 1)).value_or(0)});
            if (index >= 0) {
                clean[static_cast<std::size_t>(index)] = true;
                untouched =
                    untouched && (index == graph.Start() || window->Name() == names::SPHERE_WINDOW);
            }
        }
    }
    if (untouched && StartWindow(floor) && *StartWindow(floor) == at) {
        if (auto shipped = session.Options().ways.find(floor);
            shipped != session.Options().ways.end() && WayFits(shipped->second, layout->second)) {
            return shipped->second.swipes;
        }
        const std::string key = WayKey(floor, at, layout->second.grid);
        if (auto known = KnownWays().find(key); known != KnownWays().end()) {
            return known->second;
        }
        // The check's limits: the epic tower's search stops where the check's does, with the
        // same way, rather than filling four million states to find no shorter one.
        FloorSolution solution = SolveFloor(graph, CheckLimitsOf(floor));
        if (solution.Finishable()) {
            KnownWays().emplace(key, solution.swipes);
            return solution.swipes;
        }
    }
    std::optional<std::vector<SlideDirection>> way = GreedyFrom(graph, graph.Start(), clean);
    if (!way) {
        why = FloorText(floor) + " cannot be finished from window " + std::to_string(at.row) + "," +
              std::to_string(at.column);
    }
    return way;
}

AutopilotResult SolveCurrentFloor(SimSession& session) {
    AutopilotResult result;
    const int floor = CurrentFloor(session);
    auto fail = [&](std::string message) {
        result.ok = false;
        result.message = std::move(message);
        return result;
    };
    for (int plans = 0; plans <= MAX_REPLANS; ++plans) {
        Readiness readiness = WaitUntilReady(session, floor);
        if (readiness == Readiness::FloorMovedOn) {
            return result;
        }
        if (readiness == Readiness::Stuck) {
            return fail("the cleaner never came to rest ready for swipes on " + FloorText(floor));
        }
        if (!AnyDirtyWindow(session, floor)) {
            // Every window is clean: the finish is on its way, or it never comes.
            auto movedOn = [&] { return CurrentFloor(session) != floor; };
            if (session.RunUntil(movedOn, STEP_LIMIT_SECONDS)) {
                return result;
            }
            return fail(FloorText(floor) + " has every window clean but was not finished");
        }
        std::string why;
        std::optional<std::vector<SlideDirection>> plan = PlanFromScene(session, why);
        if (!plan) {
            return fail(why);
        }
        for (std::size_t i = 0; i < plan->size(); ++i) {
            if (i > 0) {
                readiness = WaitUntilReady(session, floor);
                if (readiness == Readiness::FloorMovedOn) {
                    return result;
                }
                if (readiness == Readiness::Stuck) {
                    return fail("the cleaner never came to rest ready for swipes on " +
                                FloorText(floor));
                }
            }
            session.Swipe((*plan)[i]);
            ++result.swipes;
        }
    }
    return fail(FloorText(floor) + " was not finished by the solver's swipes");
}

namespace {

enum class View { Home, Dialog, Floor };

// What the player faces once the view has come to rest: the home screen with Play in place,
// the win dialog fully shown, or the cleaner ready on a floor.
std::optional<View> WaitForRest(SimSession& session) {
    const GameScene& game = session.Game();
    glm::vec3 camera = game.mainCamera->GetTransform().Position();
    glm::vec3 play = game.buttons->playBtn->GetTransform().LocalPosition();
    glm::vec3 cleaner = game.cleaner->GetTransform().Position();
    float dialogScale = game.swipe->winDialog->GetTransform().LocalScale().x;
    std::optional<View> seen;
    auto rested = [&] {
        const glm::vec3 cameraNow = game.mainCamera->GetTransform().Position();
        const glm::vec3 playNow = game.buttons->playBtn->GetTransform().LocalPosition();
        const float scaleNow = game.swipe->winDialog->GetTransform().LocalScale().x;
        if (!ButtonHandler::PlayPressed && cameraNow == camera && playNow == play &&
            playNow.y == HOME_PLAY_Y) {
            seen = View::Home;
        } else if (game.swipe->winDialog->ActiveInHierarchy() &&
                   game.swipe->nextBtn->ActiveInHierarchy() && scaleNow == dialogScale &&
                   scaleNow > 0.0f) {
            seen = View::Dialog;
        } else if (ReadyForSwipes(session, cleaner)) {
            seen = View::Floor;
        }
        camera = cameraNow;
        play = playNow;
        dialogScale = scaleNow;
        cleaner = game.cleaner->GetTransform().Position();
        return seen.has_value();
    };
    session.RunUntil(rested, STEP_LIMIT_SECONDS);
    return seen;
}

// Past the last floor; not an epic floor, nor one just finished, from which Play goes on at
// the building after the detour.
bool GameOver(int floor) {
    return floor >= LAST_FLOOR_MARK && !catalogue::IsEpicFloor(floor) &&
           catalogue::DetourFinishedAt(floor) == nullptr;
}

}  // namespace

AutoplayResult Autoplay(SimSession& session, const AutoplayOptions& options) {
    AutoplayResult result;
    for (;;) {
        const std::optional<View> view = WaitForRest(session);
        const int floor = CurrentFloor(session);
        if (!view) {
            result.ok = false;
            result.message = "play got stuck before " + FloorText(floor) + " at " +
                             std::to_string(session.GameTime()) + " s of game time";
            return result;
        }
        if (*view == View::Home) {
            if (GameOver(floor)) {
                return result;
            }
            session.Press(SimButton::Play);
        } else if (*view == View::Dialog) {
            session.Press(SimButton::Next);
        } else {
            const double began = session.GameTime();
            const AutopilotResult played = SolveCurrentFloor(session);
            result.swipes += played.swipes;
            if (!played.ok) {
                result.ok = false;
                result.message = played.message;
                return result;
            }
            result.floorsPlayed.push_back(floor);
            if (options.report != nullptr) {
                *options.report << "floor " << floor << ": " << played.swipes << " swipes, "
                                << session.GameTime() - began << " s\n";
            }
            if (options.throughFloor != 0 && floor == options.throughFloor) {
                return result;
            }
        }
    }
}

}  // namespace telvanor
