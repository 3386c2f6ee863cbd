#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/contacts.h"
#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

std::vector<std::string>* journal = nullptr;

class Noter : public Component {
  public:
    explicit Noter(std::string name) : name_(std::move(name)) {}
    void OnCreate() override { journal->push_back(name_ + ".create"); }
    void OnSceneStart() override { journal->push_back(name_ + ".start"); }
    void Tick() override { journal->push_back(name_ + ".tick"); }
    void OnPause(bool paused) override {
        journal->push_back(name_ + (paused ? ".pause" : ".resume"));
    }

  private:
    std::string name_;
};

// Adds a component to the scene from inside its own tick, once.
class Spawner : public Component {
  public:
    void Tick() override {
        if (!spawned_) {
            spawned_ = true;
            GetScene().Create("late").AddComponent<Noter>("late");
        }
    }

  private:
    bool spawned_ = false;
};

class Quiet : public Component {};

class RuntimeLifecycleTest : public RuntimeTest {
  protected:
    std::vector<std::string> lines;
    void SetUp() override { journal = &lines; }
    void TearDown() override { journal = nullptr; }
};

TEST_F(RuntimeLifecycleTest, CreationThenEveryStartBeforeAnyTick) {
    scene.Create("a").AddComponent<Noter>("a");
    scene.Create("b").AddComponent<Noter>("b");
    EXPECT_EQ(lines, (std::vector<std::string>{"a.create", "b.create"}));
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"a.create", "b.create", "a.start", "b.start",
                                               "a.tick", "b.tick"}));
}

TEST_F(RuntimeLifecycleTest, AComponentAddedDuringAFrameStartsAndTicksFromTheNext) {
    scene.Create("s").AddComponent<Spawner>();
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"late.create"}));
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"late.create", "late.start", "late.tick"}));
}

TEST_F(RuntimeLifecycleTest, InactiveObjectsNeitherStartNorTick) {
    GameObject& hidden = scene.Create("h");
    hidden.SetActive(false);
    hidden.AddComponent<Noter>("h");
    Frames(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"h.create"}));
    hidden.SetActive(true);
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"h.create", "h.start", "h.tick"}));
}

TEST_F(RuntimeLifecycleTest, TickOrderCanBeReversedOrShuffled) {
    for (const char* name : {"a", "b", "c", "d"}) {
        scene.Create(name).AddComponent<Noter>(name);
    }
    Frame();
    lines.clear();
    runtime.SetTickOrder(TickOrder::Reversed);
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"d.tick", "c.tick", "b.tick", "a.tick"}));
    runtime.SetTickOrder(TickOrder::Shuffled, 7);
    std::vector<std::vector<std::string>> orders;
    for (int i = 0; i < 6; ++i) {
        lines.clear();
        Frame();
        EXPECT_EQ(lines.size(), 4u);
        orders.push_back(lines);
    }
    // Shuffled orders change from frame to frame.
    EXPECT_NE(std::count(orders.begin(), orders.end(), orders.front()), 6);
}

TEST_F(RuntimeLifecycleTest, ComponentsWithoutATickCostNothingPerFrame) {
    scene.Create("q").AddComponent<Quiet>();
    scene.Create("box").AddComponent<BoxCollider>();
    scene.Create("n").AddComponent<Noter>("n");
    EXPECT_EQ(scene.TickList().size(), 1u);
}

