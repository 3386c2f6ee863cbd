#include "cleaner/props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "cleaner_scene.h"
#include "core/swipe_controller.h"
#include "ui/camera_controller.h"

namespace telvanor {
namespace {

using testing::CleanerScene;

float Wrapped(float degrees) {
    const float w = std::fmod(degrees, 360.0f);
    return w < 0.0f ? w + 360.0f : w;
}

class PropsTest : public CleanerScene, public ::testing::WithParamInterface<double> {
  protected:
    PropsTest() { step = GetParam(); }
    const Transform& Body() const { return body->GetTransform(); }
};

// ---- OnCleaner ---------------------------------------------------------------------------

TEST_P(PropsTest, EachSlideFlagSettlesTheBodyThenSquashesOrStretchesItAndReturnsToRest) {
    struct Case {
        const char* name;
        bool* flag;
        int axis;       // the scaled axis: 0 x, 1 y
        float extreme;  // the scale it tweens to
        float tilt;     // the z angle it tilts to (0: none)
        double first;   // length of the first stage
        double total;   // both stages
    };
    const Case cases[] = {
        {"up", &SwipeController::upMove, 1, 22.0f, 0.0f, 0.2, 0.3},
        {"down", &SwipeController::downMove, 1, 18.0f, 0.0f, 0.1, 0.2},
        {"left", &SwipeController::leftMove, 0, 16.0f, 5.0f, 0.1, 0.2},
        {"right", &SwipeController::rightMove, 0, 16.0f, -5.0f, 0.1, 0.2},
    };
    Frame();
    for (const Case& c : cases) {
        physics->constraints = RigidBody::NONE;
        physics->velocity = {1.0f, -2.0f, 0.5f};
        SwipeController::checkWin = false;
        *c.flag = true;
        Frame();
        const double start = Now();
        EXPECT_FALSE(*c.flag) << c.name;
        // The settling step: stopped dead, the finish check asked for, free to move but not
        // to turn.
        EXPECT_TRUE(SwipeController::checkWin) << c.name;
        EXPECT_EQ(physics->velocity, glm::vec3(0.0f)) << c.name;
        EXPECT_EQ(physics->constraints, RigidBody::FREEZE_ROTATION) << c.name;

        // Follow the reaction: the farthest scale and tilt, when the scale turned back, when
        // the body was at rest again.
        float farthest = 20.0f;
        float farthestTilt = 0.0f;
        double turnedBack = -1.0;
        double rested = -1.0;
        float previous = 20.0f;
        while (Now() - start < c.total + 3 * step) {
            Frame();
            const glm::vec3 scale = Body().LocalScale();
            const glm::vec3 euler = Body().LocalEulerAngles();
            const float s = scale[c.axis];
            EXPECT_EQ(scale[1 - c.axis], 20.0f) << c.name;  // the other axis stays
            EXPECT_EQ(euler.x, 0.0f) << c.name;
            EXPECT_EQ(euler.y, 180.0f) << c.name;
            if (std::abs(s - 20.0f) > std::abs(farthest - 20.0f)) {
                farthest = s;
            }
            if (std::abs(euler.z) > std::abs(farthestTilt)) {
                farthestTilt = euler.z;
            }
            if (turnedBack < 0.0 && std::abs(s - 20.0f) < std::abs(previous - 20.0f)) {
                turnedBack = Now() - start;
            }
            if (rested < 0.0 && s == 20.0f && euler.z == 0.0f) {
                rested = Now() - start;
            }
            previous = s;
        }
        // The second stage takes over in the frame the first one lands, from where the
        // frame before left the body: short of the target by at most the last frame's share
        // of the eased way.
        const double lastShare = (step / c.first) * (step / c.first);
        EXPECT_NEAR(farthest, c.extreme, std::abs(c.extreme - 20.0f) * lastShare + 1e-3) << c.name;
        EXPECT_NEAR(farthestTilt, c.tilt, std::abs(c.tilt) * lastShare + 1e-3) << c.name;
        // The second stage starts from where the first left the body, in the first frame
        // after it, and shows in the frame after that.
        EXPECT_NEAR(turnedBack, c.first, 2 * step + TIME_EPSILON) << c.name;
        EXPECT_NEAR(rested, c.total, 2 * step + TIME_EPSILON) << c.name;
        EXPECT_EQ(Body().LocalScale(), glm::vec3(20.0f)) << c.name;
        EXPECT_EQ(Body().LocalEulerAngles(), glm::vec3(0.0f, 180.0f, 0.0f)) << c.name;
    }
}

TEST_P(PropsTest, OneFlagAFrameInTheOrderUpDownLeftRight) {
    Frame();
    bool* const flags[] = {&SwipeController::upMove, &SwipeController::downMove,
                           &SwipeController::leftMove, &SwipeController::rightMove};
    for (bool* flag : flags) {
        *flag = true;
    }
    for (std::size_t taken = 1; taken <= 4; ++taken) {
        SwipeController::checkWin = false;
        Frame();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(*flags[i], i >= taken) << "frame " << taken << ", flag " << i;
        }
        EXPECT_TRUE(SwipeController::checkWin) << "frame " << taken;  // each reaction settles
    }
    // Reactions that overlap all end at rest.
    Frames(static_cast<int>(0.5 / step));
    EXPECT_EQ(Body().LocalScale(), glm::vec3(20.0f));
    EXPECT_EQ(Body().LocalEulerAngles(), glm::vec3(0.0f, 180.0f, 0.0f));
}

TEST_P(PropsTest, WithUpAndLeftRaisedTheStretchStartsFirstTheSideSquashOnTheNextFrame) {
    Frame();
    SwipeController::upMove = true;
    SwipeController::leftMove = true;
    Frame();
    EXPECT_FALSE(SwipeController::upMove);
    EXPECT_TRUE(SwipeController::leftMove);
    Frame();
    EXPECT_FALSE(SwipeController::leftMove);
    EXPECT_GT(Body().LocalScale().y, 20.0f);  // stretching since the frame before
    EXPECT_EQ(Body().LocalScale().x, 20.0f);  // the side squash starts in this frame
    Frame();
    EXPECT_LT(Body().LocalScale().x, 20.0f);
    EXPECT_GT(Body().LocalEulerAngles().z, 0.0f);
}

// ---- The rope ----------------------------------------------------------------------------

TEST_P(PropsTest, TheRopeHangsFromTheBodyToTheCraneOnEveryFrameOfATravel) {
    Frame();
    cleaner->GetTransform().SetPosition({3.0f, 20.0f, -1.0f});
    store.values.SetInt("currentFloor", 317);  // no such floor: the travel ends at the origin
    CameraController::moveCleaner = true;
    const glm::vec3 offset(0.0f, 0.22314f, -0.376487f);
    float shortest = 1e9f;
    float longest = 0.0f;
    for (int i = 0; i < static_cast<int>(1.5 / step); ++i) {
        // The rope's tick sees the body where the previous frame left it.
        const glm::vec3 anchor = body->GetTransform().Position() + offset;
        Frame();
        const Transform& r = rope->GetTransform();
        const float length = glm::distance(anchor, crane->GetTransform().Position());
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(r.Position()[axis], anchor[axis], 1e-5f) << "frame " << i;
        }
        EXPECT_NEAR(r.LocalScale().y, length, 1e-4f) << "frame " << i;
        EXPECT_EQ(r.LocalScale().x, 0.005f);
        EXPECT_EQ(r.LocalScale().z, 0.005f);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    EXPECT_GT(longest - shortest, 15.0f);  // it did follow the cleaner up the facade
}

// ---- The fans ----------------------------------------------------------------------------

TEST_P(PropsTest, FansTurnTenDegreesAStepWithoutFallingBehind) {
    fan->GetTransform().SetLocalEulerAngles({30.0f, 40.0f, 350.0f});
    fan2->GetTransform().SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    // A step lasts the first whole frame at or past 0.1 s.
    const int framesPerStep = static_cast<int>(std::ceil((0.1 - TIME_EPSILON) / step));
    Frame();  // scene start: the first turn begins
    for (int k = 1; k <= 40; ++k) {
        Frames(framesPerStep);
        const glm::vec3 a = fan->GetTransform().LocalEulerAngles();
        EXPECT_EQ(a.x, 0.0f) << "step " << k;
        EXPECT_EQ(a.y, 0.0f) << "step " << k;
        EXPECT_NEAR(Wrapped(a.z), Wrapped(350.0f + 10.0f * static_cast<float>(k)), 1e-3f)
            << "step " << k;
        const glm::vec3 b = fan2->GetTransform().LocalEulerAngles();
        EXPECT_NEAR(Wrapped(b.x), Wrapped(20.0f + 10.0f * static_cast<float>(k)), 1e-3f)
            << "step " << k;
        EXPECT_EQ(b.y, 90.0f) << "step " << k;
        EXPECT_EQ(b.z, -90.0f) << "step " << k;
        // The angles read back stay small, however long the fan turns.
        EXPECT_LE(std::abs(a.z), 370.0f);
        EXPECT_LE(std::abs(b.x), 370.0f);
    }
}

TEST_P(PropsTest, AFanTurnsTheShortWayBetweenSteps) {
    fan->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 355.0f});
    Frame();
    float previous = 355.0f;
    for (int i = 0; i < static_cast<int>(0.5 / step); ++i) {
        Frame();
        const float z = Wrapped(fan->GetTransform().LocalEulerAngles().z);
        float turned = z - previous;
        if (turned < -180.0f) {
            turned += 360.0f;
        }
        EXPECT_GE(turned, 0.0f) << "frame " << i;  // never backwards, never the long way
        EXPECT_LT(turned, 10.0f) << "frame " << i;
        previous = z;
    }
}

