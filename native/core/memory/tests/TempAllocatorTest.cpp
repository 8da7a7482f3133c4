// The temporary allocator: the bump heap, its fallback to persistent blocks, and the release of those blocks
// at the end of every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/core/memory/tests/MemoryTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

class TempAllocatorTest : public ManagerTest {
protected:
    int LiveRecords() { return AllocatorManager::recorder().Count(); }
};

TEST_F(TempAllocatorTest, ExhaustedHeapFallsBackWithOneWarning) {
    // 1048568 bytes plus the header take the whole 1 MiB heap; the next request no longer fits.
    AllocatorManager::Alloc(1048576 - 8, AllocatorType::Temp);
    EXPECT_EQ(Temp().position(), 1048576);
    EXPECT_TRUE(log->Lines().empty() || log->Lines().back().find("fallback") == std::string::npos);
    const NativePtr fallback = AllocatorManager::Alloc(0, AllocatorType::Temp);
    EXPECT_EQ(Temp().fallbackCount(), 1);
    EXPECT_EQ(log->Lines().back(), "Warning:temp allocator fallback size:8");
    EXPECT_EQ(LiveRecords(), 1); // the fallback is a whole persistent block
    EXPECT_TRUE(AllocatorManager::MemValidate(fallback.ToPointer()));
    EXPECT_EQ(AllocatorManager::GetAllocator(fallback), AllocatorType::Temp);
    AllocatorManager::ClearTemp();
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_EQ(Temp().fallbackCount(), 0);
    EXPECT_EQ(Temp().position(), 0);
    EXPECT_FALSE(AllocatorManager::MemValidate(fallback.ToPointer()));
}

TEST_F(TempAllocatorTest, FramesServedOnlyByFallbacksReleaseThemToo) {
    // Each frame's only request is larger than the heap, so no heap byte is used; its fallback block must
    // still end with the frame instead of piling up.
    for (int frame = 0; frame < 3; ++frame) {
        const NativePtr big = AllocatorManager::Alloc(1048584, AllocatorType::Temp);
        EXPECT_EQ(Temp().position(), 0);
        EXPECT_EQ(LiveRecords(), 1) << "frame " << frame;
        AllocatorManager::ClearTemp();
        EXPECT_FALSE(AllocatorManager::MemValidate(big.ToPointer()));
        EXPECT_EQ(LiveRecords(), 0) << "frame " << frame;
    }
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_EQ(Persistent().heap(0).allocPos(), 0);
}

TEST_F(TempAllocatorTest, SmallerRequestsStillUseTheHeapAfterAFallback) {
    AllocatorManager::Alloc(1048576 - 64, AllocatorType::Temp);
    AllocatorManager::Alloc(100, AllocatorType::Temp); // falls back
    EXPECT_EQ(Temp().position(), 1048576 - 56);
    const NativePtr small = AllocatorManager::Alloc(48, AllocatorType::Temp);
    EXPECT_EQ(Temp().position(), 1048576);
    EXPECT_EQ(Temp().fallbackCount(), 1);
    EXPECT_TRUE(AllocatorManager::MemValidate(small.ToPointer()));
}

TEST_F(TempAllocatorTest, DisposeWithFallbacksOutstandingReleasesThemWhileTheTableStands) {
    AllocatorManager::Alloc(2 << 20, AllocatorType::Temp);
    AllocatorManager::Alloc(3 << 20, AllocatorType::Temp);
    EXPECT_EQ(LiveRecords(), 2);
    AllocatorManager::Dispose();
    EXPECT_FALSE(AllocatorManager::IsInitialised());
}

} // namespace
} // namespace framework::Native::core
