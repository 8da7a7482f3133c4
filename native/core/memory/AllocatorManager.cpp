/*
 * Hands out native memory blocks and takes them back, each with a header in front that names its
 * record. AllocBytes picks an allocator by kind, gets the block, records it and passes the header
 * on to be written; Free, MemValidate and GetAllocator step back from the user's pointer to that
 * header. They first test whether the address lies in a heap: there the header can be read at
 * once, elsewhere the recorder's set of system blocks decides. The sign of the header's index then
 * selects the main or the temporary table. All calls share one State, filled by Init and emptied
 * by Dispose.
 */
#include "native/core/memory/AllocatorManager.h"

#include <array>
#include <atomic>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "native/core/memory/AllocRecorder.h"
#include "native/core/memory/AllocRecorderTemp.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/NativeObject.h"
#include "native/core/memory/PersistentAllocator.h"
#include "native/core/memory/SystemAllocator.h"
#include "native/core/memory/TempAllocator.h"
#include "native/core/memory/UnsafeUtility.h"
#include "platform/process/ProcessReset.h"

namespace framework::Native::core {
namespace {

struct State {
    // The allocator table, by index -2 - kind: system, persistent, temporary. Set by Init and cleared by
    // Dispose, which run while no other thread uses the manager.
    std::array<std::shared_ptr<IAllocator>, 3> allocators;
    // While this is false, Free, ClearTemp and the block queries return quietly, but AllocBytes
    // throws for the kinds it serves from the table.
    bool ready = false;
    // Plain pointers to objects that `allocators` owns, kept for the calls that the shared
    // interface does not offer here. Dispose clears them along with the table.
    PersistentAllocator* persistent = nullptr;
    TempAllocator* temp = nullptr;
    AllocRecorder recorder;
    AllocRecorderTemp tempRecorder;
    std::atomic<std::int32_t> allocCount{0};
};

[[gnu::always_inline]] inline State& TheState() {
    // Built on the first call, with initialisation that the language makes thread-safe, so no
    // caller depends on the order of static objects across source files.
    static State state;
    return state;
}

// The minimum when `size` is at or below it, else `size` rounded up to 16.
int HeapSize(int size, int minimum) {
    // With a minimum of 64, a size of 0 or -5 gives 64 and a size of 100 gives 112.
    if (size <= minimum)
        return minimum;
    // The limit, 0x7FFFFFF0, is the largest multiple of 16 that fits an int; one more would round
    // up to 2^31.
    if (size > 0x7FFFFFFF - 15)
        throw std::invalid_argument("heap size " + std::to_string(size) + " does not round to a 32-bit size");
    return BaseAllocator::AlignSize(size);
}

// True when the 8 header bytes at `p` lie in heap memory, which stays mapped until Dispose.
bool InHeaps(const State& s, const std::uint8_t* p) {
    return s.persistent->Contains(p, BlockHeader::SIZE) || s.temp->Contains(p, BlockHeader::SIZE);
}

int KindIndex(AllocatorType kind) {
    // The kinds System, Persistent and Temp are -2, -3 and -4, which gives 0, 1 and 2. Another
    // value throws here, before it can index the array.
    const int index = -2 - static_cast<int>(kind);
    if (index < 0 || index > 2)
        throw std::out_of_range(Format(AllocatorManager::kUnknownKind, kind));
    return index;
}

// The variable exists for its initialiser, which registers the callback at static initialisation.
// Dispose returns early when the manager is not ready, so the reset also works if Init never ran.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::NativeCore, "AllocatorManager", [] {
        AllocatorManager::Dispose();
        // Init is the only place that installs a back end; the next process starts with the default one.
        UnsafeUtility::ResetUnsafeHandle();
    });

} // namespace