// A fan turned the way the fans turned before their turns became a spin: a sequence that
// tweens each turn, waits it out, and lands it on its target before the next.
class SequenceFan final : public Component {
  public:
    TweenSystem::NextTurn next = nullptr;
    void OnSceneStart() override { StartSequence(Turn()); }

  private:
    Sequence Turn() {
        for (;;) {
            const glm::vec3 target = next(GetTransform().LocalEulerAngles());
            GetRuntime().Tweens().Rotate(Object(), target, FanRotator::STEP_SECONDS);
            co_await Wait(FanRotator::STEP_SECONDS);
            GetRuntime().Tweens().KillTweensOf(Object());
            GetTransform().SetLocalEulerAngles(target);
        }
    }
};

// The spin writes nothing while nobody looks; whenever a fan is read, at every frame or now
// and then, its angles and matrices are bit for bit those of the sequence it replaced, with
// steady and uneven frame times, and a child of a turning fan follows it.
TEST_P(PropsTest, AFanReadNowAndThenHasTheAnglesOfOneTurnedFrameByFrame) {
    struct Fans {
        GameObject* watched;  // read after every frame
        GameObject* glanced;  // read now and then
        GameObject* reference;
        GameObject* glancedBlade;  // children of the last two
        GameObject* referenceBlade;
    };
    std::vector<Fans> fans;
    auto add = [&](auto* kind, TweenSystem::NextTurn next, glm::vec3 start) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        Fans f{};
        GameObject** places[] = {&f.watched, &f.glanced, &f.reference};
        for (GameObject** place : places) {
            *place = &scene.Create("fan");
            (*place)->GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
            (*place)->GetTransform().SetLocalEulerAngles(start);
        }
        f.watched->AddComponent<Kind>();
        f.glanced->AddComponent<Kind>();
        f.reference->AddComponent<SequenceFan>().next = next;
        f.glancedBlade = &scene.Create("blade", f.glanced);
        f.referenceBlade = &scene.Create("blade", f.reference);
        f.glancedBlade->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        f.referenceBlade->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        fans.push_back(f);
    };
    add(static_cast<FanRotator*>(nullptr), &FanRotator::NextTurn, {30.0f, 40.0f, 355.0f});
    add(static_cast<FanRotator*>(nullptr), &FanRotator::NextTurn, {0.0f, 0.0f, 0.0f});
    add(static_cast<FanRotator2*>(nullptr), &FanRotator2::NextTurn, {0.0f, 90.0f, -90.0f});
    add(static_cast<FanRotator2*>(nullptr), &FanRotator2::NextTurn, {-725.0f, 0.0f, 10.0f});

    double time = 0.0;
    for (int frame = 0; frame < 2400; ++frame) {
        // Steady frames, then uneven ones (some longer than a turn, some of no time at all).
        const double steps[] = {1.0, 0.3, 2.5, 0.0, 7.0, 1.0};
        time += frame < 1200 ? step : step * steps[frame % 6];
        runtime.RunFrame(time);
        for (const Fans& f : fans) {
            const Transform& reference = f.reference->GetTransform();
            ASSERT_EQ(f.watched->GetTransform().LocalEulerAngles(), reference.LocalEulerAngles())
                << "frame " << frame;
            if (frame % 7 == 3 || frame % 11 == 0) {
                ASSERT_EQ(f.glanced->GetTransform().LocalToWorld(), reference.LocalToWorld())
                    << "frame " << frame;
                ASSERT_EQ(f.glanced->GetTransform().LocalEulerAngles(),
                          reference.LocalEulerAngles())
                    << "frame " << frame;
            }
            if (frame % 13 == 5) {
                ASSERT_EQ(f.glancedBlade->GetTransform().Position(),
                          f.referenceBlade->GetTransform().Position())
                    << "frame " << frame;
            }
        }
    }
}

// A fan whose object goes keeps nothing of it.
TEST_P(PropsTest, AFanLeavingTheSceneEndsItsSpin) {
    Frames(3);
    const std::size_t turning = runtime.Tweens().ActiveCount();
    scene.Destroy(*fan);
    Frames(2);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), turning - 1);
    Frames(10);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), turning - 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, PropsTest, ::testing::Values(1.0 / 64.0, 1.0 / 60.0),
                         [](const ::testing::TestParamInfo<double>& run) {
                             return run.param == 1.0 / 64.0 ? "Step64" : "Fps60";
                         });

}  // namespace
}  // namespace telvanor
