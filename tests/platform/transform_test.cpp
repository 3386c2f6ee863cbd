/*
 * Checks how Euler angles become a rotation and how a Transform combines its local values with
 * those of the objects above it. The first test feeds points straight to EulerRotation; the others
 * build small trees in the fixture's scene and read world positions back. Expected values come
 * from hand-worked numbers or from local matrices multiplied out in the test. The last test
 * depends on its order: world values are read, something above the leaf changes, and a second
 * reading must match a fresh computation.
 */
#include "platform/transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float eps = 1e-4f) {
    // Each axis is compared by itself and must differ by less than eps, so a difference of exactly
    // eps fails.
    if (glm::all(glm::epsilonEqual(actual, expected, eps))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

TEST(EulerRotation, TurnsZThenXThenY) {
    struct Case {
        glm::vec3 degrees;
        glm::vec3 point;
        glm::vec3 expected;
    };
    // The rows with two angles fix the order. For {90, 90, 0} the turn about x takes (0, 1, 0) to
    // (0, 0, 1) and the turn about y takes that to (1, 0, 0); with y first the point would stay
    // put and end at (0, 0, 1).
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // about the vertical axis
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // tip forward
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // roll first: the point is on the y axis already
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // tip forward, then swing round y
        {{0, 180, 3}, {0, 1, 0}, {0.0523f, 0.9986f, 0}},  // the cleaner's tilt seen from the front
    };
    for (const Case& c : cases) {
        const glm::vec3 p = glm::vec3(EulerRotation(c.degrees) * glm::vec4(c.point, 1.0f));
        EXPECT_TRUE(Near(p, c.expected)) << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z;
    }
}

class TransformTest : public RuntimeTest {};

