#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/runtime.h"

namespace telvanor::testing {

// A runtime stepped frame by frame at a fixed step; the clock is frame count times step,
// so steps such as 1/64 s stay exact.
class RuntimeTest : public ::testing::Test {
  protected:
    Runtime runtime;
    Scene& scene = runtime.GetScene();
    double step = 1.0 / 64.0;
    std::uint64_t frames = 0;

    void Frame() { runtime.RunFrame(static_cast<double>(frames++) * step); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    double Now() const { return runtime.Clock().Time(); }
};

}  // namespace telvanor::testing
