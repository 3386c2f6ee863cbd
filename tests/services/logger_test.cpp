/*
 * Checks what the logger sends to the attribution, analytics and social clients, and how it counts
 * play time in the stored "inGameTime". A recording platform keeps the calls and the preferences,
 * while AppRun stands for one start of the app, so several runs on one device show what survives a
 * restart. The first frame sends the start events, stored play time decides whether a milestone
 * goes with them, and pausing or running on adds to that time for the next start. Logger::instance
 * is shared by the whole process, so one run must end before the next begins.
 */
#include "services/logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/recording_platform.h"
#include "platform/runtime.h"
#include "scene/flag_reset.h"

namespace telvanor {
namespace {

// Not a real key: 22 letters and digits, as the attribution client expects.
constexpr const char* TEST_KEY = "TestKey0123456789abcde";
constexpr double START_STAMP = 1709294400;  // RecordingPlatform::DEFAULT_UTC

// The fields are, in order, the developer key, the app id and the name of the callback object, as
// the start test sees them arrive at the attribution client.
ServiceSettings TestSettings() {
    return {TEST_KEY, "org.telvanor.test", "Logger"};
}

// The settings are assigned after the component exists but before any frame runs. This order
// matters: creation already claims Logger::instance, while the calls that use the settings go out
// in the first frame.
Logger& AddLogger(Scene& scene, const char* name = "Logger") {
    Logger& logger = scene.Create(name).AddComponent<Logger>();
    logger.settings = TestSettings();
    return logger;
}

// One run of the app on a device whose store lasts across runs: a runtime of its own, with
// a logger, whose scene starts in the first frame at game time 0.
class AppRun {
  public:
    explicit AppRun(Platform& platform) {
        runtime.SetPlatform(platform);
        logger = &AddLogger(runtime.GetScene());
        runtime.RunFrame(0.0);
    }
    // Frames at the given game time, or every quarter second (exact in binary) up to it.
    void Frame(double time) { runtime.RunFrame(time); }
    // Starts a quarter second after the current clock, so calls can follow one another: from
    // 59.75, FramesTo(60.0) runs exactly one frame. A target that is not on a quarter-second step
    // is not reached; the last frame falls before it.
    void FramesTo(double time) {
        for (double t = runtime.Clock().Time() + 0.25; t <= time; t += 0.25) {
            runtime.RunFrame(t);
        }
    }

    Runtime runtime;
    // Points into the runtime's scene, so it is valid only as long as this run.
    Logger* logger = nullptr;
};

class LoggerTest : public ::testing::Test {
  protected:
    RecordingPlatform device;

    void SetUp() override {
        ResetSharedFlags();
        device.device.SetAppVersion("12");
    }
    // The recorded calls as text, which the tests compare when the exact wording of a trace
    // matters; DesignEvents gives the names alone.
    std::vector<std::string> Lines() const { return device.services.log.Lines(); }
    // The design events sent, by name.
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const ServiceCall& call : device.services.log.Calls()) {
            if (call.operation == "design") {
                names.push_back(call.name);
            }
        }
        return names;
    }
};

TEST_F(LoggerTest, SceneStartSetsUpTheClientsAndSendsTheStartEventsInOrder) {
    device.clock.Advance(std::chrono::milliseconds(1999));  // the stamp truncates
    AppRun run(device.platform);
    run.FramesTo(5.0);  // later frames send nothing more

    // The order is part of the check: attribution gets its key and app id before it starts, and
    // analytics is initialized before the first event. The clock stands 1999 ms past the start
    // stamp, so the last event carries one more second, not two.
    const std::vector<ServiceCall> expected = {
        {Service::Attribution, "developerKey", TEST_KEY},
        {Service::Attribution, "appId", "org.telvanor.test"},
        {Service::Attribution, "start", TEST_KEY, {}, {{"callbackObject", "Logger"}}},
        {Service::Analytics, "initialize"},
        {Service::Analytics, "design", "app:version:12", 1.0},
        {Service::Analytics, "design", "app:appStart", START_STAMP + 1},
    };
    EXPECT_EQ(device.services.log.Calls(), expected);
    // The recorded calls do hold the key, as the comparison above shows; the text lines must leave
    // it out.
    for (const std::string& line : Lines()) {
        EXPECT_EQ(line.find(TEST_KEY), std::string::npos) << "the key shows in a trace";
    }
}