TEST_F(TransformTest, WorldAndLocalPositionsRoundTripThroughTurnedScaledParents) {
    GameObject& building = scene.Create("building");
    building.GetTransform().SetLocalPosition({10, 0, 5});
    building.GetTransform().SetLocalEulerAngles({0, 90, 0});
    building.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& floor = scene.Create("floor", &building);
    floor.GetTransform().SetLocalPosition({0, 3, 0});
    floor.GetTransform().SetLocalEulerAngles({10, -30, 5});
    GameObject& window = scene.Create("1,1", &floor);
    window.GetTransform().SetLocalPosition({1, 0, 0});

    // (1,0,0) in the floor -> turned -30/10/5, then by the building's 90 and doubled.
    const glm::vec3 world = window.GetTransform().Position();
    const glm::vec3 expected = building.GetTransform().TransformPoint(
        floor.GetTransform().LocalMatrix() * glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(Near(world, expected));

    for (glm::vec3 target :
         {glm::vec3(0, 0, 0), glm::vec3(-4, 7.5f, 2), glm::vec3(100, -3, 0.25f)}) {
        // Setting a world position has to go back through the turned and doubled parents to find a
        // local one, so reading it again exercises both directions.
        window.GetTransform().SetPosition(target);
        EXPECT_TRUE(Near(window.GetTransform().Position(), target, 1e-3f));
    }
}

TEST_F(TransformTest, AnUnparentedObjectKeepsItsPositionExactly) {
    GameObject& cleaner = scene.Create("cleaner");
    cleaner.GetTransform().SetPosition({0.3f, 1.75f - 1.25f, -1.0f});
    // Compared exactly, without a tolerance: with no parent, the position must not pick up
    // rounding on its way in and out.
    EXPECT_EQ(cleaner.GetTransform().Position(), glm::vec3(0.3f, 1.75f - 1.25f, -1.0f));
}

TEST_F(TransformTest, ReparentingKeepsLocalValues) {
    GameObject& a = scene.Create("a");
    a.GetTransform().SetLocalPosition({5, 0, 0});
    GameObject& child = scene.Create("child");
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // The local (1, 0, 0) is kept, so the world position jumps to 5 + 1 = 6 on x and drops back to
    // 1 once the parent is gone.
    child.SetParent(&a);
    EXPECT_TRUE(Near(child.GetTransform().Position(), {6, 0, 0}));
    child.SetParent(nullptr);
    EXPECT_TRUE(Near(child.GetTransform().Position(), {1, 0, 0}));
    a.SetParent(&child);
    child.SetParent(&a);  // would make a loop: refused
    EXPECT_EQ(child.Parent(), nullptr);
}

// World values are kept between changes; every change above an object, made after its world
// values were read, must show in the next reading.
TEST_F(TransformTest, WorldValuesFollowEveryChangeAboveAfterTheyWereRead) {
    struct Change {
        const char* what;
        std::function<void(GameObject& top, GameObject& middle, GameObject& other)> apply;
    };
    const Change changes[] = {
        {"top moved",
         [](GameObject& top, GameObject&, GameObject&) {
             // Top's translation is applied last, so the leaf shifts by exactly the difference,
             // (-13, 8, -4), whatever the turns and scales below.
             top.GetTransform().SetLocalPosition({-3, 8, 1});
         }},
        {"top turned",
         [](GameObject& top, GameObject&, GameObject&) {
             top.GetTransform().SetLocalEulerAngles({0, 45, 0});
         }},
        {"middle scaled",
         [](GameObject&, GameObject& middle, GameObject&) {
             middle.GetTransform().SetLocalScale({3, 1, 0.5f});
         }},
        {"middle put under another",
         [](GameObject&, GameObject& middle, GameObject& other) { middle.SetParent(&other); }},
        {"middle set by world position",
         [](GameObject&, GameObject& middle, GameObject&) {
             // Under top at (10, 0, 5) with scale 2, this world position means a local one of
             // (-1.5, 3.5, 1).
             middle.GetTransform().SetPosition({7, 7, 7});
         }},
    };
    // The world matrix computed from the local values alone, nothing kept.
    auto fresh = [](const GameObject& object) {
        glm::mat4 m(1.0f);
        for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
            const Transform& t = o->GetTransform();
            glm::mat4 local = glm::translate(glm::mat4(1.0f), t.LocalPosition()) *
                              EulerRotation(t.LocalEulerAngles());
            // Going upwards, each parent's matrix is multiplied on the left, giving top * middle *
            // leaf. Within one object the scale acts on a point first, then the rotation, then the
            // translation.
            m = glm::scale(local, t.LocalScale()) * m;
        }
        return m;
    };
    for (const Change& change : changes) {
        GameObject& top = scene.Create("top");
        top.GetTransform().SetLocalPosition({10, 0, 5});
        top.GetTransform().SetLocalScale({2, 2, 2});
        GameObject& other = scene.Create("other");
        other.GetTransform().SetLocalPosition({0, -20, 0});
        // The quarter turn sends middle's local (0, 3, 0) to (-3, 0, 0), so moving middle under
        // this object takes it from (10, 6, 5) to (-3, -20, 0).
        other.GetTransform().SetLocalEulerAngles({0, 0, 90});
        GameObject& middle = scene.Create("middle", &top);
        middle.GetTransform().SetLocalPosition({0, 3, 0});
        middle.GetTransform().SetLocalEulerAngles({10, -30, 5});
        GameObject& leaf = scene.Create("leaf", &middle);
        leaf.GetTransform().SetLocalPosition({1, 0, 0});

        // This reading and the matrix reading below must come before the change; without them no
        // kept value could be out of date and the test would prove nothing.
        const glm::vec3 before = leaf.GetTransform().Position();
        (void)leaf.GetTransform().LocalToWorld();
        change.apply(top, middle, other);
        const glm::vec3 expected = glm::vec3(fresh(leaf) * glm::vec4(0, 0, 0, 1));
        EXPECT_TRUE(Near(leaf.GetTransform().Position(), expected, 1e-3f)) << change.what;
        EXPECT_TRUE(Near(leaf.GetTransform().TransformPoint({0, 0, 0}), expected, 1e-3f))
            << change.what;
        // A change that leaves the leaf in place would let an outdated value pass, so each one
        // must really move it.
        EXPECT_FALSE(Near(expected, before)) << change.what << " changed nothing to check";
        // Middle may hang under either root by now, so both are destroyed before the next round
        // creates objects of the same names.
        scene.Destroy(top);
        scene.Destroy(other);
    }
}

}  // namespace
}  // namespace telvanor
