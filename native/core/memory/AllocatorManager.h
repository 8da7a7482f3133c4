// native/core/memory/AllocatorManager.h
//
// AllocatorManager — the one entry point through which the containers and the ECS core obtain and release
// unmanaged memory. A caller names a kind (System, Persistent, Temp) and gets a block whose 8 bytes in front
// (BlockHeader) name its record in one of two tables; a release is honoured only when header and record agree,
// so a stale or repeated Free does nothing and never reaches an allocator. Temporary blocks live until the
// next ClearTemp, which invalidates all of them at once.
// Sizes: a request of n bytes asks its allocator for round8(n) + 8; a negative size, or one whose rounding or
// header (or, for AllocArray, count times element size) leaves a 32-bit size, raises NativeMemAllocException
// before anything is allocated. Data pointers are 8-byte aligned only, so the typed forms refuse element types
// aligned to more than 8.
// Stale pointers: headers inside the heaps (which stay mapped until Dispose) are read directly; outside them
// only a live system block's header is read, found by its start address under the main table's lock; anything
// else is Invalidate, and Free of it does nothing.
// Temp requests take a short path inline at the caller (the thread's region and record batch, one header
// store); only a used-up region or batch, a refused size or an uninitialised manager leaves it.
// Threads: Init and Dispose while no other thread uses the manager; everything else from any thread. Alloc
// takes the allocator's lock and then the table's, one after the other; Free the table's, then the
// allocator's. MemValidate and GetAllocator read the tables without a lock (except for blocks outside the
// heaps). The temporary allocator holds its own lock while it allocates or frees fallback blocks, so its lock
// comes before every other. ClearTemp runs while no other thread uses temporary blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "native/core/NativeFwd.h"
#include "native/core/memory/AllocatorType.h"
#include "native/core/memory/NativeObject.h"
#include "native/core/memory/NativePtr.h"
#include "native/core/memory/TempLocalAllocator.h"

namespace framework::Native::core {

class AllocatorManager {
public:
    static constexpr int HEAP_INIT_SIZE = 10485760;
    static constexpr int HEAP_GROW_SIZE = 5242880;
    static constexpr int HEAP_TEMP_SIZE = 1048576;
    static constexpr int kRecordCapacity = 8192;
    static constexpr int kTempRecordCapacity = 2048;
    static constexpr const char* kNotInitialised = "AllocatorManager is not initialised";
    static constexpr const char* kInitialisedTwice = "AllocatorManager is initialised already";
    static constexpr const char* kUnknownKind = "no allocator of kind {0}";
    static constexpr const char* kAllocMarked = "alloc has execute";
    static constexpr const char* kTimeStamp = "Time: ";

    // Sizes at or below the minimums become the minimums, larger ones round up to 16. A non-null
    // `customUnsafeHandle` is installed as UnsafeUtility's back end; a non-null `systemAlloc` serves the system
    // kind. std::logic_error when already initialised.
    static void Init(int initHeapSize = HEAP_INIT_SIZE, int growHeapSize = HEAP_GROW_SIZE,
                     int tempHeapSize = HEAP_TEMP_SIZE, std::shared_ptr<IUnsafe> customUnsafeHandle = nullptr,
                     std::shared_ptr<IAllocator> systemAlloc = nullptr);
    // Releases everything; returns (persistent peak, temporary peak); (0, 0) when not initialised. The manager
    // is uninitialised afterwards even when the back end's leak check raises.
    static std::pair<int, int> Dispose();
    static bool IsInitialised();

    // std::logic_error before Init, std::out_of_range for a kind other than the three; allocator failures
    // propagate (NativeOutOfMemoryException, the persistent heap limit).
    [[gnu::always_inline]] static NativePtr Alloc(int size, AllocatorType allocatorType, bool clean = false) {
        if (allocatorType == AllocatorType::Temp)
            return AllocTemp(size, clean);
        return AllocBytes(size, allocatorType, clean);
    }
    template <class T> static T* Alloc(AllocatorType allocatorType, bool clean = false) {
        CheckElement<T>();
        return Alloc(static_cast<int>(sizeof(T)), allocatorType, clean).template ToPointer<T>();
    }
    template <class T> static T* AllocArray(int count, AllocatorType allocatorType, bool clean = false) {
        CheckElement<T>();
        return AllocBytes(static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(T)), allocatorType, clean)
            .template ToPointer<T>();
    }
    static void Free(NativePtr ptr);
    static void Free(const void* ptr) { Free(NativePtr(const_cast<void*>(ptr))); }
    // True only while `buffer` is a live block of the current frame (temporary) or not yet released.
    static bool MemValidate(const std::uint8_t* buffer);
    // Temp for any temporary block, even a released one; the record's kind for others; Invalidate for null and
    // for anything outside the heaps that is not a live system block. Meant for live blocks.
    static AllocatorType GetAllocator(const std::uint8_t* buffer);
    static AllocatorType GetAllocator(NativePtr ptr) { return GetAllocator(ptr.ToPointer()); }
    static void ClearTemp();

