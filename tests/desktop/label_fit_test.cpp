// Every label the game can show fits the shape it is written on, at every screen size from
// 240 x 427 up: the numbers and "Epic" in the progress bar's circles, every title of the win
// dialog, its lines and its button's captions, the privacy button's caption. Each text is
// put on its label in the real scene, the frame composed by the looks, and the text drawn as
// the GL backend draws it (fitted to its room, in the window's font): the drawn text stays
// inside its room, and the room inside the label's circle or panel. And in every language the
// game ships, on the smallest screen: each label's every translation fits its room, shrunk to
// no less than SMALLEST_SHARE of the size the English text is drawn at, so that no language
// needs a text shrunk out of reading.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "desktop/sdl_text.h"
#include "gl/text_raster.h"
#include "platform/game_object.h"
#include "platform/messages.h"
#include "platform/ui.h"
#include "render/scene_looks.h"
#include "rules/catalogue.h"
#include "rules/progress_bar_rule.h"
#include "rules/win_dialog_rule.h"
#include "sim/sim_session.h"

namespace telvanor {
namespace {

GameObject* Named(GameObject& root, std::string_view name) {
    if (root.Name() == name) {
        return &root;
    }
    for (GameObject* child : root.Children()) {
        if (GameObject* found = Named(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Every text each label can take.
struct LabelTexts {
    const char* label;
    const char* shownWith;  // an object to switch on while it shows, or none
    std::vector<std::string> texts;
};

std::vector<LabelTexts> EveryLabel() {
    std::vector<std::string> begins;
    std::vector<std::string> ends;
    std::vector<int> buildings;
    for (const catalogue::Building& b : catalogue::Buildings()) {
        buildings.push_back(b.number);
    }
    for (const catalogue::EpicDetour& d : catalogue::EpicDetours()) {
        buildings.push_back(d.building);
    }
    for (const int building : buildings) {
        const ProgressBarLooks bar = ProgressBarFor(building);
        begins.push_back(bar.beginLabel);
        ends.push_back(bar.endLabel);
    }
    std::vector<std::string> titles;
    for (const int floor : catalogue::AllFloors()) {
        const WinDialogLooks dialog = WinDialogFor(floor);
        if (dialog.showsTitle) {
            titles.push_back(dialog.title);
        }
    }
    return {{.label = "beginText", .shownWith = nullptr, .texts = begins},
            {.label = "endText", .shownWith = nullptr, .texts = ends},
            {.label = "winText", .shownWith = "winDialog", .texts = titles},
            {.label = "dialogTxt", .shownWith = "winDialog", .texts = {"Completed!", "Unlocked!"}},
            {.label = "dialogBtnTxt", .shownWith = "winDialog", .texts = {"Next", "Go"}},
            {.label = "privacyLabel", .shownWith = nullptr, .texts = {"Privacy Policy"}}};
}

// The game on a screen of this size, 3 s into its home screen, and the looks that compose it.
struct Screen {
    Screen(int width, int height) : view(render::ViewIn(width, height)), session(Options(view)) {
        session.Wait(3.0);
    }
    static SimOptions Options(const render::PixelRect& view) {
        SimOptions options;
        options.floors = ShippedFloorLayouts();
        options.screenWidth = view.width;
        options.screenHeight = view.height;
        return options;
    }
    float PixelsPerUnit() const {
        return static_cast<float>(view.width) / render::CANVAS_UNITS_WIDE;
    }

    render::PixelRect view;
    SimSession session;
    render::SceneLooks looks;
};

TEST(LabelFitTest, EveryLabelFitsItsShapeAtEverySize) {
    SdlTextRasteriser font;
    const std::vector<LabelTexts> labels = EveryLabel();
    for (const auto& [width, height] :
         {std::pair{240, 427}, std::pair{270, 480}, std::pair{360, 640}, std::pair{540, 960},
          std::pair{1080, 2400}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Screen screen(width, height);
        SimSession& session = screen.session;
        GameObject& canvas = *session.Game().canvas;
        render::SceneLooks& looks = screen.looks;
        const float pixelsPerUnit = screen.PixelsPerUnit();
        for (const LabelTexts& label : labels) {
            GameObject* object = Named(canvas, label.label);
            ASSERT_NE(object, nullptr) << label.label;
            if (label.shownWith != nullptr) {
                Named(canvas, label.shownWith)->SetActive(true);
            }
            Text& text = *object->GetComponent<Text>();
            for (const std::string& shown : label.texts) {
                if (shown.empty()) {
                    continue;
                }
                SCOPED_TRACE(std::string(label.label) + " \"" + shown + "\"");
                text.text = shown;
                const render::Frame& frame = looks.Compose(
                    session.GetRuntime(), session.Game().mainCamera, &canvas, width, height);
                const render::CanvasItem* item = nullptr;
                const render::CanvasItem* under = nullptr;
                for (const render::CanvasItem& i : frame.canvas) {
                    if (i.shape == render::Shape::Label &&
                        frame.labels[static_cast<std::size_t>(i.label)] == shown) {
                        item = &i;
                        break;
                    }
                    if (i.shape != render::Shape::Label) {
                        under = &i;  // the label's own shape is drawn just before it
                    }
                }
                ASSERT_NE(item, nullptr) << "the label is not drawn";
                const glm::vec2 room = item->fit * 2.0f * pixelsPerUnit;
                const std::optional<FittedText> drawn =
                    RasteriseToFit(font, shown, item->pixelSize, room.x, room.y);
                ASSERT_TRUE(drawn.has_value());
                EXPECT_LE(drawn->pixels.width, std::ceil(room.x));
                EXPECT_LE(drawn->pixels.height, std::ceil(room.y));
                // The room lies inside the shape under the label.
                ASSERT_NE(under, nullptr);
                const glm::vec2 offset = glm::abs(item->centre - under->centre) + item->fit;
                if (under->shape == render::Shape::Circle) {
                    EXPECT_LE(glm::length(offset), std::min(under->half.x, under->half.y) * 1.001f);
                } else {
                    EXPECT_LE(offset.x, under->half.x * 1.001f);
                    EXPECT_LE(offset.y, under->half.y * 1.001f);
                }
            }
            if (label.shownWith != nullptr) {
                Named(canvas, label.shownWith)->SetActive(false);
            }
        }
    }
}

// A translation may be drawn smaller than the English text to fit, down to this share of it.
constexpr float SMALLEST_SHARE = 0.7f;

std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(TELVANOR_SOURCE_DIR) / "po" / "LINGUAS");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            out.push_back(line);
        }
    }
    return out;
}

TEST(LabelFitTest, EveryTranslationFitsItsLabelOnTheSmallestScreen) {
    SdlTextRasteriser font;
    const std::vector<LabelTexts> labels = EveryLabel();
    constexpr int WIDTH = 240;
    constexpr int HEIGHT = 427;
    Screen screen(WIDTH, HEIGHT);
    SimSession& session = screen.session;
    GameObject& canvas = *session.Game().canvas;
    render::SceneLooks& looks = screen.looks;
    const float pixelsPerUnit = screen.PixelsPerUnit();
    const std::vector<std::string> languages = ShippedLanguages();
    ASSERT_EQ(languages.size(), 9u);
    int checked = 0;
    for (const std::string& language : languages) {
        std::string why;
        const Messages messages = LoadMessages(TELVANOR_LOCALE_DIR, {language}, why);
        ASSERT_EQ(why, "") << language;
        for (const LabelTexts& label : labels) {
            GameObject* object = Named(canvas, label.label);
            ASSERT_NE(object, nullptr) << label.label;
            if (label.shownWith != nullptr) {
                Named(canvas, label.shownWith)->SetActive(true);
            }
            Text& text = *object->GetComponent<Text>();
            for (const std::string& shown : label.texts) {
                if (shown.empty()) {
                    continue;
                }
                text.text = shown;
                const render::Frame& frame = looks.Compose(
                    session.GetRuntime(), session.Game().mainCamera, &canvas, WIDTH, HEIGHT);
                const render::CanvasItem* item = nullptr;
                for (const render::CanvasItem& i : frame.canvas) {
                    if (i.shape == render::Shape::Label &&
                        frame.labels[static_cast<std::size_t>(i.label)] == shown) {
                        item = &i;
                        break;
                    }
                }
                ASSERT_NE(item, nullptr) << label.label << " \"" << shown << "\" is not drawn";
                const std::string translated = messages.Translate(shown);
                const glm::vec2 room = item->fit * 2.0f * pixelsPerUnit;
                const std::optional<FittedText> drawn =
                    RasteriseToFit(font, translated, item->pixelSize, room.x, room.y);
                ASSERT_TRUE(drawn.has_value()) << translated;
                const std::string where = language + ": " + label.label + " \"" + translated + "\"";
                EXPECT_LE(drawn->pixels.width, std::ceil(room.x)) << where;
                EXPECT_LE(drawn->pixels.height, std::ceil(room.y)) << where;
                const std::optional<FittedText> english =
                    RasteriseToFit(font, shown, item->pixelSize, room.x, room.y);
                ASSERT_TRUE(english.has_value()) << shown;
                EXPECT_GE(static_cast<float>(drawn->pixelSize),
                          SMALLEST_SHARE * static_cast<float>(english->pixelSize))
                    << where << " is shrunk to " << drawn->pixelSize << " pixels, the English to "
                    << english->pixelSize;
                ++checked;
            }
            if (label.shownWith != nullptr) {
                Named(canvas, label.shownWith)->SetActive(false);
            }
        }
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace telvanor
