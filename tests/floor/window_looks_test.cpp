/*
 * Checks how windows get their looks: the clean or dirt material given at scene start, the change
 * to clean when the contact sphere touches a window, and the band that shineRoutine moves over a
 * pane. The scenes extend FloorScene, so a test case starts with its own runtime and recording
 * platform. Place, finished flags and windows are set before the first frame, because that frame
 * runs scene start. Looks are told apart by material address, not by name.
 */
#include "floor/window_looks.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "floor/floor_scene.h"
#include "platform/animation.h"

namespace telvanor {
namespace {

using testing::FloorScene;

// A random source that hands out scripted values in turn and records what was asked.
class ScriptedRandom final : public Random {
  public:
    // Must hold at least one value before the first draw, since the index is taken modulo its
    // size.
    std::vector<int> values;
    std::vector<std::pair<int, int>> asked;

    int UniformInt(int lowest, int highest) override {
        // Recording comes first, so asked.size() - 1 is this call's own index: with seven values
        // the eighth call reads 7 % 7 = 0 again. The range is noted but not applied to the value.
        asked.emplace_back(lowest, highest);
        return values[(asked.size() - 1) % values.size()];
    }
};

struct LooksScene : FloorScene {
    std::shared_ptr<Material> clean = std::make_shared<Material>("clean");
    Assigner& assigner = scene.Create("assigner").AddComponent<Assigner>();

    explicit LooksScene(std::uint64_t seed = RecordingPlatform::DEFAULT_SEED) : FloorScene(seed) {
        assigner.clean = clean;
        for (int k = 0; k < 8; ++k) {  // one more than is drawn from
            assigner.dirty.push_back(std::make_shared<Material>("dirt" + std::to_string(k)));
        }
        SetPlace(1, 3);
    }
    // Which dirt look a window shows: 0 to 7, or -1 for any other look.
    int DirtOf(const GameObject& window) const {
        // Addresses are compared, so an untouched sceneLook gives -1, and so would a private copy
        // of a dirt look.
        for (std::size_t k = 0; k < assigner.dirty.size(); ++k) {
            if (LookOf(window) == assigner.dirty[k].get()) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }
};

// Lists the active objects under a floor that have a renderer, in the order the scene walks them;
// the first test needs that order to match windows to draws. Inactive windows are left out and
// have to be checked separately.
std::vector<GameObject*> Windows(const GameObject& floor) {
    std::vector<GameObject*> windows;
    for (GameObject* object : Scene::ActiveDescendants(floor)) {
        if (object->GetComponent<MeshRenderer>() != nullptr) {
            windows.push_back(object);
        }
    }
    return windows;
}

// Seven windows on floors 1 and 2 must end up clean, and nine must draw dirt: four on floor 3,
// three on floor 4 and two on floor 1001. With seven scripted values the nine draws give 0 to 6,
// then 0 and 1.
TEST(AssignerTest, FinishedFloorsShowCleanAndEveryOtherDirtyWindowDrawsItsDirt) {
    LooksScene s;
    ScriptedRandom random;
    random.values = {0, 1, 2, 3, 4, 5, 6};
    Platform platform = s.device.platform;
    // Swaps the random source alone. Preferences stay the device's own, so the finished flags
    // written below through s.device still reach Assigner.
    Platform scripted{platform.input,  platform.audio,        platform.device,
                      platform.log,    platform.preferences,  platform.clock,
                      random,          platform.analytics,    platform.attribution,
                      platform.social, platform.notifications};
    s.runtime.SetPlatform(scripted);

    GameObject& first = s.AddFloor(1, {"dd", "dc"});
    GameObject& second = s.AddFloor(2, {"ddd"});
    GameObject& broken = s.AddWindow(second, 2, 1, "brokenWindow");
    GameObject& asleep = s.AddWindow(second, 2, 2, "dirtyWindow");
    asleep.SetActive(false);
    GameObject& current = s.AddFloor(3, {"dddd"});
    GameObject& notQuite = s.AddFloor(4, {"ddd"});
    GameObject& epic = s.AddFloor(1001, {"dd"});
    s.device.preferences.SetInt(keys::FinishedFloor(1), 1);
    s.device.preferences.SetInt(keys::FinishedFloor(2), 1);
    s.device.preferences.SetInt(keys::FinishedFloor(4), 2);     // only 1 means finished
    s.device.preferences.SetInt(keys::FinishedFloor(1001), 1);  // never read
    s.Frame();

    for (const GameObject* floor : {&first, &second}) {
        for (const GameObject* window : Windows(*floor)) {
            if (window == &broken) {
                continue;
            }
            EXPECT_EQ(window->Tag(), "cleanWindow") << window->Name();
            EXPECT_EQ(FloorScene::LookOf(*window), s.clean.get()) << window->Name();
        }
    }
    // Only the two exact window tags are shown clean; inactive windows are not seen.
    EXPECT_EQ(broken.Tag(), "brokenWindow");
    EXPECT_EQ(FloorScene::LookOf(broken), s.sceneLook.get());
    EXPECT_EQ(asleep.Tag(), "dirtyWindow");
    EXPECT_EQ(FloorScene::LookOf(asleep), s.sceneLook.get());

    // The rest are drawn for in the scene's order, one draw from 0 to 6 each.
    std::vector<GameObject*> drawn = Windows(current);
    for (const GameObject* floor : {&notQuite, &epic}) {
        const std::vector<GameObject*> more = Windows(*floor);
        drawn.insert(drawn.end(), more.begin(), more.end());
    }
    // Nine calls for nine windows also shows that the windows on finished floors use up no draw.
    ASSERT_EQ(random.asked.size(), drawn.size());
    for (const auto& range : random.asked) {
        EXPECT_EQ(range, std::make_pair(0, 6));
    }
    std::set<int> shown;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i]->Tag(), "dirtyWindow");
        EXPECT_EQ(s.DirtOf(*drawn[i]), static_cast<int>(i % 7)) << i;
        shown.insert(s.DirtOf(*drawn[i]));
    }
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(AssignerTest, DirtComesFromTheSeededRandomSource) {
    const auto dirtPattern = [](std::uint64_t seed) {
        LooksScene s(seed);
        GameObject& floor = s.AddFloor(1, {"ddddddd", "ddddddd", "ddddddd", "ddddddd"});
        s.Frame();
        std::vector<int> pattern;
        for (const GameObject* window : Windows(floor)) {
            pattern.push_back(s.DirtOf(*window));
        }
        return pattern;
    };
    const std::vector<int> one = dirtPattern(1);
    EXPECT_EQ(dirtPattern(1), one);
    EXPECT_NE(dirtPattern(2), one);
    // That all seven looks turn up among the 28 windows rests on seed 1; a change to the generator
    // or to the draws made before these can alter the pattern.
    const std::set<int> shown(one.begin(), one.end());
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));  // never the eighth look
}

