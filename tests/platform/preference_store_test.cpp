/*
 * Checks that a missing key reads as 0, so that only HasKey tells it from a stored 0.
 */
#include "platform/preference_store.h"

#include <gtest/gtest.h>

namespace telvanor {
namespace {

TEST(MemoryPreferenceStore, MissingKeyReadsZeroAndDoesNotExist) {
    MemoryPreferenceStore store;
    EXPECT_FALSE(store.HasKey("sound"));
    EXPECT_EQ(store.GetInt("sound"), 0);
    store.SetInt("sound", 0);
    EXPECT_TRUE(store.HasKey("sound"));
    store.SetInt("sound", -7);
    EXPECT_EQ(store.GetInt("sound"), -7);
}

}  // namespace
}  // namespace telvanor