TEST_F(LoggerTest, EachStartReachesAtMostOnePlayTimeMilestoneBetweenSetUpAndVersion) {
    struct Case {
        std::int32_t inGameTime;
        int milestone;  // 0: none
    };
    // Pairs on both sides of each threshold: 299 reaches nothing and 300 reaches 300. Only the
    // highest milestone reached is sent, so 15000 seconds on a new device do not also bring 300,
    // 600, 3000 and 6000.
    const Case cases[] = {
        {0, 0},       {299, 0},     {300, 300},   {599, 300},    {600, 600},     {2999, 600},
        {3000, 3000}, {5999, 3000}, {6000, 6000}, {14999, 6000}, {15000, 15000}, {99999, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inGameTime);
        // A device of its own for each case, as a marker left by an earlier case would stop the
        // same milestone here.
        RecordingPlatform fresh;
        fresh.device.SetAppVersion("12");
        fresh.preferences.SetInt("inGameTime", c.inGameTime);
        { AppRun run(fresh.platform); }
        std::vector<std::string> lines = fresh.services.log.Lines();
        // Without a milestone there are six lines: three for attribution, then initialize, version
        // and start. A milestone adds one, at index 4, which pushes the version to index 5.
        ASSERT_EQ(lines.size(), c.milestone == 0 ? 6u : 7u);
        EXPECT_EQ(lines[3], "analytics initialize");
        std::vector<std::string> markers;
        // Collects the stored markers to show that just the milestone sent is marked; the lower
        // ones that were passed over leave no marker.
        for (const auto& [key, value] : fresh.preferences.Values()) {
            if (key.ends_with("logged")) {
                markers.push_back(key + "=" + std::to_string(value));
            }
        }
        if (c.milestone == 0) {
            EXPECT_TRUE(markers.empty());
        } else {
            const std::string m = std::to_string(c.milestone);
            EXPECT_EQ(lines[4], "analytics design app:gameTime" + m + " = 1");
            EXPECT_EQ(lines[5], "analytics design app:version:12 = 1");
            EXPECT_EQ(markers, std::vector<std::string>{m + "logged=1"});
        }
    }
}

// Each run sits in its own block so that its logger is gone before the next start; a logger
// created while another holds the instance removes itself. The preferences live in the device and
// carry over.
TEST_F(LoggerTest, AMilestoneIsSentOnceAcrossStartsAndTheNextOneStillComes) {
    device.preferences.SetInt("inGameTime", 450);
    { AppRun first(device.platform); }
    { AppRun second(device.platform); }
    device.preferences.SetInt("inGameTime", 700);
    device.preferences.SetInt("600logged", 0);  // a marker that exists stops it, whatever it holds
    { AppRun third(device.platform); }
    // The play time has passed 600 and 3000, and 3000 has no marker yet, so it is sent.
    device.preferences.SetInt("inGameTime", 3100);
    { AppRun fourth(device.platform); }

    const std::vector<std::string> sent = {
        "app:gameTime300",  "app:version:12", "app:appStart",  // first
        "app:version:12",   "app:appStart",                    // second: 300 already sent
        "app:version:12",   "app:appStart",                    // third: 600 marked
        "app:gameTime3000", "app:version:12", "app:appStart",  // fourth
    };
    EXPECT_EQ(DesignEvents(), sent);
}

