// The allocator manager: block layout and request sizes, the record tables and their growth, stale frees and
// validation, bad input, out-of-memory in a child process, and disposal.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/SystemAllocator.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defined when an address or thread sanitizer is active, so the out-of-memory test can skip
// itself. The second path asks __has_feature in a nested #if, because a preprocessor that lacks it
// could not parse the call.
#define NATIVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NATIVE_TEST_SANITIZED 1
#endif
#endif

namespace framework::Native::core {
namespace {

using testing::CountingUnsafe;
using testing::FreshLayer;
using testing::ManagerTest;
using testing::RecordingAllocator;

// Steps back over the block header and then the chunk header, which precede the data in memory in
// the order chunk header, block header, data. Valid just for persistent blocks, since the result
// is read as a MemChunk.
MemChunk* ChunkBehind(NativePtr data) {
    return reinterpret_cast<MemChunk*>(data.ToPointer() - BlockHeader::SIZE - MemChunk::HEADER);
}

// The manager over a recording system allocator.
class RecordedSystemTest : public FreshLayer {
protected:
    // The base set-up runs first, then Init receives the recorder in place of a system allocator
    // of its own. The member below is already constructed when SetUp runs.
    void SetUp() override {
        FreshLayer::SetUp();
        AllocatorManager::Init(0, 0, 0, nullptr, system);
    }
    // The fixture keeps its own reference, so the counters can still be read after the manager has
    // been disposed.
    std::shared_ptr<RecordingAllocator> system = std::make_shared<RecordingAllocator>();
};

TEST_F(RecordedSystemTest, RequestsAddAHeaderToTheSizeRoundedToEight) {
    const NativePtr p = AllocatorManager::Alloc(13, AllocatorType::System, true);
    // 13 rounds up to 16, and the 8-byte block header makes 24.
    ASSERT_EQ(system->requests, (std::vector<int>{24}));
    const std::uint8_t* block = p.ToPointer() - BlockHeader::SIZE;
    EXPECT_EQ(BlockHeader::Read(block).index, 0);
    EXPECT_EQ(BlockHeader::Read(block).id, 1u);
    // Checks 16 bytes although 13 were asked for: a clean request zeroes the rounded size, padding
    // included.
    EXPECT_TRUE(std::all_of(p.ToPointer(), p.ToPointer() + 16, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(AllocatorManager::GetAllocator(p), AllocatorType::System);
    AllocatorManager::Alloc(0, AllocatorType::System);
    AllocatorManager::Alloc(8, AllocatorType::System);
    // A zero-size request still costs its 8-byte header, and 8 needs no rounding, so it asks for
    // 16.
    EXPECT_EQ(system->requests, (std::vector<int>{24, 8, 16}));
}

TEST_F(RecordedSystemTest, StaleFreesNeverReachTheAllocator) {
    const NativePtr a = AllocatorManager::Alloc(32, AllocatorType::System);
    AllocatorManager::Free(a);
    EXPECT_EQ(system->frees, 1);
    EXPECT_FALSE(AllocatorManager::MemValidate(a.ToPointer()));
    EXPECT_EQ(AllocatorManager::GetAllocator(a), AllocatorType::Invalidate);
    AllocatorManager::Free(a); // twice: its block went back to the C runtime, its header is never read
    EXPECT_EQ(system->frees, 1);

    // After slot reuse: the slot's record names the new block, and the old header's id is stale.
    const NativePtr b = AllocatorManager::Alloc(32, AllocatorType::Persistent);
    const NativePtr c = AllocatorManager::Alloc(32, AllocatorType::System);
    AllocatorManager::Free(b);
    const NativePtr d = AllocatorManager::Alloc(32, AllocatorType::Persistent);
    EXPECT_EQ(d, b); // same block and same slot, new id
    AllocatorManager::Free(c);
    AllocatorManager::Free(c);
    // The two frees are those of a and c. The persistent block b does not go through this
    // allocator, and the second Free of c must add nothing.
    EXPECT_EQ(system->frees, 2);
    EXPECT_TRUE(AllocatorManager::MemValidate(d.ToPointer()));
}

TEST_F(RecordedSystemTest, DisposeReleasesLeftoverSystemBlocksThroughTheAllocator) {
    // Neither block is freed by the test, so Dispose has to find both as leftovers and hand them
    // to the allocator.
    AllocatorManager::Alloc(32, AllocatorType::System);
    AllocatorManager::Alloc(64, AllocatorType::System);
    AllocatorManager::Dispose();
    EXPECT_EQ(system->disposedWith, 2u);
}

TEST_F(ManagerTest, PersistentAndTempRequestSizes) {
    const NativePtr p = AllocatorManager::Alloc(1, AllocatorType::Persistent);
    EXPECT_EQ(ChunkBehind(p)->_dataSize, 16); // asked for 8 + 8
    EXPECT_EQ(HeaderOf(p).index, 0);
    EXPECT_EQ(HeaderOf(p).id, 1u);
    const NativePtr t = AllocatorManager::Alloc(0, AllocatorType::Temp);
    // An empty Temp request advances the frame by the 8 header bytes alone.
    EXPECT_EQ(Temp().position(), 8);
    // Temp slots are stored as their bitwise complement: slot 0 is ~0 = -1. The sign therefore
    // tells the two tables apart, and both can use slot 0 and id 1 at once.
    EXPECT_EQ(HeaderOf(t).index, -1);
    EXPECT_EQ(HeaderOf(t).id, 1u);
    AllocatorManager::Alloc(17, AllocatorType::Temp);
    // 17 rounds up to 24, plus the header gives 32, on top of the 8 already used.
    EXPECT_EQ(Temp().position(), 8 + 32);
    // The two Temp blocks in between took no slot of the main table, so this second persistent
    // block gets index 1.
    EXPECT_EQ(HeaderOf(AllocatorManager::Alloc(40, AllocatorType::Persistent)).index, 1);
}

// Sizes are derived from sizeof(T) before the usual rounding and header. The oversized count below
// is 0x20000001 * 8 = 0x100000008 bytes, whose low 32 bits are just 8, so a truncated product
// would pass as a tiny request; it has to throw instead.
TEST_F(ManagerTest, TypedFormsUseTheElementSize) {
    struct Pair {
        std::int32_t a;
        std::int32_t b;
    };
    auto* pair = AllocatorManager::Alloc<Pair>(AllocatorType::Temp, true);
    EXPECT_EQ(Temp().position(), 16);
    EXPECT_EQ(pair->a + pair->b, 0);
    auto* ints = AllocatorManager::AllocArray<std::int32_t>(5, AllocatorType::Temp);
    // Five 4-byte integers are 20 bytes, rounded to 24, plus 8 for the header: 32.
    EXPECT_EQ(Temp().position(), 16 + 32);
    ints[4] = 9;
    EXPECT_TRUE(AllocatorManager::MemValidate(reinterpret_cast<std::uint8_t*>(ints)));
    // Element counts whose byte count leaves a 32-bit size never wrap into a small block.
    EXPECT_THROW(AllocatorManager::AllocArray<std::int64_t>(0x20000001, AllocatorType::Persistent),
                 NativeMemAllocException);
    EXPECT_THROW(AllocatorManager::AllocArray<std::int32_t>(-1, AllocatorType::Persistent), NativeMemAllocException);
}

TEST_F(ManagerTest, UseCountDropsOnlyForTheTopSlot) {
    auto& recorder = AllocatorManager::recorder();
    std::vector<NativePtr> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(AllocatorManager::Alloc(8, AllocatorType::Persistent));
    AllocatorManager::Free(blocks[1]);
    // usecount is a high-water mark, not the number of live blocks: freeing slot 1 of four leaves
    // it at 4 and puts the slot on the free list.
    EXPECT_EQ(recorder.usecount(), 4);
    EXPECT_EQ(recorder.freelist(), 1);
    AllocatorManager::Free(blocks[2]);
    // freelist() reports the slot freed last, so the head moves from 1 to 2.
    EXPECT_EQ(recorder.freelist(), 2);
    EXPECT_EQ(recorder.freecount(), 2);
    AllocatorManager::Free(blocks[3]); // the top slot: exactly one lower, though the slots below are free
    EXPECT_EQ(recorder.usecount(), 3);
    EXPECT_EQ(recorder.freecount(), 2);
    // Live blocks are the high-water mark less the freed slots below it: 3 - 2 = 1, which is
    // blocks[0].
    EXPECT_EQ(recorder.Count(), 1);
    // Fresh slots at the end come before freed ones.
    EXPECT_EQ(HeaderOf(AllocatorManager::Alloc(8, AllocatorType::Persistent)).index, 3);
}

TEST_F(ManagerTest, MainTableGrowsByAThousandAndTwentyFour) {
    auto& recorder = AllocatorManager::recorder();
    std::vector<NativePtr> blocks;
    // Fills the table exactly to its capacity, so the next allocation has no fresh slot left at
    // the end.
    for (int i = 0; i < 8192; ++i)
        blocks.push_back(AllocatorManager::Alloc(8, AllocatorType::Persistent));
    ASSERT_EQ(recorder.capacity(), 8192);
    // A free slot is used before the table grows.
    AllocatorManager::Free(blocks[100]);
    // With the end of the table reached, the slot just freed is taken, and the capacity stays as
    // it was.
    blocks[100] = AllocatorManager::Alloc(8, AllocatorType::Persistent);
    EXPECT_EQ(HeaderOf(blocks[100]).index, 100);
    EXPECT_EQ(recorder.capacity(), 8192);
    // Now neither a fresh nor a freed slot is left, so the table has to grow: 8192 + 1024 = 9216,
    // and the block gets the first new slot, 8192.
    blocks.push_back(AllocatorManager::Alloc(8, AllocatorType::Persistent));
    EXPECT_EQ(recorder.capacity(), 9216);
    EXPECT_EQ(HeaderOf(blocks.back()).index, 8192);
    // Blocks recorded before the growth must still be found through their headers afterwards.
    for (NativePtr p : blocks)
        ASSERT_TRUE(AllocatorManager::MemValidate(p.ToPointer()));
}

TEST_F(ManagerTest, TempTableGrowsByFiveHundredAndTwelve) {
    auto& table = AllocatorManager::tempRecorder();
    std::vector<NativePtr> blocks;
    // One block more than 2048, so the last one forces the growth to 2048 + 512 = 2560.
    for (int i = 0; i < 2049; ++i)
        blocks.push_back(AllocatorManager::Alloc(8, AllocatorType::Temp));
    EXPECT_EQ(table.capacity(), 2560);
    // The last block sits in slot 2048 and stores the complement, -2049.
    EXPECT_EQ(HeaderOf(blocks.back()).index, ~2048);
    for (NativePtr p : blocks)
        ASSERT_TRUE(AllocatorManager::MemValidate(p.ToPointer()));
}

TEST_F(ManagerTest, TemporaryBlocksEndWithTheirFrame) {
    const NativePtr a = AllocatorManager::Alloc(24, AllocatorType::Temp);
    const NativePtr b = AllocatorManager::Alloc(24, AllocatorType::Temp);
    EXPECT_TRUE(AllocatorManager::MemValidate(a.ToPointer()));
    AllocatorManager::Free(a);
    EXPECT_FALSE(AllocatorManager::MemValidate(a.ToPointer()));
    EXPECT_EQ(AllocatorManager::GetAllocator(a), AllocatorType::Temp); // even released
    // Each block takes 24 + 8 = 32 bytes, and freeing a did not move the position back from 64.
    EXPECT_EQ(Temp().position(), 64);                                  // the memory comes back only with the frame
    AllocatorManager::ClearTemp();
    // b was not freed by the test; ending the frame alone makes it invalid.
    EXPECT_FALSE(AllocatorManager::MemValidate(b.ToPointer()));
    EXPECT_EQ(AllocatorManager::tempRecorder().version(), 2);
    // The next frame reuses the bytes, but the old pointer stays stale: same slot, other id and version.
    const NativePtr c = AllocatorManager::Alloc(24, AllocatorType::Temp);
    EXPECT_EQ(c, a);
    // c takes just the first 32 bytes of the frame, so allocating it does not write over b's
    // header. The late Free of b must still be refused and must leave c live.
    AllocatorManager::Free(b);
    EXPECT_FALSE(AllocatorManager::MemValidate(b.ToPointer()));
    EXPECT_TRUE(AllocatorManager::MemValidate(c.ToPointer()));
}

TEST_F(ManagerTest, NullAndForeignPointers) {
    EXPECT_FALSE(AllocatorManager::MemValidate(nullptr));
    EXPECT_EQ(AllocatorManager::GetAllocator(NativePtr::Zero), AllocatorType::Invalidate);
    AllocatorManager::Free(NativePtr::Zero);
    // The pointer passed below lies 16 bytes into the array, so there is room for a block header
    // in front of it, yet it must not be taken for a block.
    std::uint8_t bytes[64] = {};
    EXPECT_FALSE(AllocatorManager::MemValidate(bytes + 16)); // never a block: its header is not even read
    EXPECT_EQ(AllocatorManager::GetAllocator(bytes + 16), AllocatorType::Invalidate);
    // No expectation follows: the test passes when freeing a foreign pointer simply returns.
    AllocatorManager::Free(NativePtr(bytes + 16));
}

TEST_F(ManagerTest, PersistentFreeReturnsTheChunkOnce) {
    const NativePtr a = AllocatorManager::Alloc(100, AllocatorType::Persistent);
    const NativePtr b = AllocatorManager::Alloc(100, AllocatorType::Persistent);
    const NativePtr c = AllocatorManager::Alloc(100, AllocatorType::Persistent);
    EXPECT_EQ(AllocatorManager::GetAllocator(b), AllocatorType::Persistent);
    // Each block is 100 rounded to 104, plus 8 for the block header, so 112, behind a 16-byte
    // chunk header: three times 128 is 384.
    EXPECT_EQ(Persistent().heap(0).allocPos(), 3 * (16 + 112));
    // b goes first, while both neighbours are in use, so its chunk has no free neighbour to merge
    // with when the second Free arrives.
    AllocatorManager::Free(b);
    AllocatorManager::Free(b); // a second ReturnMem of the filed chunk would break the heap's invariants
    EXPECT_EQ(testing::HeapProblem(Persistent().heap(0)), "");
    AllocatorManager::Free(c);
    AllocatorManager::Free(a);
    // With all three chunks returned, the heap is back to its untouched state, and no record
    // counts as live.
    EXPECT_EQ(Persistent().heap(0).allocPos(), 0);
    EXPECT_EQ(AllocatorManager::recorder().Count(), 0);
}

// Freed chunks that merge back into the untouched end of a heap are zeroed, block headers included: a header
// then reads (slot 0, id 0), and record 0, released but still below the high-water mark, has id 0 too. The
// block must still read as released.
TEST_F(ManagerTest, AZeroedHeaderOfAReleasedBlockIsNotLive) {
    const NativePtr a = AllocatorManager::Alloc(16, AllocatorType::Persistent); // slot 0
    const NativePtr b = AllocatorManager::Alloc(16, AllocatorType::Persistent); // slot 1
    AllocatorManager::Free(a);                                                  // filed: slot 0 goes on the free list
    AllocatorManager::Free(b); // the top slot: the high-water mark drops to 1, both chunks return to the heap
    // These three are preconditions, hence ASSERT: unless the mark is 1 and the header reads as
    // slot 0 with id 0, the checks below would not exercise the case.
    ASSERT_EQ(AllocatorManager::recorder().usecount(), 1);
    ASSERT_EQ(HeaderOf(a).index, 0);
    ASSERT_EQ(HeaderOf(a).id, 0u);
    EXPECT_FALSE(AllocatorManager::MemValidate(a.ToPointer()));
    AllocatorManager::Free(a);
    // Slot 0 was already counted as free, so the repeated Free must not count or file it a second
    // time.
    EXPECT_EQ(AllocatorManager::recorder().freecount(), 1);
    EXPECT_EQ(testing::HeapProblem(Persistent().heap(0)), "");
}

TEST_F(ManagerTest, IdCountersSkipZeroWhenTheyWrap) {
    // The next increment of 0xFFFFFFFF wraps to 0, the id that a zeroed header also shows. Both
    // counters therefore have to go on to 1.
    AllocatorManager::recorder().SetIdIndexForTests(0xFFFFFFFFu);
    AllocatorManager::tempRecorder().SetIdIndexForTests(0xFFFFFFFFu);
    const NativePtr p = AllocatorManager::Alloc(8, AllocatorType::Persistent);
    const NativePtr t = AllocatorManager::Alloc(8, AllocatorType::Temp);
    EXPECT_EQ(HeaderOf(p).id, 1u);
    EXPECT_EQ(HeaderOf(t).id, 1u);
    EXPECT_TRUE(AllocatorManager::MemValidate(p.ToPointer()));
    EXPECT_TRUE(AllocatorManager::MemValidate(t.ToPointer()));
    AllocatorManager::Free(p); // a live block can always be freed
    EXPECT_FALSE(AllocatorManager::MemValidate(p.ToPointer()));
    // The position falling back to 0 shows that the Free really reached the heap and was not
    // dismissed as stale.
    EXPECT_EQ(Persistent().heap(0).allocPos(), 0);
}

// One refused request. The leading string of each row initializes the NamedCase base, which names
// the case; the remaining values follow in member order.
struct BadRequest : Vorex::Testing::NamedCase {
    int size;
    AllocatorType kind;
    const char* message; // null: std::out_of_range
};

// Combines the initialised manager of ManagerTest with the table row, so each row starts from its
// own fixture object.
class BadRequestTest : public ManagerTest, public ::testing::WithParamInterface<BadRequest> {};

// Takes the allocator positions before the request and compares them afterwards, so a request that
// fails halfway, with memory taken or a record made, is caught as well as one that succeeds.
TEST_P(BadRequestTest, FailsBeforeAnythingIsAllocatedOrRecorded) {
    const BadRequest& c = GetParam();
    const int position = Temp().position();
    const int allocPos = Persistent().heap(0).allocPos();
    // A bad size is checked by its exact message, which EXPECT_THROW cannot do; a bad kind is
    // checked by exception type alone.
    if (c.message) {
        try {
            AllocatorManager::Alloc(c.size, c.kind);
            // Reached when no exception came; without it a request that succeeded would skip the
            // message check unnoticed.
            FAIL() << "allocated";
        } catch (const NativeMemAllocException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    } else {
        EXPECT_THROW(AllocatorManager::Alloc(c.size, c.kind), std::out_of_range);
    }
    EXPECT_EQ(Temp().position(), position);
    EXPECT_EQ(Persistent().heap(0).allocPos(), allocPos);
    EXPECT_EQ(AllocatorManager::recorder().usecount(), 0);
    EXPECT_EQ(AllocatorManager::tempRecorder().count(), 0);
}

// The two large sizes overflow at different steps. 0x7FFFFFFF overflows as it is rounded up to a
// multiple of eight. 0x7FFFFFF8 is already a multiple, so it gets through the rounding and
// overflows when the 8 header bytes are added. The messages quote the size as requested, not the
// rounded one. The last three rows use a valid size, so the kind alone is at fault.
const BadRequest kBadRequests[] = {
    {"Negative", -1, AllocatorType::Persistent, "Native memory allocate error type=Persistent size=-1"},
    {"RoundingOverflows", 0x7FFFFFFF, AllocatorType::Temp, "Native memory allocate error type=Temp size=2147483647"},
    {"HeaderOverflows", 0x7FFFFFF8, AllocatorType::System, "Native memory allocate error type=System size=2147483640"},
    {"KindNone", 8, AllocatorType::None, nullptr},
    {"KindInvalidate", 8, AllocatorType::Invalidate, nullptr},
    {"KindMinusOne", 8, static_cast<AllocatorType>(-1), nullptr},
};
INSTANTIATE_TEST_SUITE_P(Requests, BadRequestTest, ::testing::ValuesIn(kBadRequests), Vorex::Testing::CaseName{});

// Runs on FreshLayer without calling Init. Allocation throws, while validation and disposal stay
// callable and answer false and a pair of zeros.
TEST_F(FreshLayer, AllocBeforeInitIsAnInvalidOperation) {
    EXPECT_THROW(AllocatorManager::Alloc(8, AllocatorType::Persistent), std::logic_error);
    EXPECT_THROW(AllocatorManager::Alloc(8, AllocatorType::None), std::logic_error);
    EXPECT_FALSE(AllocatorManager::MemValidate(reinterpret_cast<const std::uint8_t*>(this)));
    EXPECT_EQ(AllocatorManager::Dispose(), std::make_pair(0, 0));
}

TEST_F(FreshLayer, InitAppliesTheMinimumSizes) {
    // The requested sizes of 100 are raised to the minimums: 10 MiB for the first persistent heap,
    // 5 MiB for its growth and 1 MiB for the temp heap.
    AllocatorManager::Init(100, 100, 100);
    auto& persistent = *dynamic_cast<PersistentAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Persistent));
    auto& temp = *dynamic_cast<TempAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Temp));
    EXPECT_EQ(persistent.heapInitSize(), 10485760);
    EXPECT_EQ(persistent.heapGrowSize(), 5242880);
    EXPECT_EQ(temp.heapInitSize(), 1048576);
    // A second Init is refused while the manager is initialised; after the Dispose below it is
    // accepted again.
    EXPECT_THROW(AllocatorManager::Init(), std::logic_error);
    AllocatorManager::Dispose();
    // Sizes above the minimum are kept but rounded up to a multiple of 16: 10485761 becomes
    // 10485776 and 1048577 becomes 1048592, while 6000000 already is one.
    AllocatorManager::Init(10485761, 6000000, 1048577);
    // Fetched again from the manager, since the references above belong to the allocators from
    // before Dispose.
    auto& larger = *dynamic_cast<PersistentAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Persistent));
    EXPECT_EQ(larger.heapInitSize(), 10485776);
    EXPECT_EQ(larger.heapGrowSize(), 6000000);
    EXPECT_EQ(dynamic_cast<TempAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Temp))->heapInitSize(),
              1048592);
}

