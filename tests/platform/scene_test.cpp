/*
 * Checks the scene's object tree from the outside: which objects count as active, which lookups
 * find them, what a copy takes along and when a destroyed object goes away. The tests share a
 * small tree that is built anew for each test, then switch, rename, move or copy parts of it and
 * ask again. Tree and lookup changes must show at once, so those tests run no frame. Destruction
 * and the start time of an animation depend on the clock, so those tests step the runtime.
 */
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/animation.h"
#include "platform/contacts.h"
#include "platform/render.h"
#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (const GameObject* o : objects) {
        names.push_back(o->Name());
    }
    return names;
}

// floor5 with windows and decoration:
//   floor5 ─ 1,1
//          ├ frame ─ 1,2 ─ sill
//          │       └ 2,1 (inactive)
//          └ 2,2
class SceneTest : public RuntimeTest {
  protected:
    // These members are initialized in the order they are declared, so each parent must stand
    // before its children. The same order fixes the order of siblings, which the walk tests
    // compare, and makes this 1,1 older than the twin that a test creates later.
    GameObject& floor = scene.Create("floor5");
    GameObject& w11 = scene.Create("1,1", &floor);
    GameObject& frame = scene.Create("frame", &floor);
    GameObject& w12 = scene.Create("1,2", &frame);
    GameObject& sill = scene.Create("sill", &w12);
    GameObject& w21 = scene.Create("2,1", &frame);
    GameObject& w22 = scene.Create("2,2", &floor);

    void SetUp() override {
        for (GameObject* w : {&w11, &w12, &w21, &w22}) {
            w->SetTag("dirtyWindow");
        }
        // Each test starts with 2,1 off although it carries the same tag as the other windows, so
        // a lookup by tag that ignored activity would show one name too many.
        w21.SetActive(false);
    }
};

TEST_F(SceneTest, DescendantWalkIsDepthFirstParentsFirstActiveOnly) {
    EXPECT_EQ(Names(Scene::ActiveDescendants(floor)),
              (std::vector<std::string>{"1,1", "frame", "1,2", "sill", "2,2"}));
    EXPECT_EQ(Names(Scene::ActiveDescendants(floor, true)).front(), "floor5");
    frame.SetActive(false);
    EXPECT_EQ(Names(Scene::ActiveDescendants(floor)), (std::vector<std::string>{"1,1", "2,2"}));
    // An inactive root gives an empty list even when the root itself is asked for, and children
    // that are switched on, such as 1,1, are not listed either.
    floor.SetActive(false);
    EXPECT_TRUE(Scene::ActiveDescendants(floor, true).empty());
}

// Whether an object is active is kept between switches: every switch or change of parent above
// it, and a copy of it, must still give the answer the parent chain gives.
TEST_F(SceneTest, BeingActiveFollowsEverySwitchAndMoveAbove) {
    struct Step {
        const char* what;
        std::function<void()> change;
        bool sill;  // whether the sill is active afterwards
        bool w12;
    };
    GameObject* copy = nullptr;
    // The rows build on each other: each change starts from the tree the row before left behind,
    // so none can be moved or dropped alone. For example, 2,1 is off from the start, so the sill
    // goes inactive when moved under it while 1,2 stays active; turning 2,1 on then makes the sill
    // active without touching the sill itself.
    const Step steps[] = {
        {"as built", [] {}, true, true},
        {"the frame off", [&] { frame.SetActive(false); }, false, false},
        {"the frame on", [&] { frame.SetActive(true); }, true, true},
        {"the floor off", [&] { floor.SetActive(false); }, false, false},
        {"the floor on again", [&] { floor.SetActive(true); }, true, true},
        {"the sill under the inactive 2,1", [&] { sill.SetParent(&w21); }, false, true},
        {"2,1 on", [&] { w21.SetActive(true); }, true, true},
        {"2,1 off again", [&] { w21.SetActive(false); }, false, true},
        {"the sill to the root", [&] { sill.SetParent(nullptr); }, true, true},
        {"1,2 under 2,1", [&] { w12.SetParent(&w21); }, true, false},
        {"1,2 back under the frame", [&] { w12.SetParent(&frame); }, true, true},
        {"the sill itself off", [&] { sill.SetActive(false); }, false, true},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(sill.ActiveInHierarchy(), s.sill) << s.what;
        EXPECT_EQ(w12.ActiveInHierarchy(), s.w12) << s.what;
        EXPECT_EQ(sill.ActiveInHierarchy(), s.sill) << s.what << ", asked again";
    }
    // A copy of an inactive object is inactive, with its children, and its original's answer
    // kept beforehand does not carry over to an active copy.
    ASSERT_FALSE(w21.ActiveInHierarchy());
    copy = &scene.Instantiate(w21, &floor);
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_TRUE(w11.ActiveInHierarchy());
    GameObject& activeCopy = scene.Instantiate(w11, &floor);
    EXPECT_TRUE(activeCopy.ActiveInHierarchy());
    // The copy hangs under the active floor, so only its own switch held it back. It has already
    // been asked once, and that answer, inactive, must not outlive the switch.
    copy->SetActive(true);
    EXPECT_TRUE(copy->ActiveInHierarchy());
}

TEST_F(SceneTest, LookupsFindActiveObjectsOnly) {
    EXPECT_EQ(scene.Find("floor5"), &floor);
    EXPECT_EQ(scene.Find("2,1"), nullptr);  // itself inactive
    frame.SetActive(false);
    EXPECT_EQ(scene.Find("1,2"), nullptr);  // a parent is inactive
    EXPECT_EQ(Names(scene.FindAllWithTag("dirtyWindow")), (std::vector<std::string>{"1,1", "2,2"}));
    frame.SetActive(true);
    w21.SetActive(true);
    EXPECT_EQ(scene.Find("2,1"), &w21);
    EXPECT_EQ(scene.Find("missing"), nullptr);
}