void AllocatorManager::Init(int initHeapSize, int growHeapSize, int tempHeapSize,
                            std::shared_ptr<IUnsafe> customUnsafeHandle, std::shared_ptr<IAllocator> systemAlloc) {
    State& s = TheState();
    if (s.ready)
        throw std::logic_error(kInitialisedTwice);
    // The sizes are worked out first, so one that is too large throws before the back end is
    // replaced or a heap is made.
    const int tempSize = HeapSize(tempHeapSize, HEAP_TEMP_SIZE);
    const int initSize = HeapSize(initHeapSize, HEAP_INIT_SIZE);
    const int growSize = HeapSize(growHeapSize, HEAP_GROW_SIZE);
    if (customUnsafeHandle)
        UnsafeUtility::SetUnsafeHandle(std::move(customUnsafeHandle));

    auto temp = std::make_shared<TempAllocator>();
    auto persistent = std::make_shared<PersistentAllocator>();
    temp->Init(tempSize, 0);
    try {
        persistent->Init(initSize, growSize);
    } catch (...) {
        // State does not refer to the temporary allocator yet, so a later Dispose would return
        // early and not reach it. It has to be disposed here.
        temp->Dispose();
        throw;
    }
    s.allocators = {systemAlloc ? std::move(systemAlloc) : std::make_shared<SystemAllocator>(), persistent, temp};
    s.persistent = persistent.get();
    s.temp = temp.get();
    s.recorder.Init(kRecordCapacity);
    s.tempRecorder.Init(kTempRecordCapacity);
    s.allocCount.store(0);
    s.ready = true;
    s_temp = {s.temp->local(), &s.tempRecorder};
}

bool AllocatorManager::IsInitialised() {
    return TheState().ready;
}

std::pair<int, int> AllocatorManager::Dispose() {
    State& s = TheState();
    if (!s.ready)
        return {0, 0};
    // s_temp points into the temporary allocator and its table, so it is emptied before either of
    // them goes.
    s_temp = {};
    s.tempRecorder.Dispose();
    // The temporary allocator frees its fallback blocks through Free, so the main table still holds them.
    const int tempPeak = s.allocators[2]->Dispose();
    s.recorder.Dispose();
    s.allocators[0]->Dispose();
    const int persistentPeak = s.allocators[1]->Dispose();
    s.allocators = {};
    s.persistent = nullptr;
    s.temp = nullptr;
    // Lowered after the allocators are disposed: Free does nothing once this is false, and the
    // temporary allocator still needs it for its fallback blocks.
    s.ready = false;
    // Runs after all three allocators have been disposed, so what they return there is already
    // back.
    UnsafeUtility::MemLeakCheck();
    return {persistentPeak, tempPeak};
}

// In 64 bits, so that no size wraps into a small block: the rounded size and the header must stay a 32-bit size.
std::int64_t AllocatorManager::BlockSize(std::int64_t size, AllocatorType kind) {
    // The cast also catches negative sizes: -1 becomes 2^64 - 1 and is refused by the same
    // comparison.
    if (static_cast<std::uint64_t>(size) > kLargestBlock) [[unlikely]]
        throw NativeMemAllocException(kind, size);
    return BlockTotal(size);
}

// Does not return. It picks the error for a temporary request: a missing Init is reported as such,
// and otherwise the size is reported as one that could not be allocated.
void AllocatorManager::RefuseTemp(std::int64_t size) {
    if (!TheState().ready)
        throw std::logic_error(kNotInitialised);
    throw NativeMemAllocException(AllocatorType::Temp, size);
}

void AllocatorManager::ClearBytes(std::uint8_t* p, std::int64_t len) {
    // The cast keeps the low 32 bits, so `len` must fit in them, as a total from BlockSize does.
    UnsafeUtility::Clear(p, static_cast<std::uint32_t>(len));
}

NativePtr AllocatorManager::AllocBytes(std::int64_t size, AllocatorType allocatorType, bool clean) {
    if (allocatorType == AllocatorType::Temp)
        return AllocTemp(size, clean);
    State& s = TheState();
    if (!s.ready)
        throw std::logic_error(kNotInitialised);
    IAllocator& allocator = *s.allocators[static_cast<std::size_t>(KindIndex(allocatorType))];
    const std::int64_t total = BlockSize(size, allocatorType);
    // A block known to read zero already is handed out without the fill.
    bool fresh = false;
    const NativePtr block =
        clean ? allocator.AllocKnown(static_cast<int>(total), fresh) : allocator.Alloc(static_cast<int>(total));
    if (block.IsNull())
        throw NativeMemAllocException(allocatorType, size);
    std::uint8_t* p = block.ToPointer();
    BlockHeader header;
    try {
        auto [index, id] = s.recorder.Add(p, allocatorType);
        header = {index, id};
    } catch (...) {
        allocator.Free(block); // no record: the block would be lost
        throw;
    }
    // The last argument asks for the zero fill: it is true when the caller wants a clean block and
    // the allocator did not report it as fresh.
    return Hand(p, header, total, clean && !fresh);
}