TEST_F(FreshLayer, DisposeReturnsThePeaksAndReleasesEveryBlockOfTheBackEnd) {
    // Counts what passes through the back end, so the balance at the end covers the manager's own
    // storage taken from there as well as the blocks.
    auto counting = std::make_shared<CountingUnsafe>();
    AllocatorManager::Init(0, 0, 0, counting);
    const NativePtr p = AllocatorManager::Alloc(1000, AllocatorType::Persistent);
    AllocatorManager::Alloc(2000, AllocatorType::Persistent);
    AllocatorManager::Free(p);
    AllocatorManager::Alloc(64, AllocatorType::Temp);
    AllocatorManager::Alloc(64, AllocatorType::System);
    const auto [persistentPeak, tempPeak] = AllocatorManager::Dispose();
    // 1000 + 8 is 1008, already a multiple of 16; 2000 + 8 is 2008, rounded up to 2016. With a
    // 16-byte chunk header each, the peak is 3056, and it still includes p, which was freed before
    // Dispose.
    EXPECT_EQ(persistentPeak, (16 + 1008) + (16 + 2016));
    EXPECT_EQ(tempPeak, 0);
    // Three blocks were left unfreed on purpose, so equal counts mean that Dispose gave them back
    // too.
    EXPECT_EQ(counting->mallocs.load(), counting->frees.load());
    EXPECT_FALSE(AllocatorManager::IsInitialised());
}

