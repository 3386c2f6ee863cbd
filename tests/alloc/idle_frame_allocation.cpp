// An idle frame of the game allocates nothing on the heap: every operator new of this
// executable is counted (its own executable, so the other tests keep the usual allocator).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/swipe_controller.h"
#include "levels/floors_file.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"

namespace {

std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
// The nothrow forms too (std::stable_sort's buffer takes one), so that every new meets its own
// delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace telvanor {
namespace {

SimOptions ShippedGame() {
    FloorsFile file =
        ReadFloorsFile(std::filesystem::path(TELVANOR_SOURCE_DIR) / "data/floors.txt");
    EXPECT_TRUE(file.Ok());
    SimOptions options;
    options.floors = std::move(file.floors);
    options.now = 1709294400;
    return options;
}

// Heap allocations made by `frames` frames of the game's runtime.
long AllocationsIn(SimSession& session, int frames) {
    Runtime& runtime = session.GetRuntime();
    double time = session.GameTime();
    const long before = allocations.load();
    for (int frame = 0; frame < frames; ++frame) {
        time += session.FrameStep();
        runtime.RunFrame(time);
    }
    return allocations.load() - before;
}

TEST(IdleFrameAllocationTest, TheCounterSeesAnAllocation) {
    const long before = allocations.load();
    auto* value = new int(7);
    EXPECT_EQ(allocations.load() - before, 1);
    delete value;
}

TEST(IdleFrameAllocationTest, AnIdleFrameAllocatesNothing) {
    SimSession session(ShippedGame());

    // The home screen, once the camera has arrived.
    session.Wait(5.0);
    EXPECT_EQ(AllocationsIn(session, 300), 0) << "on the home screen";

    // The game screen of floor 2, the cleaner hanging still and ready for a swipe.
    AutoplayOptions first;
    first.throughFloor = 1;
    ASSERT_TRUE(Autoplay(session, first).ok);
    session.Wait(3.0);
    session.Press(SimButton::Next);
    session.Wait(10.0);
    ASSERT_FALSE(SwipeController::isMoving);
    EXPECT_EQ(AllocationsIn(session, 300), 0) << "on the game screen";
}

}  // namespace
}  // namespace telvanor
