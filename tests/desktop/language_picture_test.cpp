// The game in German and in Russian (Latin letters with umlauts, and Cyrillic), as the
// player's locale asks: a building's win dialog taken headless in each language is the
// English picture with only the dialog's words changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/shot_files.h"

namespace {

using telvanor::test::Picture;
using telvanor::test::ShotTest;

const std::string SCRIPTS = std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/";

// The dialog's panel in a 270 x 480 picture, and the rows of its title, status and button.
struct Rect {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Rect DIALOG{24, 94, 246, 326};
constexpr Rect ROWS[] = {{40, 120, 230, 150}, {40, 180, 230, 210}, {90, 258, 180, 288}};

int Off(const Picture& a, const Picture& b, int x, int y) {
    const auto pa = a.At(x, y);
    const auto pb = b.At(x, y);
    int most = 0;
    for (int c = 0; c < 3; ++c) {
        most = std::max(most, std::abs(pa[c] - pb[c]));
    }
    return most;
}

class LanguagePictureTest : public ShotTest {
  protected:
    Picture InLanguage(const char* locale) {
        setenv("LC_ALL", locale, 1);
        Picture shot = Shoot({"--floor", "3", "--script", SCRIPTS + "win_dialog.sim"});
        setenv("LC_ALL", "C.UTF-8", 1);
        return shot;
    }
};

TEST_F(LanguagePictureTest, AWinDialogInGermanAndRussianChangesOnlyItsWords) {
    const Picture english = InLanguage("C.UTF-8");
    ASSERT_EQ(english.width, 270);
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const Picture translated = InLanguage(locale);
        ASSERT_EQ(translated.width, english.width);
        ASSERT_EQ(translated.height, english.height);
        if (std::getenv("TELVANOR_KEEP_PICTURES") != nullptr) {
            telvanor::test::WritePng(std::string("/tmp/telvanor-") + locale + ".png", translated);
        }
        int outsideOff = 0;
        int pixels = 0;
        for (int y = 0; y < english.height; ++y) {
            for (int x = 0; x < english.width; ++x) {
                if (!DIALOG.Holds(x, y)) {
                    outsideOff += Off(english, translated, x, y) > 40 ? 1 : 0;
                    ++pixels;
                }
            }
        }
        EXPECT_LT(outsideOff, pixels / 250) << "pixels off outside the dialog";
        for (const Rect& row : ROWS) {
            int changed = 0;
            for (int y = row.top; y < row.bottom; ++y) {
                for (int x = row.left; x < row.right; ++x) {
                    changed += Off(english, translated, x, y) > 60 ? 1 : 0;
                }
            }
            EXPECT_GT(changed, 40) << "the words at row " << row.top << " stayed English";
        }
    }
}

}  // namespace