TEST(AssignerTest, UnfinishedFloorsShowDirtAgainWhateverTheSceneHeld) {
    LooksScene s;
    GameObject& floor = s.AddFloor(3, {"dd"});
    s.Frame();
    for (const GameObject* window : Windows(floor)) {
        EXPECT_EQ(window->Tag(), "dirtyWindow");
        // A window that Assigner passed over would still show sceneLook and give -1, so the lower
        // bound proves that dirt was put on.
        EXPECT_GE(s.DirtOf(*window), 0);
        EXPECT_LE(s.DirtOf(*window), 6);
    }
}

// The contact sphere, moved by a rigid body, with OnSphereController, a particle template
// and windows spread over floor 1 so that the sphere touches one at a time.
struct ContactScene : FloorScene {
    std::shared_ptr<Material> clean = std::make_shared<Material>("clean");
    GameObject& sphere = scene.Create("sphere");
    GameObject& particleTemplate = scene.Create("cleanPartic");
    OnSphereController& sponge = sphere.AddComponent<OnSphereController>();
    // Windows 1,1 to 1,4 stand at (2, 22, 0) to (8, 22, 0): floor 1 is raised by 20 and row 1 by 2
    // more.
    GameObject& floor = AddFloor(1, {"dddd"});

    ContactScene() {
        SetPlace(1, 1);
        SphereCollider& ball = sphere.AddComponent<SphereCollider>();
        ball.radius = 0.25f;
        ball.SetTrigger(true);
        sphere.AddComponent<RigidBody>();
        particleTemplate.AddComponent<ParticleSystem>();
        particleTemplate.GetTransform().SetPosition({-50.0f, 0.0f, 0.0f});
        sponge.clean = clean;
        sponge.cleanPartic = &particleTemplate;
        Park();
        Frame();  // scene start: four windows in building 1, a quarter each
    }
    void Park() { sphere.GetTransform().SetPosition({100.0f, 100.0f, 100.0f}); }
    // One frame in contact, then one away, so that touching the same window again counts as a new
    // contact. The sphere is parked on return, and two frames have passed.
    void Touch(const GameObject& window) {
        sphere.GetTransform().SetPosition(window.GetTransform().Position());
        Frame();
        Park();
        Frame();
    }
    GameObject& Window(std::string_view name) { return *scene.Find(name); }
};