TEST_F(LoggerTest, OnlyAVersionOfDigitsIsSent) {
    struct Case {
        const char* version;
        const char* sent;  // nullptr: nothing
    };
    // The version must be digits from start to end and fit a 32-bit integer: 2147483647 passes and
    // one more does not. It is sent as a number, so the leading zero of "012" is lost.
    const Case cases[] = {
        {"12", "analytics design app:version:12 = 1"},
        {"012", "analytics design app:version:12 = 1"},  // the number, in decimal
        {"2147483647", "analytics design app:version:2147483647 = 1"},
        {"1.2", nullptr},
        {"", nullptr},
        {"-3", nullptr},
        {"+3", nullptr},
        {" 12", nullptr},
        {"12a", nullptr},
        {"2147483648", nullptr},  // beyond a 32-bit integer
    };
    AppRun run(device.platform);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Drops the calls of the scene start and of the case before, so that an empty log means
        // this version sent nothing.
        device.services.log.Clear();
        device.device.SetAppVersion(c.version);
        run.logger->LogAppVersion();
        if (c.sent == nullptr) {
            EXPECT_TRUE(Lines().empty());
        } else {
            EXPECT_EQ(Lines(), std::vector<std::string>{c.sent});
        }
    }
}

TEST_F(LoggerTest, EveryOperationSendsItsCall) {
    struct Case {
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*call)(Logger&);
        const char* line;
    };
    // A value appears after the equals sign, and an optional one that was left out leaves no sign
    // at all. Extra fields stand in braces in alphabetical order. An empty screen name still keeps
    // its place, which gives the two colons in "click::buttonPlay".
    const Case cases[] = {
        {[](Logger& l) { l.LogGameTime(300); }, "analytics design app:gameTime300 = 1"},
        {[](Logger& l) { l.LogTimeSinceLastLevel(95); },
         "analytics design timeSinceLastLevel:floor12 = 95"},
        {[](Logger& l) { l.LogLevelPlayTime(40); }, "analytics design gameplayTime:floor12 = 40"},
        {[](Logger& l) { l.LogAchieveLevelEvent("floor12"); },
         "social appEvent fb_mobile_level_achieved = 0 {fb_level=floor12}"},
        {[](Logger& l) { l.LogUiInteraction("screenHome", "buttonPlay"); },
         "analytics design click:screenHome:buttonPlay = 1"},
        {[](Logger& l) { l.LogUiInteraction("", "buttonPlay"); },
         "analytics design click::buttonPlay = 1"},
        {[](Logger& l) { l.NewDesignEvent("tutorial:shown"); }, "analytics design tutorial:shown"},
        {[](Logger& l) { l.NewDesignEvent("tutorial:shown", 2.5f); },
         "analytics design tutorial:shown = 2.5"},
        {[](Logger& l) { l.NewProgressionEvent(ProgressionStatus::Start, "floor12"); },
         "analytics progression floor12 {status=Start}"},
        {[](Logger& l) { l.NewProgressionEvent(ProgressionStatus::Complete, "floor12", 7); },
         "analytics progression floor12 = 7 {status=Complete}"},
        {[](Logger& l) { l.NewProgressionEvent(ProgressionStatus::Start, "building2", "floor12"); },
         "analytics progression building2 {progression02=floor12, status=Start}"},
        {[](Logger& l) {
             l.NewProgressionEvent(ProgressionStatus::Fail, "building2", "floor12", 3);
         },
         "analytics progression building2 = 3 {progression02=floor12, status=Fail}"},
        {[](Logger& l) {
             // The first progression name becomes the event's name; the second and third become
             // the fields progression02 and progression03, and the score becomes the value.
             l.NewProgressionEvent(ProgressionStatus::Complete, "building2", "floor12", "try1", 9);
         },
         "analytics progression building2 = 9 {progression02=floor12, progression03=try1, "
         "status=Complete}"},
        {[](Logger& l) { l.NewBusinessEvent("USD", 99, "coins", "pack1", "shop"); },
         "analytics business pack1 = 99 {cartType=shop, currency=USD, itemType=coins}"},
        {[](Logger& l) {
             l.NewResourceEvent(ResourceFlow::Source, "gems", 2.5f, "reward", "chest");
         },
         "analytics resource chest = 2.5 {currency=gems, flow=source, itemType=reward}"},
        {[](Logger& l) { l.SetCustomId("player-7"); }, "analytics customId player-7"},
        {[](Logger& l) { l.SendSocialIdToAnalytics("1234"); }, "analytics socialId 1234"},
    };
    AppRun run(device.platform);
    // Supplies the "floor12" in the two time events, whose calls pass only seconds.
    device.preferences.SetInt("currentLevel", 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        device.services.log.Clear();
        c.call(*run.logger);
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(LoggerTest, TheTimeEventsNameTheLevelStoredAtTheCall) {
    AppRun run(device.platform);
    device.services.log.Clear();
    device.preferences.SetInt("currentLevel", 12);
    run.logger->LogLevelPlayTime(40);
    // Changed between calls on the same logger: a level remembered from the first call would still
    // give floor12 here.
    device.preferences.SetInt("currentLevel", 13);
    run.logger->LogTimeSinceLastLevel(5);
    run.logger->LogLevelPlayTime(30);
    EXPECT_EQ(DesignEvents(),
              (std::vector<std::string>{"gameplayTime:floor12", "timeSinceLastLevel:floor13",
                                        "gameplayTime:floor13"}));
}

// An analytics client whose every request fails.
class FailingAnalyticsClient final : public AnalyticsClient {
  public:
    void Initialize() override { Fail(); }
    void SendDesignEvent(std::string_view, std::optional<double>) override { Fail(); }
    void SendProgressionEvent(ProgressionStatus, const std::vector<std::string>&,
                              std::optional<int>) override {
        Fail();
    }
    void SendBusinessEvent(std::string_view, int, std::string_view, std::string_view,
                           std::string_view) override {
        Fail();
    }
    void SendResourceEvent(ResourceFlow, std::string_view, double, std::string_view,
                           std::string_view) override {
        Fail();
    }
    void SetCustomId(std::string_view) override { Fail(); }
    void SetSocialId(std::string_view) override { Fail(); }

  private:
    // Each override ends here, and the thrown type is the one the test below expects from the
    // calls that let failures through.
    [[noreturn]] static void Fail() { throw std::runtime_error("analytics unavailable"); }
};

TEST_F(LoggerTest, TheShapedEventsDropTheirFailuresThePassThroughsDoNot) {
    FailingAnalyticsClient failing;
    RecordingPlatform& d = device;
    // The recording device's parts in the order of Platform's fields, with the failing client in
    // the analytics place. The rest still works, so an exception can be traced to analytics.
    Platform platform{d.input,
                      d.audio,
                      d.device,
                      d.log,
                      d.preferences,
                      d.clock,
                      d.random,
                      failing,
                      d.services.attribution,
                      d.services.social,
                      d.notifications};
    // Declared after the failing client and the platform, so it is destroyed before them.
    Runtime runtime;
    runtime.SetPlatform(platform);
    // No frame runs in this test, so the scene start does not send its own events through the
    // failing client; the calls below are made directly.
    Logger& logger = AddLogger(runtime.GetScene());

    EXPECT_NO_THROW(logger.LogAppVersion());
    EXPECT_NO_THROW(logger.LogGameTime(300));
    EXPECT_NO_THROW(logger.LogTimeSinceLastLevel(5));
    EXPECT_NO_THROW(logger.LogLevelPlayTime(5));
    EXPECT_NO_THROW(logger.LogUiInteraction("screenHome", "buttonPlay"));
    // The general calls hand their failure to the caller, so code that uses them must be ready for
    // an exception, unlike with the five calls above.
    EXPECT_THROW(logger.NewDesignEvent("tutorial:shown"), std::runtime_error);
    EXPECT_THROW(logger.NewProgressionEvent(ProgressionStatus::Start, "floor1"),
                 std::runtime_error);
}

TEST_F(LoggerTest, ASecondLoggerRemovesItsOwnObjectAndSendsNothing) {
    Runtime runtime;
    runtime.SetPlatform(device.platform);
    Scene& scene = runtime.GetScene();
    // The first logger takes the instance as soon as it is added, before any frame; the second one
    // finds it taken.
    Logger& first = AddLogger(scene, "Logger");
    AddLogger(scene, "Logger (copy)");
    EXPECT_EQ(Logger::instance, &first);
    ASSERT_NE(scene.Find("Logger (copy)"), nullptr);  // gone at the end of the frame

    runtime.RunFrame(0.0);
    EXPECT_EQ(scene.Find("Logger (copy)"), nullptr);
    EXPECT_NE(scene.Find("Logger"), nullptr);
    EXPECT_EQ(Logger::instance, &first);

    // One created later in the run goes the same way, at the end of the next frame.
    AddLogger(scene, "Logger (late)");
    runtime.RunFrame(1.0);
    EXPECT_EQ(scene.Find("Logger (late)"), nullptr);
    EXPECT_EQ(Logger::instance, &first);
    // Three loggers have been created by now, yet the start events appear once, so neither of the
    // two extra ones sent them before it was removed.
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"app:version:12", "app:appStart"}));

    // Once the logger is gone, a new one takes its place.
    scene.Destroy(first.Object());
    runtime.RunFrame(2.0);
    // The instance must be null and not point to the destroyed logger, or the next one would take
    // itself for a duplicate and be removed.
    EXPECT_EQ(Logger::instance, nullptr);
    Logger& next = AddLogger(scene, "Logger (next)");
    EXPECT_EQ(Logger::instance, &next);
    // A frame has to pass before the check, because a rejected logger would still be found in the
    // scene until the end of that frame.
    runtime.RunFrame(3.0);
    EXPECT_NE(scene.Find("Logger (next)"), nullptr);
}