TEST_F(SceneTest, NameAndTagChangesReachTheIndexes) {
    w11.SetTag("cleanWindow");
    EXPECT_EQ(scene.FindWithTag("cleanWindow"), &w11);
    EXPECT_EQ(Names(scene.FindAllWithTag("dirtyWindow")), (std::vector<std::string>{"1,2", "2,2"}));
    w22.SetName("3,3");
    EXPECT_EQ(scene.Find("2,2"), nullptr);
    EXPECT_EQ(scene.Find("3,3"), &w22);
}

TEST_F(SceneTest, SameNameFindsTheEarliestActive) {
    GameObject& other = scene.Create("floor6");
    GameObject& twin = scene.Create("1,1", &other);
    EXPECT_EQ(scene.Find("1,1"), &w11);
    w11.SetName("x");
    w11.SetName("1,1");  // renaming back does not change its place
    EXPECT_EQ(scene.Find("1,1"), &w11);
    floor.SetActive(false);
    EXPECT_EQ(scene.Find("1,1"), &twin);
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndCopyableComponents) {
    auto look = std::make_shared<Material>("dirt3");
    MeshRenderer& renderer = w12.AddComponent<MeshRenderer>();
    renderer.SetMaterial(look);
    w12.AddComponent<BoxCollider>().size = {1, 2, 3};
    w12.GetTransform().SetLocalPosition({2, 0, 0});

    GameObject& copy = scene.Instantiate(w12);
    EXPECT_EQ(copy.Name(), "1,2");
    EXPECT_EQ(copy.Tag(), "dirtyWindow");
    EXPECT_EQ(copy.Parent(), nullptr);
    EXPECT_EQ(copy.GetTransform().LocalPosition(), glm::vec3(2, 0, 0));
    ASSERT_NE(copy.GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->SharedMaterial(), look);
    EXPECT_EQ(copy.GetComponent<BoxCollider>()->size, glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.GetComponent<Collider>(), copy.GetComponent<BoxCollider>());
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(copy.Children()[0]->Name(), "sill");
    // One collider is on the original and one on the copy, so a copied collider must be known to
    // the contacts just as an added one is. The sill has none.
    EXPECT_EQ(runtime.Contacts().ColliderCount(), 2u);
}

TEST_F(SceneTest, DestroyRemovesAtTheEndOfTheFrameOrAfterTheDelay) {
    Frame();
    scene.Destroy(frame);
    EXPECT_EQ(scene.Find("1,2"), &w12);  // still there until the frame ends
    Frame();
    EXPECT_EQ(scene.Find("1,2"), nullptr);
    EXPECT_EQ(scene.Find("sill"), nullptr);
    EXPECT_EQ(Names(Scene::ActiveDescendants(floor)), (std::vector<std::string>{"1,1", "2,2"}));

    GameObject& burst = scene.Create("burst");
    scene.Destroy(burst, 2.0);  // at t = 1/64, so gone in the frame at 2 + 1/64
    const std::size_t before = scene.ObjectCount();
    // The frames so far ran at 0 and 1/64 s, so these 127 run from 2/64 to 128/64 s, one step
    // short of the due time of 129/64 s.
    Frames(127);  // up to 2 s
    EXPECT_NE(scene.Find("burst"), nullptr);
    Frame();
    EXPECT_EQ(scene.Find("burst"), nullptr);
    EXPECT_EQ(scene.ObjectCount(), before - 1);
}

TEST_F(SceneTest, ComponentLookupFindsDerivedTypes) {
    w11.AddComponent<SphereCollider>();
    EXPECT_NE(w11.GetComponent<Collider>(), nullptr);
    EXPECT_EQ(w11.GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(w11.GetComponent<MeshRenderer>(), nullptr);
}

TEST_F(SceneTest, OwnMaterialLeavesTheSharedOneAlone) {
    auto clean = std::make_shared<Material>("clean");
    MeshRenderer& a = w11.AddComponent<MeshRenderer>();
    MeshRenderer& b = w22.AddComponent<MeshRenderer>();
    a.SetMaterial(clean);
    b.SetMaterial(clean);
    // Asking for the own material gives this renderer a separate copy to write to, so the value
    // lands there, and neither the shared material nor b, which still uses it, changes.
    a.OwnMaterial().SetFloat("_ShineLocation", 0.5f);
    EXPECT_FLOAT_EQ(a.CurrentMaterial()->GetFloat("_ShineLocation"), 0.5f);
    EXPECT_FALSE(clean->HasFloat("_ShineLocation"));
    EXPECT_EQ(b.CurrentMaterial(), clean.get());
    a.SetMaterial(clean);  // a new shared material drops the own copy
    EXPECT_FALSE(a.HasOwnMaterial());
}

TEST_F(SceneTest, AnimationPlayerRemembersStatesInOrder) {
    AnimationPlayer& player = w11.AddComponent<AnimationPlayer>();
    player.states = {"rig|kayma", "rig|silme"};
    // Three frames run at 0, 1/64 and 2/64 s, so the clock stands at two steps when the states are
    // played. No frame passes between the two calls, yet the history must keep both.
    Frames(3);
    player.Play("rig|kayma");
    player.Play("rig|silme");
    EXPECT_EQ(player.CurrentState(), "rig|silme");
    EXPECT_DOUBLE_EQ(player.StateStartTime(), 2 * step);
    EXPECT_EQ(player.History(), (std::vector<std::string>{"rig|kayma", "rig|silme"}));
}

}  // namespace
}  // namespace telvanor