// Each refused case differs from the accepted one in a single point: the column, a tag that is
// already clean, or one extra letter that a prefix match would let through.
TEST(OnSphereControllerTest, OnlyTheDirtyWindowOneOneIsCleaned) {
    struct Case {
        const char* name;
        const char* tag;
        bool cleans;
    };
    const Case cases[] = {
        {"1,2", "dirtyWindow", false},
        {"1,1", "cleanWindow", false},
        {"1,1", "dirtyWindows", false},
        {"1,1", "dirtyWindow", true},
    };
    for (const Case& c : cases) {
        ContactScene s;
        GameObject& window = s.Window(c.name);
        // The tag changes after scene start has counted four windows, so one cleaned window still
        // adds 1 / 4 = 0.25 to the bar.
        window.SetTag(c.tag);
        const std::size_t objects = s.scene.ObjectCount();
        s.Touch(window);
        if (c.cleans) {
            EXPECT_EQ(window.Tag(), "cleanWindow");
            EXPECT_EQ(FloorScene::LookOf(window), s.clean.get());
            EXPECT_EQ(s.sliderFill.fillAmount, 0.25f);
            EXPECT_EQ(s.head.Object().GetTransform().LocalPosition().x, -100.0f);
            EXPECT_EQ(s.scene.ObjectCount(), objects + 1);  // the burst
        } else {
            EXPECT_EQ(window.Tag(), c.tag) << c.name << " " << c.tag;
            EXPECT_EQ(FloorScene::LookOf(window), s.sceneLook.get()) << c.name << " " << c.tag;
            EXPECT_EQ(s.sliderFill.fillAmount, 0.0f) << c.name << " " << c.tag;
            EXPECT_EQ(s.scene.ObjectCount(), objects) << c.name << " " << c.tag;
        }
    }
}