// "inGameTime" after each step of a run that starts at game time 0.
TEST_F(LoggerTest, PlayTimeCountsForegroundSecondsWithoutLosingOrRepeatingAny) {
    // FRAME runs one frame at the given time, which may jump far ahead; FRAMES_TO fills the way
    // there with quarter-second frames. PAUSE and RESUME run no frame, so the clock stays where
    // the last one left it.
    enum Kind { FRAME, FRAMES_TO, PAUSE, RESUME };
    struct Step {
        Kind kind;
        double time;  // FRAME and FRAMES_TO
        std::int32_t inGameTime;
    };
    struct Script {
        const char* name;
        std::vector<Step> steps;
    };
    // Whole seconds are stored and the fraction is carried. In the second script the pause at
    // 130.5 stores 10 of the 10.5 seconds since 120; counting restarts at the 400.0 frame, so
    // 459.25 gives 0.5 + 59.25 = 59.75, still under a minute, and 459.5 gives 60. In the third,
    // the frame at 210 restarts the count, so 240 adds 30 and the time from 30 to 210 is left out.
    const Script scripts[] = {
        {"a pause adds the seconds since the start; the fraction waits for the next addition",
         {{FRAME, 12.75, 1000},
          {PAUSE, 0, 1012},
          {PAUSE, 0, 1012},  // a second pause adds nothing
          {RESUME, 0, 1012},
          {FRAME, 500.0, 1012},  // the clock ran on while paused: counting restarts here
          {FRAME, 500.5, 1012},
          {PAUSE, 0, 1013}}},  // 0.75 + 0.5 = 1.25 s
        {"a minute of running adds 60 by itself, and a later pause only the rest",
         {{FRAMES_TO, 59.75, 1000},
          {FRAMES_TO, 60.0, 1060},
          {FRAMES_TO, 119.75, 1060},
          {FRAMES_TO, 120.0, 1120},
          {FRAMES_TO, 130.5, 1120},
          {PAUSE, 0, 1130},
          {RESUME, 0, 1130},
          {FRAME, 400.0, 1130},
          {FRAMES_TO, 459.25, 1130},
          {FRAMES_TO, 459.5, 1190}}},  // 0.5 carried + 59.5
        {"frames that run while paused are not play",
         {{FRAME, 30.0, 1000},
          {PAUSE, 0, 1030},
          {FRAMES_TO, 200.0, 1030},
          {RESUME, 0, 1030},
          {FRAME, 210.0, 1030},
          {FRAME, 240.0, 1030},
          {PAUSE, 0, 1060}}},
        {"a resume without a frame before the next pause adds nothing",
         {{FRAME, 10.5, 1000},
          {PAUSE, 0, 1010},
          {RESUME, 0, 1010},
          {PAUSE, 0, 1010},
          {RESUME, 0, 1010},
          {FRAME, 50.0, 1010},
          {FRAME, 52.0, 1010},
          {PAUSE, 0, 1012}}},  // 0.5 carried + 2 s: 2.5
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        RecordingPlatform fresh;
        // Starting from 1000 and not 0 shows that play time is added to the stored total and does
        // not replace it.
        fresh.preferences.SetInt("inGameTime", 1000);
        AppRun run(fresh.platform);
        for (const Step& step : script.steps) {
            switch (step.kind) {
                case FRAME:
                    run.Frame(step.time);
                    break;
                case FRAMES_TO:
                    run.FramesTo(step.time);
                    break;
                case PAUSE:
                    run.runtime.SetPaused(true);
                    break;
                case RESUME:
                    run.runtime.SetPaused(false);
                    break;
            }
            // Checked after each step, so a second counted too early or twice is reported where it
            // happens, even if a later step would make the total right again.
            EXPECT_EQ(fresh.preferences.GetInt("inGameTime"), step.inGameTime)
                << "after the step at " << run.runtime.Clock().Time() << " s";
        }
    }
}

