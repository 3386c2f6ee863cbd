/*
 * Boils a frame down to a 64-bit number, so that two frames can be compared without keeping both.
 * Fingerprint feeds the fields one after another into a Digest, whose running hash depends on
 * their order. A call covers either the ambient boxes and canvas items or the others, and the
 * frame-wide values and label texts count only with the others.
 */
#include "render/frame.h"

#include <cstring>
#include <string_view>

namespace telvanor::render {

namespace {

// FNV-1a over each value's 32-bit words (the frame is made of floats and ints), one value at a
// time, so padding never counts.
class Digest {
  public:
    template <typename Value>
    void Add(const Value& value) {
        static_assert(sizeof(Value) % sizeof(std::uint32_t) == 0);
        std::uint32_t words[sizeof(Value) / sizeof(std::uint32_t)];
        // Copies the raw bits, so 0.0f and -0.0f count as different values.
        std::memcpy(words, &value, sizeof(Value));
        for (std::uint32_t word : words) {
            hash_ = (hash_ ^ word) * 0x100000001b3ull;
        }
    }
    // A bool is one byte and would fail the template's size check, so it is widened first.
    void Add(bool value) { Add(static_cast<std::uint32_t>(value)); }
    void Add(std::string_view text) {
        // The length goes first, so that "ab", "c" and "a", "bc" feed different words.
        Add(static_cast<std::uint32_t>(text.size()));
        for (char c : text) {
            // Through unsigned char, byte 0xE9 gives 233 whether or not char is signed.
            Add(static_cast<std::uint32_t>(static_cast<unsigned char>(c)));
        }
    }
    std::uint64_t Value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t Fingerprint(const Frame& frame, bool ambient) {
    Digest digest;
    if (!ambient) {
        digest.Add(frame.view.x);
        digest.Add(frame.view.y);
        digest.Add(frame.view.width);
        digest.Add(frame.view.height);
        digest.Add(frame.drawableWidth);
        digest.Add(frame.drawableHeight);
        digest.Add(frame.sky);
        digest.Add(frame.horizon);
        digest.Add(frame.hasScene);
        digest.Add(frame.viewProjection);
        digest.Add(frame.hasCanvas);
        digest.Add(frame.dim);
    }
    for (const Box& box : frame.boxes) {
        if (box.ambient != ambient) {
            continue;
        }
        digest.Add(box.model);
        digest.Add(box.color);
        digest.Add(box.surface);
        digest.Add(box.shine);
        digest.Add(box.shineWidth);
        digest.Add(box.wipedOf);
        digest.Add(box.wiped);
        digest.Add(box.wipeAngle);
    }
    for (const CanvasItem& item : frame.canvas) {
        if (item.ambient != ambient) {
            continue;
        }
        digest.Add(item.shape);
        digest.Add(item.centre);
        digest.Add(item.half);
        digest.Add(item.color);
        digest.Add(item.radius);
        digest.Add(item.fill);
        // Only the index; the text itself is added below.
        digest.Add(item.label);
        digest.Add(item.pixelSize);
        digest.Add(item.fit);
    }
    if (!ambient) {
        for (const std::string& label : frame.labels) {
            // Without the conversion, a std::string would match the template exactly and have its
            // object bytes, pointer included, hashed instead of its characters.
            digest.Add(std::string_view(label));
        }
    }
    return digest.Value();
}

}  // namespace telvanor::render