TEST_F(RuntimeLifecycleTest, PauseReachesActiveComponents) {
    scene.Create("a").AddComponent<Noter>("a");
    GameObject& off = scene.Create("off");
    off.AddComponent<Noter>("off");
    off.SetActive(false);
    Frame();
    lines.clear();
    runtime.SetPaused(true);
    runtime.SetPaused(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.pause", "a.resume"}));
}

TEST_F(RuntimeLifecycleTest, TheClockIsTheSameForTheWholeFrame) {
    step = 1.0 / 60.0;
    Frames(61);
    EXPECT_DOUBLE_EQ(Now(), 1.0);
    EXPECT_NEAR(runtime.Clock().DeltaTime(), 1.0 / 60.0, 1e-12);
    EXPECT_EQ(runtime.Clock().Frame(), 61u);
}

// Counts the contacts its object hears.
class Toucher : public Component {
  public:
    std::vector<std::string> touched;
    void OnTriggerEnter(Collider& other) override { touched.push_back(other.Object().Name()); }
};

class ContactTest : public RuntimeTest {
  protected:
    GameObject& sphere = scene.Create("sphere");
    GameObject& window = scene.Create("1,1");
    Toucher& sphereHears = sphere.AddComponent<Toucher>();
    Toucher& windowHears = window.AddComponent<Toucher>();
    SphereCollider& ball = sphere.AddComponent<SphereCollider>();
    BoxCollider& pane = window.AddComponent<BoxCollider>();

    void SetUp() override {
        sphere.AddComponent<RigidBody>();
        ball.SetTrigger(true);
        ball.radius = 0.5f;
        pane.size = {1, 1, 0.1f};
        sphere.GetTransform().SetPosition({5, 0, 0});
        Frame();
    }
    void MoveSphereTo(float x) {
        sphere.GetTransform().SetPosition({x, 0, 0});
        Frame();
    }
};

TEST_F(ContactTest, BothSidesHearABeginningContactOnce) {
    MoveSphereTo(0.9f);  // 0.5 + 0.5 reach: touching
    MoveSphereTo(0.8f);  // still touching: no new contact
    EXPECT_EQ(sphereHears.touched, (std::vector<std::string>{"1,1"}));
    EXPECT_EQ(windowHears.touched, (std::vector<std::string>{"sphere"}));
    MoveSphereTo(3.0f);
    MoveSphereTo(0.0f);  // left and came back: a new contact
    EXPECT_EQ(sphereHears.touched.size(), 2u);
}

TEST_F(ContactTest, SwitchedOffCollidersAndPairsWithoutATriggerDoNotTouch) {
    pane.SetEnabled(false);
    MoveSphereTo(0.0f);
    EXPECT_TRUE(sphereHears.touched.empty());
    pane.SetEnabled(true);  // switched on while overlapping: the contact begins
    Frame();
    EXPECT_EQ(sphereHears.touched.size(), 1u);

    MoveSphereTo(5.0f);
    ball.SetTrigger(false);
    MoveSphereTo(0.0f);
    EXPECT_EQ(sphereHears.touched.size(), 1u);
}

// Either side may be the trigger: a static pane made one while the moving sphere, no trigger,
// overlaps it begins the contact in the next frame, still as they are, and one made none again
// ends them.
TEST_F(ContactTest, AStaticTriggerMeetsAMovingColliderThatIsNone) {
    ball.SetTrigger(false);
    MoveSphereTo(0.0f);
    EXPECT_TRUE(sphereHears.touched.empty());
    pane.SetTrigger(true);
    Frame();
    EXPECT_EQ(sphereHears.touched, (std::vector<std::string>{"1,1"}));
    EXPECT_EQ(windowHears.touched, (std::vector<std::string>{"sphere"}));

    pane.SetTrigger(false);
    MoveSphereTo(5.0f);
    MoveSphereTo(0.0f);
    EXPECT_EQ(sphereHears.touched.size(), 1u);
}

// Draws from a fixed sequence (a linear congruential one), so a failing change replays.
class Draws {
  public:
    float Between(float from, float to) {
        state_ = state_ * 1664525u + 1013904223u;
        return from + (to - from) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    glm::vec3 Vec(float from, float to) {
        const float x = Between(from, to);
        const float y = Between(from, to);
        return glm::vec3(x, y, Between(from, to));
    }

  private:
    std::uint32_t state_ = 12345;
};

// A round of 500 changes, each moving, turning or scaling `object` or its parent, or (`own`,
// with the change's number) one of the collider's own values; after each the kept world
// values must be those worked out afresh, bit for bit, and again when asked twice.
template <class Fresh, class Kept, class Own>
void CheckKeptValuesFollowEveryChange(GameObject& object, GameObject& parent, Draws& draws,
                                      Fresh fresh, Kept kept, Own own) {
    for (int i = 0; i < 500; ++i) {
        Transform& t = i % 2 == 0 ? object.GetTransform() : parent.GetTransform();
        switch (i % 5) {
            case 0:
                t.SetLocalPosition(draws.Vec(-300.0f, 300.0f));
                break;
            case 1:
                t.SetLocalEulerAngles(draws.Vec(-720.0f, 720.0f));
                break;
            case 2:
                t.SetLocalScale(draws.Vec(-3.0f, 40.0f));
                break;
            default:
                own(i);
                break;
        }
        const auto expected = fresh();
        const auto got = kept();
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "change " << i;
        const auto again = kept();
        ASSERT_EQ(std::memcmp(&again, &expected, sizeof again), 0) << "change " << i << ", again";
    }
}

// A box's world bounds are those of its eight corners, each put through the world matrix
// as a point, bit for bit, however the box is placed, turned, scaled and nested; and they
// follow the box when it moves, turns, or changes its center or size.
TEST_F(ContactTest, ABoxsBoundsAreThoseOfItsCornersAndFollowIt) {
    GameObject& parent = scene.Create("parent");
    GameObject& box = scene.Create("box", &parent);
    BoxCollider& volume = box.AddComponent<BoxCollider>();
    auto corners = [&] {
        const glm::mat4 m = box.GetTransform().LocalToWorld();
        Collider::Bounds b{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                 (corner & 4) ? 0.5f : -0.5f);
            const glm::vec3 p = glm::vec3(m * glm::vec4(volume.center + sign * volume.size, 1.0f));
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
        return b;
    };
    Draws draws;
    CheckKeptValuesFollowEveryChange(
        box, parent, draws, corners, [&] { return volume.WorldBounds(); },
        [&](int i) {
            if (i % 5 == 3) {
                volume.center = draws.Vec(-2.0f, 2.0f);
            } else {
                volume.size = draws.Vec(0.0f, 5.0f);
            }
        });
}

// A sphere's world center is its center put through the world matrix, its radius the radius
// times the largest scale, and its bounds the box around them, however it is placed and
// nested; and they follow it when it moves, turns, or changes its center or radius.
TEST_F(ContactTest, ASpheresCenterRadiusAndBoundsFollowIt) {
    struct Values {
        glm::vec3 center;
        float radius;
        Collider::Bounds bounds;
    };
    GameObject& parent = scene.Create("parent");
    GameObject& ballObject = scene.Create("ball", &parent);
    SphereCollider& volume = ballObject.AddComponent<SphereCollider>();
    auto fresh = [&] {
        const glm::mat4 m = ballObject.GetTransform().LocalToWorld();
        const glm::vec3 c(m * glm::vec4(volume.center, 1.0f));
        const float r =
            volume.radius * std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                      glm::length(glm::vec3(m[2]))});
        return Values{c, r, {c - glm::vec3(r), c + glm::vec3(r)}};
    };
    auto kept = [&] {
        return Values{volume.WorldCenter(), volume.WorldRadius(), volume.WorldBounds()};
    };
    Draws draws;
    CheckKeptValuesFollowEveryChange(ballObject, parent, draws, fresh, kept, [&](int i) {
        if (i % 5 == 3) {
            volume.center = draws.Vec(-2.0f, 2.0f);
        } else {
            volume.radius = draws.Between(0.0f, 5.0f);
        }
    });
}

TEST_F(ContactTest, CollidersWithoutABodyNeverMeetEachOther) {
    GameObject& other = scene.Create("2,1");
    other.AddComponent<BoxCollider>().SetTrigger(true);
    Frame();
    EXPECT_TRUE(windowHears.touched.empty());
}

TEST_F(ContactTest, VelocityMovesTheBodyAlongItsFreeAxes) {
    RigidBody& body = *sphere.GetComponent<RigidBody>();
    body.velocity = {64, 64, 0};
    body.constraints = RigidBody::FREEZE_POSITION_Y;
    Frame();
    EXPECT_FLOAT_EQ(sphere.GetTransform().Position().x, 6.0f);
    EXPECT_FLOAT_EQ(sphere.GetTransform().Position().y, 0.0f);
}

}  // namespace
}  // namespace telvanor
