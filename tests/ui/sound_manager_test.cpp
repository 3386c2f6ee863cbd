/*
 * Checks which clip each sound effect plays, on which audio source, and that the stored "sound"
 * setting gates it. The fixture wires a SoundManager to three sources and a recording device; the
 * tests call effects directly, without running a frame, and compare what the device recorded.
 */
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

#include "host/recording_platform.h"
#include "platform/runtime.h"

namespace telvanor {
namespace {

class SoundManagerTest : public ::testing::Test {
  protected:
    // Declared before the runtime so that it is destroyed after it: the runtime is given this
    // device's platform in SetUp.
    RecordingPlatform device;
    Runtime runtime;
    SoundManager* sounds = nullptr;

    void SetUp() override {
        runtime.SetPlatform(device.platform);
        Scene& scene = runtime.GetScene();
        GameObject& camera = scene.Create("Main Camera");
        sounds = &camera.AddComponent<SoundManager>();
        // Each clip is named after its field, so a recorded name shows which field the effect
        // read. The fields for silent effects are filled too, so silence can't come from a missing
        // clip.
        sounds->makara = {"makara"};
        sounds->floorCompleted = {"floorCompleted"};
        sounds->emptyfloorCompleted = {"emptyfloorCompleted"};
        sounds->buildingCompleted = {"buildingCompleted"};
        sounds->betweenFloors = {"betweenFloors"};
        sounds->movementMan = {"movementMan"};
        sounds->obstacleMan = {"obstacleMan"};
        sounds->source1 = &scene.Create("source1").AddComponent<AudioSource>();
        sounds->source2 = &scene.Create("source2").AddComponent<AudioSource>();
        sounds->source3 = &scene.Create("source3").AddComponent<AudioSource>();
        sounds->source1->volume = 0.4f;
        device.preferences.SetInt("sound", 1);
    }
    // Joins each recorded play as source:clip, in recorded order, such as
    // "source2:floorCompleted", so one string checks both routing and clip.
    std::vector<std::string> Played() const {
        std::vector<std::string> lines;
        for (const PlayedClip& p : device.audio.Played()) {
            lines.push_back(p.source + ":" + p.clip);
        }
        return lines;
    }
};

TEST_F(SoundManagerTest, EachEffectPlaysItsClipOnItsSource) {
    struct Case {
        void (*effect)(SoundManager&);
        const char* played;  // "" for a silent effect
    };
    const Case cases[] = {
        {[](SoundManager& s) { s.Source2BetweenFlors(); }, "source2:betweenFloors"},
        {[](SoundManager& s) { s.Source2Obstacle(); }, ""},
        {[](SoundManager& s) { s.Source2Floor(); }, "source2:floorCompleted"},
        {[](SoundManager& s) { s.Source2Movement(); }, ""},
        {[](SoundManager& s) { s.Source1Movement(); }, "source1:makara"},
        {[](SoundManager& s) { s.Source2EmptyFloor(); }, "source1:emptyfloorCompleted"},
        {[](SoundManager& s) { s.Source2Building(); }, "source2:buildingCompleted"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's plays, so the comparison below sees this effect alone.
        device.audio.Clear();
        c.effect(*sounds);
        if (*c.played == '\0') {
            EXPECT_TRUE(Played().empty());
        } else {
            EXPECT_EQ(Played(), std::vector<std::string>{c.played});
        }
    }
    sounds->Source2EmptyFloor();
    EXPECT_FLOAT_EQ(device.audio.Played().back().volume, 0.4f);  // source1's own settings
}

TEST_F(SoundManagerTest, OnlyAStoredOneLetsSoundThroughReadOnEveryCall) {
    for (int value : {0, 2, -1}) {
        device.preferences.SetInt("sound", value);
        sounds->Source1Movement();
    }
    // One check after the loop covers 0, 2 and -1, since nothing clears the record between them.
    EXPECT_TRUE(Played().empty());
    device.preferences.SetInt("sound", 1);
    sounds->Source1Movement();
    sounds->Source1Movement();  // one-shots overlap: both play
    EXPECT_EQ(Played().size(), 2u);
}

}  // namespace
}  // namespace telvanor
