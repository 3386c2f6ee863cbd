#include "sound/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace telvanor {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// A sound being built: samples in -1..1 added together, then clipped to 16 bits.
struct Synth {
    int rate;
    std::vector<float> mix;

    std::size_t At(double seconds) const { return static_cast<std::size_t>(seconds * rate); }
    // A tone gliding from f0 to f1 Hz, with a short attack and an exponential decay.
    void Tone(double start, double length, double f0, double f1, float level, double decay) {
        const std::size_t begin = At(start);
        const std::size_t count = At(length);
        if (mix.size() < begin + count) {
            mix.resize(begin + count, 0.0f);
        }
        double phase = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double f = f0 + (f1 - f0) * t / length;
            phase += TAU * f / rate;
            const double wave = std::sin(phase);
            const double attack = std::min(1.0, t / 0.005);
            const double envelope = attack * std::exp(-t * decay);
            mix[begin + i] += static_cast<float>(wave * envelope * level);
        }
    }
    // Filtered noise rising and falling: air rushing past.
    void Whoosh(double length, float level) {
        const std::size_t count = At(length);
        mix.resize(std::max(mix.size(), count), 0.0f);
        std::uint32_t seed = 12345;
        float low = 0.0f;
        for (std::size_t i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            const double t = static_cast<double>(i) / static_cast<double>(count);
            const float cutoff = static_cast<float>(0.02 + 0.2 * std::sin(std::numbers::pi * t));
            low += cutoff * (noise - low);
            mix[i] += static_cast<float>(low * std::sin(std::numbers::pi * t) * level * 3.0);
        }
    }
    std::vector<std::int16_t> Samples() const {
        std::vector<std::int16_t> out(mix.size());
        std::transform(mix.begin(), mix.end(), out.begin(), [](float v) {
            return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32000.0f);
        });
        return out;
    }
};

// Notes of a jingle: start, length, frequency. Each note rings like a small bell: its
// fundamental, and its second and third partials fading sooner.
void Jingle(Synth& synth, std::initializer_list<std::array<double, 3>> notes, float level) {
    for (const auto& note : notes) {
        synth.Tone(note[0], note[1], note[2], note[2], level, 4.0);
        synth.Tone(note[0], note[1], note[2] * 2.0, note[2] * 2.0, level * 0.3f, 7.0);
        synth.Tone(note[0], note[1] * 0.6, note[2] * 3.0, note[2] * 3.0, level * 0.1f, 12.0);
    }
}

}  // namespace

std::vector<std::int16_t> SynthesiseClip(std::string_view name, int rate) {
    Synth synth{rate, {}};
    // Levels are set so that the slide (played at 0.8), the steps and the travel's whoosh
    // sound about equally loud (an RMS of about -21 dB each) and the jingles a little above.
    if (name == "makara") {
        // The pulley running along the rope: a soft rising zip, two sines a fifth apart.
        synth.Tone(0.0, 0.22, 620.0, 880.0, 0.28f, 9.0);
        synth.Tone(0.02, 0.2, 930.0, 1320.0, 0.1f, 12.0);
        synth.Whoosh(0.2, 0.05f);
    } else if (name == "movementMan") {
        synth.Tone(0.0, 0.18, 420.0, 260.0, 0.3f, 12.0);
    } else if (name == "obstacleMan") {
        synth.Tone(0.0, 0.2, 180.0, 110.0, 0.4f, 14.0);
    } else if (name == "floorCompleted") {
        Jingle(synth, {{0.0, 0.3, 523.25}, {0.12, 0.3, 659.25}, {0.24, 0.6, 783.99}}, 0.26f);
    } else if (name == "emptyfloorCompleted") {
        Jingle(synth, {{0.0, 0.3, 659.25}, {0.15, 0.5, 523.25}}, 0.26f);
    } else if (name == "buildingCompleted") {
        // Up the major chord, then the chord itself ringing under a high sparkle.
        Jingle(synth,
               {{0.0, 0.25, 523.25},
                {0.11, 0.25, 659.25},
                {0.22, 0.25, 783.99},
                {0.33, 1.2, 1046.5},
                {0.33, 1.2, 659.25},
                {0.33, 1.2, 523.25},
                {0.55, 0.5, 1567.98},
                {0.66, 0.6, 2093.0}},
               0.16f);
    } else if (name == "betweenFloors") {
        synth.Whoosh(0.6, 0.22f);
    }
    return synth.Samples();
}

std::span<const std::string_view> ClipNames() {
    // Static, so the returned span stays valid after the call. Each name here needs its branch in
    // SynthesiseClip, or its clip comes out empty.
    static constexpr std::string_view NAMES[] = {
        "makara",         "movementMan",         "obstacleMan",
        "floorCompleted", "emptyfloorCompleted", "buildingCompleted",
        "betweenFloors"};
    return NAMES;
}

}  // namespace telvanor