TEST_F(FreshLayer, ALeakReportedAtDisposeStillLeavesTheManagerDisposed) {
    auto counting = std::make_shared<CountingUnsafe>();
    // Makes the back end claim outstanding blocks, which UnsafeUtility::MemLeakCheck turns into
    // the std::runtime_error expected from Dispose.
    counting->reportLeak = true;
    AllocatorManager::Init(0, 0, 0, counting);
    EXPECT_THROW(AllocatorManager::Dispose(), std::runtime_error);
    // The exception must not leave the manager half alive: it reports itself as not initialised
    // and refuses allocations.
    EXPECT_FALSE(AllocatorManager::IsInitialised());
    EXPECT_THROW(AllocatorManager::Alloc(8, AllocatorType::Persistent), std::logic_error);
    // The back end is process-wide state, so DefaultUnsafe is put back before other tests use the
    // layer.
    UnsafeUtility::ResetUnsafeHandle();
}

TEST_F(ManagerTest, DebugDumpWritesTheTimeStampForPersistentOnly) {
    Vorex::Testing::TempFolder folder;
    const std::string path = folder / "dump.txt";
    AllocatorManager::PrintDebugInfo(AllocatorType::Temp, path);
    // A stream that cannot open shows that the Temp request created no file; this has to be
    // checked before the persistent dump writes to the same path.
    EXPECT_FALSE(std::ifstream(path).good());
    AllocatorManager::PrintDebugInfo(AllocatorType::Persistent, path);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // rfind with position 0 can match just at the start, so a result of 0 means the line begins
    // with "Time: ".
    EXPECT_EQ(line.rfind("Time: ", 0), 0u);
    // Skips the six characters of "Time: "; stoi then stops at the first character that is not
    // part of the number.
    const int seconds = std::stoi(line.substr(6));
    EXPECT_TRUE(seconds >= 0 && seconds <= 60);
    // The values start at 1 so that an output left unwritten would show up in the sum.
    int a = 1, b = 1, c = 1, d = 1;
    AllocatorManager::GetSystemProfile(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
    AllocatorManager::UnMarkAllock();
    EXPECT_NO_THROW(AllocatorManager::EnsureNoAlloc());
}

TEST_F(ManagerTest, SystemAllocatorOutOfMemoryInAChildWithALowAddressLimit) {
#ifdef NATIVE_TEST_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space far beyond any limit the child could set";
#else
    // The threadsafe style runs the child by executing the test binary anew instead of continuing
    // from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process alone, so the lowered limit does not touch the other tests. Its
    // exit code tells the outcome: 0 for the expected exception, 1 when the allocation did not
    // throw, 2 when the current size could not be read, 3 when the limit could not be set.
    auto child = [] {
        // The limit is what the process maps now plus 64 MiB: a 1 GiB block cannot come.
        long pages = 0;
        // The first field of statm is the total mapped size in pages; it is counted below at 4096
        // bytes a page.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            std::_Exit(2);
        std::fclose(statm);
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64u << 20);
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_AS, &lowered) != 0)
            std::_Exit(3);
        try {
            AllocatorManager::Alloc(1 << 30, AllocatorType::System);
        } catch (const NativeOutOfMemoryException& e) {
            // EXPECT_EXIT matches the child's stderr, so the message and the record count are
            // printed there for the parent to check.
            std::fprintf(stderr, "%s records=%d\n", e.what(), AllocatorManager::recorder().Count());
            // _Exit ends the child without running destructors or exit handlers, which might
            // otherwise fail under the lowered limit.
            std::_Exit(0);
        }
        std::_Exit(1);
    };
    // 1 << 30 is 1073741824, and the block header brings the request to 1073741832. The record
    // count of 0 shows that the failed request left no live record behind.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "system allocator fail size 1073741832 records=0");
#endif
}

TEST(SystemAllocator, SizesBelowOneGiveZeroAndDisposeReleasesWhatIsLeft) {
    SystemAllocator allocator;
    // Sizes below one are answered with Zero rather than an exception, and they do not enter the
    // live count.
    EXPECT_TRUE(allocator.Alloc(0).IsNull());
    EXPECT_TRUE(allocator.Alloc(-4).IsNull());
    EXPECT_EQ(allocator.liveCount(), 0u);
    allocator.Alloc(16);
    const NativePtr b = allocator.Alloc(32);
    allocator.Alloc(48);
    // Frees the second of three blocks, so the allocator must drop an entry that is neither its
    // first nor its last and keep track of the other two for Dispose.
    allocator.Free(b);
    EXPECT_EQ(allocator.liveCount(), 2u);
    EXPECT_EQ(allocator.Dispose(), 0);
    EXPECT_EQ(allocator.liveCount(), 0u);
}

} // namespace
} // namespace framework::Native::core