    static void UnMarkAllock();
    // std::runtime_error(kAllocMarked) when the mark counter is above 0.
    static void EnsureNoAlloc();

    static void GetSystemProfile(int& heapSize, int& allocSize, int& freeSize, int& extSize);
    static void GetAllocatorProfile(int& heapSize, int& allocSize, int& freeSize, AllocatorType allocatorType);
    // Persistent only: writes "Time: " + the seconds of the local time + "\n" to `path` (replacing it); nothing
    // for an empty path.
    static void PrintDebugInfo(AllocatorType type, const std::string& path);

    // Inspection, for diagnostics and tests: the allocator of a kind (null before Init) and the two tables.
    static IAllocator* AllocatorOf(AllocatorType allocatorType);
    static AllocRecorder& recorder();
    static AllocRecorderTemp& tempRecorder();

private:
    template <class T> static constexpr void CheckElement() {
        static_assert(std::is_trivially_copyable_v<T>, "native blocks hold trivially copyable types");
        static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");
    }
    static NativePtr AllocBytes(std::int64_t size, AllocatorType allocatorType, bool clean);

    // The temporary kind's short path, inline at the caller: bump and record in the calling thread's region and
    // batch, one store for the header; a lock only when either is used up.
    [[gnu::always_inline]] static NativePtr AllocTemp(std::int64_t size, bool clean) {
        TempLocalAllocator* const local = s_temp.local;
        if (!local || static_cast<std::uint64_t>(size) > kLargestBlock) [[unlikely]]
            RefuseTemp(size);
        const std::int64_t total = BlockTotal(size);
        const TempLocalAllocator::Recorded r = local->AllocRecorded(static_cast<int>(total), *s_temp.recorder);
        return Hand(r.block, BlockHeader{r.index, r.id}, total, clean);
    }
    // The largest size whose block, rounded up to 8 with its header, is still a 32-bit size. One unsigned test
    // against it refuses negative sizes too.
    static constexpr std::uint64_t kLargestBlock = 0x7FFFFFFF - 7 - BlockHeader::SIZE;
    // The block of a request of `size` bytes: rounded up to 8, with its header.
    static constexpr std::int64_t BlockTotal(std::int64_t size) {
        return ((size + (NativePtr::Size - 1)) & ~static_cast<std::int64_t>(NativePtr::Size - 1)) + BlockHeader::SIZE;
    }
    // Writes the header in front of the caller's bytes and clears them when asked.
    [[gnu::always_inline]] static NativePtr Hand(std::uint8_t* p, BlockHeader header, std::int64_t total, bool clean) {
        header.Write(p);
        if (clean)
            ClearBytes(p + BlockHeader::SIZE, total - BlockHeader::SIZE);
        return NativePtr(p + BlockHeader::SIZE);
    }
    // BlockTotal(size); NativeMemAllocException for `kind` when no such block can be made.
    static std::int64_t BlockSize(std::int64_t size, AllocatorType kind);
    // std::logic_error before Init, else NativeMemAllocException for `size`.
    [[noreturn, gnu::cold]] static void RefuseTemp(std::int64_t size);
    static void ClearBytes(std::uint8_t* p, std::int64_t len);

    // The temporary allocator's per-thread heaps and the temporary table while the manager is ready (set by
    // Init, cleared by Dispose); null otherwise.
    struct TempPath {
        TempLocalAllocator* local;
        AllocRecorderTemp* recorder;
    };
    static constinit inline TempPath s_temp{};
};

} // namespace framework::Native::core
