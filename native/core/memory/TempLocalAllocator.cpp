#include "native/core/memory/TempLocalAllocator.h"

#include <algorithm>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {
namespace {

std::atomic<std::int32_t> g_versions{0};

} // namespace

std::atomic<std::int32_t> TempLocalAllocator::_version{0};
constinit thread_local TempLocalAllocator::ThreadValue TempLocalAllocator::_local;
TempLocalAllocator::LocalHeap TempLocalAllocator::s_noRegion;

int TempLocalAllocator::NextVersion() {
    return g_versions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TempLocalAllocator::LocalHeap::Clear() {
    if (fallbackAllocs.IsCreated()) {
        for (int i = 0; i < fallbackAllocs.Count(); ++i)
            AllocatorManager::Free(fallbackAllocs[i]);
        fallbackAllocs.Clear();
    }
    heap = nullptr;
    size = 0;
    position.store(0, std::memory_order_relaxed);
    records.Reset();
}

TempLocalAllocator::TempLocalAllocator(int threadCount)
    : _threadCount(std::max(1, threadCount)),
      _heaps(std::make_unique<LocalHeap[]>(static_cast<std::size_t>(_threadCount) + 1)) {
    _version.store(NextVersion(), std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

TempLocalAllocator::~TempLocalAllocator() {
    for (int i = 0; i <= _threadCount; ++i)
        _heaps[static_cast<std::size_t>(i)].fallbackAllocs.Dispose();
    if (_heapPtr)
        UnsafeUtility::Free(_heapPtr);
}

void TempLocalAllocator::OnInit() {
    _heapPtr = UnsafeUtility::Malloc(heapInitSize(), false);
    _frontier = 0;
    _abandoned = 0;
}

std::int32_t TempLocalAllocator::Claim(ThreadValue& value) {
    const std::int32_t version = _version.load(std::memory_order_acquire);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    value.owner = this;
    value.local = {_threadAllocIndex.fetch_add(1, std::memory_order_acq_rel) + 1, version};
    value.heap = value.local.index < _threadCount ? &_heaps[static_cast<std::size_t>(value.local.index)] : &s_noRegion;
    return value.local.index;
}

TempLocalAllocator::Recorded TempLocalAllocator::AllocRecordedClaimed(int size, AllocRecorderTemp& recorder) {
    const int slot = LocalIndex();
    LocalHeap& local = _heaps[static_cast<std::size_t>(slot)];
    if (slot < _threadCount) {
        if (std::uint8_t* p = local.Alloc(size)) {
            const auto [index, id] = recorder.AddBatched(p, local.records);
            return {p, index, id};
        }
    }
    return AllocRecordedSlow(local, size, recorder);
}

std::uint8_t* TempLocalAllocator::AllocSlow(LocalHeap& local, int size) {
    const int heapSize = heapInitSize();
    const int room = heapSize - _frontier;
    if (local.heap && local.heap + local.size == _heapPtr + _frontier) {
        // The region ends where the untouched part begins: grow it in place, so one thread's blocks follow
        // each other exactly as one bump pointer would place them.
        const int left = local.size - local.position.load(std::memory_order_relaxed);
        if (room >= size - left) {
            const int grow = std::max(size - left, std::min(kRegionSize, room / 8));
            local.size += grow;
            _frontier += grow;
            return local.Alloc(size);
        }
    } else if (room >= size) {
        if (local.heap)
            _abandoned += local.size - local.position.load(std::memory_order_relaxed);
        // Regions shrink as the heap fills, so that threads holding regions leave room for the others.
        const int take = std::max(size, std::min(kRegionSize, room / 8));
        local.heap = _heapPtr + _frontier;
        local.size = take;
        local.position.store(0, std::memory_order_relaxed);
        _frontier += take;
        return local.Alloc(size);
    }
    VeRaze::QmDebug::LogWarningFormat(kFallback, size);
    const NativePtr p = AllocatorManager::Alloc(size, AllocatorType::Persistent, false);
    if (!local.fallbackAllocs.IsCreated())
        local.fallbackAllocs = NList<NativePtr>(8);
    local.fallbackAllocs.Add(p);
    return p.ToPointer();
}

NativePtr TempLocalAllocator::Alloc(int size) {
    const int slot = LocalIndex();
    LocalHeap& local = _heaps[static_cast<std::size_t>(slot)];
    if (slot < _threadCount) {
        if (std::uint8_t* p = local.Alloc(size))
            return NativePtr(p);
    }
    // The overflow slot is shared: its region only under the lock.
    std::lock_guard lock(_syncRoot);
    std::uint8_t* p = local.Alloc(size);
    return NativePtr(p ? p : AllocSlow(local, size));
}

TempLocalAllocator::Recorded TempLocalAllocator::AllocRecordedSlow(LocalHeap& local, int size,
                                                                   AllocRecorderTemp& recorder) {
    std::lock_guard lock(_syncRoot);
    std::uint8_t* p = local.Alloc(size);
    if (!p)
        p = AllocSlow(local, size);
    // Under the lock too: the overflow slot's batch is shared (a thread's own batch only costs the nesting
    // the fallback path has anyway: this lock before the table's).
    const auto [index, id] = recorder.AddBatched(p, local.records);
    return {p, index, id};
}

void TempLocalAllocator::Free(NativePtr) {}

void TempLocalAllocator::ReleaseAll(int slots) {
    for (int i = 0; i < slots; ++i)
        _heaps[static_cast<std::size_t>(i)].Clear();
    _frontier = 0;
    _abandoned = 0;
}

void TempLocalAllocator::Clear(int version) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    {
        std::lock_guard lock(_syncRoot);
        // Only the slots claimed this version hold anything (the overflow slot, threadCount, comes last): the
        // others were emptied by the last Clear and no thread has used them since.
        ReleaseAll(std::min(claimedSlots(), _threadCount + 1));
    }
    _threadAllocIndex.store(-1, std::memory_order_release);
    _version.store(version, std::memory_order_release);
}

int TempLocalAllocator::Dispose() {
    std::lock_guard lock(_syncRoot);
    ReleaseAll(_threadCount + 1);
    for (int i = 0; i <= _threadCount; ++i)
        _heaps[static_cast<std::size_t>(i)].fallbackAllocs.Dispose();
    if (_heapPtr) {
        UnsafeUtility::Free(_heapPtr);
        _heapPtr = nullptr;
    }
    return _maxAllocSize;
}

void TempLocalAllocator::GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) {
    heapSize = heapInitSize();
    allocSize = 0;
    freeSize = 0;
}

int TempLocalAllocator::position() const {
    std::lock_guard lock(_syncRoot);
    int unused = _abandoned;
    for (int i = 0; i <= _threadCount; ++i) {
        const LocalHeap& local = _heaps[static_cast<std::size_t>(i)];
        unused += local.size - local.position.load(std::memory_order_relaxed);
    }
    return _frontier - unused;
}

int TempLocalAllocator::fallbackCount() const {
    std::lock_guard lock(_syncRoot);
    int count = 0;
    for (int i = 0; i <= _threadCount; ++i) {
        const LocalHeap& local = _heaps[static_cast<std::size_t>(i)];
        count += local.fallbackAllocs.IsCreated() ? local.fallbackAllocs.Count() : 0;
    }
    return count;
}

} // namespace framework::Native::core
