/*
 * Checks the hook holder in one sequence: both queries throw while empty, then return what the
 * installed lambdas answer. The hooks outlive the test, so it clears them at the start and again
 * at the end.
 */
#include "framework/core/device/DiskUtilsBridge.h"

#include <gtest/gtest.h>

#include "framework/core/base/VorexException.h"
#include "platform/io/IOException.h"

using Vorex::Framework::DiskUtilsBridge;

TEST(DiskUtilsBridge, RaisesUntilInitialisedThenAsksTheHooks) {
    DiskUtilsBridge::SetCheckAvailableSpaceBytes(nullptr);
    DiskUtilsBridge::SetIsHardDiskFull(nullptr);
    const Platform::IOException full("full", Platform::HResult::DiskFull);
    try {
        DiskUtilsBridge::CheckAvailableSpaceBytes();
        // Reached only when the call above didn't throw; it then fails the test and leaves it.
        FAIL();
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), DiskUtilsBridge::kCheckAvailableSpaceBytesNotInitialised);
    }
    try {
        DiskUtilsBridge::IsHardDiskFull(full);
        FAIL();
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), DiskUtilsBridge::kIsHardDiskFullNotInitialised);
    }

    // 5 << 40 is 5,497,558,138,880, far above the 32-bit range, so a narrowing anywhere on the way
    // would show.
    DiskUtilsBridge::SetCheckAvailableSpaceBytes([] { return std::int64_t{5} << 40; });
    DiskUtilsBridge::SetIsHardDiskFull([](const std::exception& e) {
        const auto* io = dynamic_cast<const Platform::IOException*>(&e);
        return io != nullptr && io->HResult() == Platform::HResult::DiskFull;
    });
    EXPECT_EQ(DiskUtilsBridge::CheckAvailableSpaceBytes(), std::int64_t{5} << 40);
    EXPECT_TRUE(DiskUtilsBridge::IsHardDiskFull(full));
    // The right exception type with a different code must still give false.
    EXPECT_FALSE(DiskUtilsBridge::IsHardDiskFull(Platform::IOException("other")));

    DiskUtilsBridge::SetCheckAvailableSpaceBytes(nullptr);
    DiskUtilsBridge::SetIsHardDiskFull(nullptr);
}