void AllocatorManager::Free(NativePtr ptr) {
    if (ptr.IsNull())
        return;
    State& s = TheState();
    if (!s.ready)
        return;
    // The tables and the allocators know a block by the address of its header, not by the pointer
    // the user holds.
    std::uint8_t* p = ptr.ToPointer() - BlockHeader::SIZE;
    if (!InHeaps(s, p)) {
        // The record goes before the memory. Once the memory is returned, another thread may be
        // given the same address and record it, and that new entry must not be the one removed.
        if (s.recorder.DelSystem(p) == AllocatorType::System)
            s.allocators[0]->Free(NativePtr(p));
        return;
    }
    const BlockHeader header = BlockHeader::Read(p);
    if (header.index < 0) {
        // The memory of a temporary block comes back with the next ClearTemp.
        s.tempRecorder.Del(p, header.index, header.id);
        return;
    }
    // Matching and releasing happen under one lock, so if two threads free the same block, one
    // gets its kind and the other gets Invalidate, and the heap sees a single Free.
    const AllocatorType kind = s.recorder.Del(p, header.index, header.id);
    if (kind == AllocatorType::Invalidate)
        return;
    const int index = -2 - static_cast<int>(kind);
    if (index >= 0 && index <= 2)
        s.allocators[static_cast<std::size_t>(index)]->Free(NativePtr(p));
}

bool AllocatorManager::MemValidate(const std::uint8_t* buffer) {
    if (!buffer)
        return false;
    const State& s = TheState();
    if (!s.ready)
        return false;
    const std::uint8_t* p = buffer - BlockHeader::SIZE;
    // Outside the heaps the address may not be readable, so the header is left alone here;
    // CheckValidateSystem reads it after finding the block in its set.
    if (!InHeaps(s, p))
        return s.recorder.CheckValidateSystem(p);
    const BlockHeader header = BlockHeader::Read(p);
    return header.index < 0 ? s.tempRecorder.CheckValidate(p, header.index, header.id)
                            : s.recorder.CheckValidate(p, header.index, header.id);
}

AllocatorType AllocatorManager::GetAllocator(const std::uint8_t* buffer) {
    if (!buffer)
        return AllocatorType::Invalidate;
    const State& s = TheState();
    if (!s.ready)
        return AllocatorType::Invalidate;
    const std::uint8_t* p = buffer - BlockHeader::SIZE;
    if (!InHeaps(s, p))
        return s.recorder.GetAllocatorSystem(p);
    const BlockHeader header = BlockHeader::Read(p);
    // The sign alone gives this answer and no record is consulted. Whether the block is still live
    // is a question for MemValidate.
    if (header.index < 0)
        return AllocatorType::Temp;
    return s.recorder.GetAllocatorUncheck(p, header.index, header.id);
}

void AllocatorManager::ClearTemp() {
    State& s = TheState();
    if (!s.ready)
        return;
    // The two calls belong together: the first empties the allocator, the second raises the
    // version. Without the second, a pointer from the previous frame could still validate.
    s.temp->Clear();
    s.tempRecorder.Clear();
}

void AllocatorManager::UnMarkAllock() {
    TheState().allocCount.exchange(0);
}

void AllocatorManager::EnsureNoAlloc() {
    if (TheState().allocCount.load() > 0)
        throw std::runtime_error(kAllocMarked);
}

void AllocatorManager::GetSystemProfile(int& heapSize, int& allocSize, int& freeSize, int& extSize) {
    heapSize = allocSize = freeSize = extSize = 0;
}

void AllocatorManager::GetAllocatorProfile(int& heapSize, int& allocSize, int& freeSize, AllocatorType) {
    heapSize = allocSize = freeSize = 0;
}

void AllocatorManager::PrintDebugInfo(AllocatorType type, const std::string& path) {
    if (type != AllocatorType::Persistent)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string text = kTimeStamp + std::to_string(local.tm_sec) + "\n";
    if (path.empty())
        return;
    // Truncation replaces the file of an earlier call, and binary mode keeps the newline as
    // written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The pointer is borrowed: the table keeps ownership, and Dispose drops it. A manager that is not
// ready gives null, whereas an unknown kind throws from KindIndex.
IAllocator* AllocatorManager::AllocatorOf(AllocatorType allocatorType) {
    State& s = TheState();
    if (!s.ready)
        return nullptr;
    return s.allocators[static_cast<std::size_t>(KindIndex(allocatorType))].get();
}

// Refers to a member of the static State, so the reference itself stays valid across Dispose and a
// later Init, though the table's contents do not.
AllocRecorder& AllocatorManager::recorder() {
    return TheState().recorder;
}

AllocRecorderTemp& AllocatorManager::tempRecorder() {
    return TheState().tempRecorder;
}

} // namespace framework::Native::core