TEST(OnSphereControllerTest, CleaningBurstsParticlesForThreeSecondsAndMovesTheBarOnce) {
    ContactScene s;
    GameObject& window = s.Window("1,1");
    // Touch is not used here, because its second frame would move the clock past the moment of
    // cleaning, which the burst's start time is compared with.
    s.sphere.GetTransform().SetPosition(window.GetTransform().Position());
    s.Frame();
    const double cleanedAt = s.Now();
    ASSERT_EQ(window.Tag(), "cleanWindow");

    std::vector<GameObject*> bursts;
    for (GameObject* root : s.scene.Roots()) {
        if (root->Name() == "cleanPartic" && root != &s.particleTemplate) {
            bursts.push_back(root);
        }
    }
    ASSERT_EQ(bursts.size(), 1u);
    const GameObject& burst = *bursts.front();
    const ParticleSystem* particles = burst.GetComponent<ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_EQ(particles->PlayStartTime(), cleanedAt);
    EXPECT_FALSE(s.particleTemplate.GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(burst.GetTransform().Position(),
              window.GetTransform().Position() + glm::vec3(0.0f, 0.0f, -0.5f));

    // Leaving and touching the now clean window again does nothing more.
    s.Park();
    s.Frame();
    s.Touch(window);
    EXPECT_EQ(s.sliderFill.fillAmount, 0.25f);

    const std::size_t withBurst = s.scene.ObjectCount();
    // Stops on the last frame before the burst is due. Steps of 1/64 s are exact in binary:
    // cleaning at 1/64 s puts the end at 193/64 s, the loop halts at 192/64 s, and the next frame
    // lands on the end itself.
    while (s.Now() + s.step < cleanedAt + 3.0) {
        s.Frame();
    }
    EXPECT_EQ(s.scene.ObjectCount(), withBurst);  // still there just before 3 s
    s.Frame();
    EXPECT_DOUBLE_EQ(s.Now(), cleanedAt + 3.0);
    EXPECT_EQ(s.scene.ObjectCount(), withBurst - 1);
}

// Starts shines, as the finish step does, and samples "_ShineLocation" after every frame.
struct ShineScene : FloorScene {
    std::shared_ptr<Material> clean = std::make_shared<Material>("clean");
    GameObject& floor = AddFloor(1, {"cc"});
    Component& finisher = camera.AddComponent<Component>();

    ShineScene() {
        SetPlace(1, 1);
        // This scene has no Assigner, so the panes get their clean look here. They share one
        // material, which lets the last test see whether a shine on one window reaches the other.
        for (GameObject* window : Windows(floor)) {
            window->GetComponent<MeshRenderer>()->SetMaterial(clean);
        }
        Frame();
    }
    MeshRenderer& Pane(std::string_view name) {
        return *scene.Find(name)->GetComponent<MeshRenderer>();
    }
    // Every value written to "_ShineLocation", one per frame, until the shine ends.
    std::vector<float> Run(const Material& mat) {
        std::vector<float> writes;
        // The limit of 1000 frames turns a shine that never ends into a failed check instead of a
        // hang.
        for (int frame = 0; frame < 1000 && runtime.Sequences().WaitingCount() > 0; ++frame) {
            Frame();
            // A value is noted when it differs from the last one, so frames without a write add
            // nothing. Two writes within one frame would show up as a gap of twice the offset.
            if (mat.HasFloat("_ShineLocation") &&
                (writes.empty() || writes.back() != mat.GetFloat("_ShineLocation"))) {
                writes.push_back(mat.GetFloat("_ShineLocation"));
            }
        }
        return writes;
    }
};

TEST(ShineRoutineTest, SweepsFromZeroToJustBelowOnePointOne) {
    struct Case {
        float duration;
        double step;
        std::size_t writes;  // 0: not pinned
    };
    // A step is 0.01 / duration, so 0.3 gives 1/30, and 34 writes are zero plus 33 steps. In exact
    // arithmetic the 33rd step lands on 1.1 itself; float rounding keeps it just below, and adding
    // up in another way could lose that write. The other durations also meet 1.1 on a whole step,
    // the 11th and the 110th, and their counts are left open.
    const Case cases[] = {
        {0.3f, 1.0 / 64.0, 34},
        {0.3f, 1.0 / 60.0, 34},
        {0.1f, 1.0 / 60.0, 0},
        {1.0f, 1.0 / 64.0, 0},
    };
    for (const Case& c : cases) {
        ShineScene s;
        s.step = c.step;
        Material& mat = s.Pane("1,1").OwnMaterial();
        s.finisher.StartSequence(shineRoutine(mat, c.duration));
        // The width is set at once; the band is first written after the first wait.
        EXPECT_FLOAT_EQ(mat.GetFloat("_ShineWidth"), 0.08f);
        EXPECT_FALSE(mat.HasFloat("_ShineLocation"));

        const std::vector<float> writes = s.Run(mat);
        ASSERT_FALSE(writes.empty()) << c.duration;
        EXPECT_EQ(writes.front(), 0.0f) << c.duration;
        const float offset = 0.01f / c.duration;
        for (std::size_t i = 1; i < writes.size(); ++i) {
            EXPECT_NEAR(writes[i] - writes[i - 1], offset, 1e-5f) << c.duration << " " << i;
        }
        // These two checks pin the end: the last value is under 1.1 and one more offset would
        // reach it, so the sweep neither stops early nor runs over.
        EXPECT_LT(writes.back(), 1.1f) << c.duration;
        EXPECT_GE(writes.back() + offset, 1.1f) << c.duration;
        if (c.writes != 0) {
            EXPECT_EQ(writes.size(), c.writes) << c.duration;
        }
        EXPECT_EQ(s.runtime.Sequences().WaitingCount(), 0u);
        // The band stays where it last stood.
        s.Frames(3);
        EXPECT_EQ(mat.GetFloat("_ShineLocation"), writes.back());
    }
}

TEST(ShineRoutineTest, EachWindowShinesOnItsOwnMaterial) {
    ShineScene s;
    MeshRenderer& shining = s.Pane("1,1");
    MeshRenderer& other = s.Pane("1,2");
    s.finisher.StartSequence(shineRoutine(shining.OwnMaterial(), FINISH_SHINE_DURATION));
    s.Run(shining.OwnMaterial());
    EXPECT_TRUE(shining.OwnMaterial().HasFloat("_ShineLocation"));
    // Asks HasOwnMaterial, because calling OwnMaterial on this pane could itself give it one and
    // spoil the check.
    EXPECT_FALSE(other.HasOwnMaterial());
    EXPECT_EQ(other.CurrentMaterial(), s.clean.get());
    EXPECT_TRUE(s.clean->Floats().empty());
}

}  // namespace
}  // namespace telvanor