TEST_F(LoggerTest, PlayTimeReachesTheMilestonesOfTheNextStart) {
    device.preferences.SetInt("inGameTime", 0);
    {
        AppRun run(device.platform);
        // Five full minutes are added while running, which makes 300. The pause finds just the
        // remaining 0.25 seconds, so the stored total stays at 300, exactly on the first
        // milestone.
        run.FramesTo(300.25);
        run.runtime.SetPaused(true);
    }
    EXPECT_EQ(device.preferences.GetInt("inGameTime"), 300);
    // Removes the first run's events, so the first design event left comes from the second start.
    device.services.log.Clear();
    { AppRun next(device.platform); }
    EXPECT_EQ(DesignEvents()[0], "app:gameTime300");
}

TEST_F(LoggerTest, TheTimeSinceTheLastLevelNeedsTheLevelBeforeToHaveEnded) {
    const std::int32_t now = 1'709'300'000;
    device.preferences.SetInt("11endTime", now - 95);
    device.preferences.SetInt("12endTime", now);  // the finish path has just stamped level 12
    // Level 12 is measured from the end of level 11, which gives 95. Reading its own end time,
    // stamped just now, would give 0.
    EXPECT_EQ(SecondsSinceLastLevel(device.preferences, 12, now), 95);
    // A missing end time gives no value instead of 0, so a caller can tell an unknown gap from one
    // of no length.
    EXPECT_EQ(SecondsSinceLastLevel(device.preferences, 11, now), std::nullopt);  // no "10endTime"
    EXPECT_EQ(SecondsSinceLastLevel(device.preferences, 1, now), std::nullopt);
}

}  // namespace
}  // namespace telvanor
