/*
 * Drives the game frame by frame from one shared clock, which RunFrame sets before anything reads
 * it. Starts and ticks each work through a snapshot of the scene's lists, put in the chosen order
 * by Arrange. Destroyed objects leave only in the last step, so the pointers in both snapshots
 * outlast the loops.
 */
#include "platform/runtime.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/platform.h"

namespace telvanor {

Runtime::Runtime() : sequences_(clock_), tweens_(clock_), contacts_(clock_), scene_(*this) {}

Runtime::~Runtime() {
    // The scene goes next, and every collider with it.
    contacts_.Close();
}

void Runtime::SetTickOrder(TickOrder order, std::uint64_t seed) {
    tickOrder_ = order;
    tickSeed_ = seed;
}

void Runtime::RunFrame(double time) {
    clock_.BeginFrame(time);
    if (platform_ != nullptr) {
        taps_.Update(scene_, platform_->input);
    }
    RunStarts();
    RunTicks();
    sequences_.RunDueSteps();
    tweens_.Update();
    contacts_.Update();
    scene_.RemoveDestroyed(clock_.Time());
}

void Runtime::RunStarts() {
    scene_.TakePendingStarts(startSnapshot_);
    Arrange(startSnapshot_);
    for (Component* c : startSnapshot_) {
        if (!c->started_) {
            // Set before the call, so the component already counts as started while its own step
            // runs.
            c->started_ = true;
            c->OnSceneStart();
        }
    }
}

namespace {

// A small deterministic mix, so a shuffled order is the same on every machine.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

void Runtime::Arrange(std::vector<Component*>& components) const {
    if (tickOrder_ == TickOrder::Reversed) {
        std::reverse(components.begin(), components.end());
    } else if (tickOrder_ == TickOrder::Shuffled) {
        // Mixing in the frame number gives each frame its own order, yet the same seed and frame
        // repeat it.
        std::uint64_t state = tickSeed_ ^ clock_.Frame();
        // Shuffles from the back: with three components, slot 2 swaps with one of 0 to 2, then
        // slot 1 with 0 or 1. Empty and single lists are left alone.
        for (std::size_t i = components.size(); i > 1; --i) {
            state = Mix(state);
            std::swap(components[i - 1], components[state % i]);
        }
    }
}

void Runtime::RunTicks() {
    // Work from a copy: ticks may add components (they tick from the next frame).
    tickSnapshot_.assign(scene_.TickList().begin(), scene_.TickList().end());
    Arrange(tickSnapshot_);
    for (Component* c : tickSnapshot_) {
        // Checked just before each tick, because an earlier one may have destroyed or deactivated
        // this object.
        if (c->started_ && !c->Object().IsDestroyed() && c->Object().ActiveInHierarchy()) {
            c->Tick();
        }
    }
}

void Runtime::SetPaused(bool paused) {
    scene_.ForEachActiveComponent([&](Component& c) { c.OnPause(paused); });
}

void Runtime::ForgetObject(GameObject& object) {
    tweens_.KillTweensOf(object);
}

}  // namespace telvanor
