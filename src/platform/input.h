#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace telvanor {

// Where a finger is in its life on the screen during the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// The keys the game reads: the arrow keys, which the keyboard swipe reader turns into swipes.
enum class Key { Left, Right, Up, Down };

// One finger on the screen in the current frame.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    // Pixels from the bottom-left corner of the screen: y grows upwards, as swipes are read.
    glm::vec2 position{0.0f};
};

// What the player does to the device in the current frame: the touches in the order the device
// lists them, the keys that went down, and the screen's size in pixels. The frontend fills it
// before each frame; everything read during one frame sees the same values.
class Input {
  public:
    virtual ~Input() = default;

    virtual std::span<const Touch> Touches() const = 0;
    // Whether the key went down during this frame (not whether it is held).
    virtual bool KeyPressedThisFrame(Key key) const = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

// Input for tests and headless runs: the driver adds the touches and key presses of the coming
// frame, runs the frame, then calls EndFrame so that the next frame starts empty. The screen
// size stays until it is changed.
class ScriptedInput final : public Input {
  public:
    static constexpr int DEFAULT_WIDTH = 1080;
    static constexpr int DEFAULT_HEIGHT = 1920;

    explicit ScriptedInput(int screenWidth = DEFAULT_WIDTH, int screenHeight = DEFAULT_HEIGHT)
        : width_(screenWidth), height_(screenHeight) {}

    std::span<const Touch> Touches() const override { return touches_; }
    bool KeyPressedThisFrame(Key key) const override { return pressed_[Index(key)]; }
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }

    // Appends a touch to this frame's list, after those already added.
    void AddTouch(const Touch& touch) { touches_.push_back(touch); }
    void PressKey(Key key) { pressed_[Index(key)] = true; }
    void SetScreenSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Forgets this frame's touches and key presses, once the frame that should see them has run.
    void EndFrame() {
        touches_.clear();
        pressed_ = {};
    }

  private:
    static constexpr std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    std::vector<Touch> touches_;
    std::array<bool, 4> pressed_{};
    int width_;
    int height_;
};

}  // namespace telvanor
